#include "reports/reports_state.h"


namespace tavro {

void ReportsState::Reset() {
  if (qcReport.book) {
    try {
      qcReport.book->Quit();
    } catch (const WorkbookError&) {
      // Ending anyway; the engine goes with the workbook.
    }
  }
  *this = ReportsState{};
}

ReportsState& reportsState() {
  static ReportsState state;
  return state;
}

}  // namespace tavro
