// A second instance of the tool starting beside a first one, as far as the
// monitor log goes: the start-up recovery of journals left behind, run on
// the executable folder given, then the tool's end.
#include <QCoreApplication>

#include "reports/export_workbooks.h"
#include "reports/reports_state.h"
#include "widgets/skin.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) return 2;
  tavro::SetExeDir(QString::fromLocal8Bit(argv[1]));
  tavro::RecoverMonitorJournal();
  tavro::reportsState().Reset();
  return 0;
}
