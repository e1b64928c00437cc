// Start-up: the main window is built hidden, the splash shows for 3000 ms
// and then hands over to it; the access dialog waits hidden for its gesture.
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/access/tform3.h"
#include "app/main_window/tform1.h"
#include "app/settings/window_settings.h"
#include "app/shell/command_line.h"
#include "app/shell/desktop.h"
#include "app/shell/shell_state.h"
#include "widgets/file_places.h"
#include "widgets/main_window_handles.h"
#include "app/shell/quit_signals.h"
#include "app/shell/simulated_bench_seam.h"
#include "app/shell/start_notes.h"
#include "app/shell/startup.h"
#include "app/shell/tform2.h"
#include "link/fast_mode.h"
#include "link/message_box.h"
#include "link/port_names.h"
#include "procedures/procedure_state.h"
#include "reports/export_workbooks.h"
#include "reports/reports_state.h"
#include "app/shell/error_guard.h"
#include "app/datasets/dataset_command.h"
#include "app/echo/echo_command.h"
#include "app/records/records_command.h"
#include "app/records/records_closing.h"
#include "app/records/records_settings.h"
#include "records/recorder/records_state.h"
#include "records/store/local_store.h"
#include <QTextStream>

#include "build_id.h"

namespace {

int Run(QApplication& app, const tavro::CommandLine& options) {
  using namespace tavro;
  QString error;
  InstallApplicationHooks();

  // Ports: the settings file names hardware, the simulated bench takes
  // COM1-COM3, the command line has the last word.
  const vx_ini settings(SettingsFilePath(), SettingsDefaultsFilePath());
  // The records server's connection may carry its password.
  QString settingsProblem;
  if (!settings.ProtectSecrets(&settingsProblem)) std::fprintf(stderr, "tavro: %s\n", qPrintable(settingsProblem));
  StartFacts facts;
  facts.places = filePlaces();
  facts.settingsFile = settings.FileName();
  facts.firstStart = !settings.FileExists();
  facts.hardwareNamed = !settings.ReadSection(QString::fromLatin1(kPortsSection)).empty() || !options.ports.empty();
  facts.simulatedBench = options.simulatedBench;
  LoadPortNames(settings);
  SetFastMode(options.fastMode || FastModeSetting(settings));
  procedureState().curve_per_position = CurvePerPositionSetting(settings);
  // Runs are recorded from the start, in the data folder (beside the
  // settings in a writable program folder); the database is opened by the
  // records' own thread.
  RecordsOptions records = RecordsOptionsFromSettings(settings, dataDir());
  OpenRecords(records);
  std::unique_ptr<RunningBench> bench;
  if (options.simulatedBench) {
    bench = StartSimulatedBench(&error);
    if (!bench) std::fprintf(stderr, "tavro: no simulated bench: %s\n", qPrintable(error));
  }
  for (const auto& [name, path] : options.ports) RegisterPortName(name, path);

  auto form1 = std::make_unique<TForm1>();
  CenterOnDesktop(form1.get());
  RunGuarded([&] { form1->FormCreate(); });
  // A monitor log cut off by a crash or a power loss becomes its workbook.
  RunGuarded([] { RecoverMonitorJournal(); });

  std::unique_ptr<TForm2> form2;
  RunGuarded([&] { form2 = std::make_unique<TForm2>(form1.get()); });
  if (form2) {
    form2->setAttribute(Qt::WA_QuitOnClose, false);
    form2->show();
  } else {
    form1->show();  // no splash picture: straight to the window
  }

  std::unique_ptr<TForm3> form3;
  RunGuarded([&] { form3 = std::make_unique<TForm3>(*form1); });
  if (form3) {
    form3->setAttribute(Qt::WA_QuitOnClose, false);
    form1->SetAccessDialog(form3.get());
  }
  CloseOnQuitSignals([window = form1.get()] { QuitProgram(*window); });
  // Once the program is up (a quit signal now ends it in order).
  for (const QString& note : StartNotes(facts)) {
    LogLine(note);
    std::fprintf(stderr, "tavro: %s\n", qPrintable(note));
  }
  // A database that cannot be written (damaged, locked, a folder without
  // the right to write) is said once; the runs stay queued meanwhile.
  QTimer::singleShot(3000, form1.get(), [] {
    if (const QString notice = TakeRecordsNotice(); !notice.isEmpty()) {
      LogLine(notice);
      std::fprintf(stderr, "tavro: %s\n", qPrintable(notice));
    }
    if (const QString problem = RecordsWriteProblem(); !problem.isEmpty()) {
      ShowMessage("The runs are not being recorded: " + problem.toStdString());
    }
  });

  const int status = app.exec();
  form3.reset();
  form2.reset();
  form1.reset();  // FormDestroy saves the settings
  // Ends the office engine of an unsaved report while Qt is still up.
  reportsState().Reset();
  // The runs queued are committed before the records' threads end, for as
  // long as the database takes them; what it does not is kept for the next
  // start and said here.
  const QString unsaved = CloseRecords(RecordsClosingProgress());
  if (!unsaved.isEmpty()) std::fprintf(stderr, "tavro: %s\n", qPrintable(unsaved));
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // The records' verbs are for scripts: no window, no display.
  if (argc > 1 && std::strcmp(argv[1], "records") == 0) {
    QCoreApplication core(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return tavro::RunRecordsCommand(QCoreApplication::arguments().mid(2),
                                    tavro::dataDir() + QString::fromLatin1(tavro::kRecordsFileName), out, err);
  }
  // So are the datasets' verbs, for service scripts.
  if (argc > 1 && std::strcmp(argv[1], "dataset") == 0) {
    QCoreApplication core(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return tavro::RunDatasetCommand(QCoreApplication::arguments().mid(2), tavro::settingsDir(), out, err,
                                    tavro::dataDir());
  }
  // And the echo analysis' verbs, on curve files.
  if (argc > 1 && std::strcmp(argv[1], "echo") == 0) {
    QCoreApplication core(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return tavro::RunEchoCommand(QCoreApplication::arguments().mid(2), out, err);
  }
  // --help and --version need no display.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(qPrintable(tavro::CommandLineHelp()), stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::fputs(qPrintable(tavro::VersionText(QStringLiteral(TAVRO_BUILD_ID))), stdout);
      return 0;
    }
  }
  QApplication app(argc, argv);  // takes Qt's own options (-platform ...) out
  QApplication::setApplicationName(QStringLiteral("TAVRO"));
  QString error;
  const std::optional<tavro::CommandLine> options =
      tavro::ParseCommandLine(QApplication::arguments(), &error);
  if (!options) {
    std::fprintf(stderr, "tavro: %s\n%s", qPrintable(error), qPrintable(tavro::CommandLineHelp()));
    return 2;
  }
  int status = 1;
  // Nothing may escape to Qt or past main: an error is shown as the
  // standard error box.
  tavro::RunGuarded([&] { status = Run(app, *options); });
  return status;
}
