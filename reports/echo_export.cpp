#include "reports/echo_export.h"

#include <QTimer>
#include <array>

#include "echo/echo_controls.h"
#include "echo/echo_state.h"
#include "link/message_box.h"
#include "reports/echo_window_fields.h"
#include "reports/export_workbooks.h"
#include "reports/reports_state.h"
#include "widgets/conversion.h"
#include "widgets/main_window_handles.h"

namespace tavro {
namespace {

void RestoreButtons() {
  SetButtonCaption(kExcelSaveButton, QStringLiteral("Excel Save"));
  EnableButtons(kFirstEchoButton, kMonitorButton, true);
}

void WriteCurves(Workbook& book, const std::array<FieldWindow, kEchoCurveCount>& windows) {
  const EchoState& echo = echoState();
  for (int c = 0; c < kEchoCurveCount; ++c) {
    book.SetCell(1, c + 1, "Lineseries_" + std::to_string(c + 1));
  }
  for (int c = 0; c < kEchoCurveCount; ++c) {
    const FieldWindow window = ClipToCurve(windows[c], kEchoCurveLength);
    if (window.count != windows[c].count) {
      LogLine(QStringLiteral("Curve %1: samples %2 to %3 are outside the curve and not saved")
                  .arg(c + 1)
                  .arg(windows[c].firstIndex)
                  .arg(static_cast<long long>(windows[c].firstIndex) + windows[c].count - 1));
    }
    for (int i = 0; i < window.count; ++i) {
      book.SetCell(2 + i, c + 1, static_cast<double>(echo.EchoSamples[c][window.firstIndex + i]));
    }
  }
}

}  // namespace

void Timer1Timer(QTimer& timer1) {
  // Off first: a field that does not convert must not fail every 500 ms.
  timer1.stop();
  std::array<FieldWindow, kEchoCurveCount> windows{};
  try {
    for (int c = 0; c < kEchoCurveCount; ++c) windows[c] = EchoWindowFields(c);
  } catch (const EConvertError& error) {
    RestoreButtons();
    ShowMessage(error.what());
    return;
  }
  OpenExportWorkbook(ExportKind::kEchoData);
  ReportsState& state = reportsState();
  if (state.echoExport.excel_open()) {
    try {
      WriteCurves(*state.echoExport.book, windows);
    } catch (const WorkbookError&) {
      ShowMessage("Data寫入錯誤");
    }
  }
  SaveExportWorkbook(kEchoDataPrefix);
  RestoreButtons();
}

}  // namespace tavro
