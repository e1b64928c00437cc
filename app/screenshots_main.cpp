// Renders the windows offscreen to PNG files for review: the main window in
// both layouts with every page it offers, the splash, the access dialog and
// the records window.
// Usage: tavro_screenshots [output folder]; prints the folder.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

#include "app/access/tform3.h"
#include "app/main_window/tform1.h"
#include "app/records/records_window.h"
#include "app/shell/shell_state.h"
#include "app/shell/startup.h"
#include "app/shell/tform2.h"
#include "link/message_box.h"
#include "app/shell/error_guard.h"
#include "records/recorder/recorder.h"
#include "records/recorder/records_state.h"
#include "records/store/local_store.h"
#include "widgets/skin.h"

namespace {

using namespace tavro;

// processEvents lets the shown window lay itself out and paint before it is grabbed. A failed save
// prints the path and returns false rather than stopping the run.
bool Save(QWidget& window, const QDir& folder, const QString& name) {
  window.show();
  QCoreApplication::processEvents();
  const QString path = folder.filePath(name + QStringLiteral(".png"));
  if (!window.grab().save(path)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
  }
  return true;
}

// Indexed by tab number, so `tabs` may be at most 4.
const char* const kTabNames[4] = {"parameter", "chart", "calibration", "setting"};

// A fresh TForm1 is built for each layout, and one PNG is saved per tab, named
// main_<layout>_<tab>. Save is called before `&& ok`, so every tab is still rendered after an
// earlier one fails.
bool SaveMainWindow(const QDir& folder, const char* layout, int tabs) {
  TForm1 form;
  form.FormCreate();
  bool ok = true;
  for (int tab = 0; tab < tabs; ++tab) {
    form.build()->main_page->showTab(tab);
    ok = Save(form, folder, QStringLiteral("main_%1_%2").arg(layout, kTabNames[tab])) && ok;
  }
  form.hide();
  return ok;
}

// The records window over a few QC tests made up for it: its list, a
// run's measurements, the QC error plot and the yield.
bool SaveRecordsWindow(const QDir& folder, const QString& scratch) {
  // The records are opened in the scratch folder, so the made-up runs never reach a real database.
  OpenRecords({.folder = scratch});
  const double offsets[] = {0.4, -1.2, 2.5, 6.1, -0.3, 1.1};
  for (int unit = 0; unit < 6; ++unit) {
    UnitIdentity identity;
    identity.name = QStringLiteral("TDR-200");
    identity.model = QStringLiteral("SN-%1").arg(1000 + unit);
    identity.workOrder = QStringLiteral("A123");
    const QString run = BeginRun({RunKind::kQcVerify, identity, {.meter = QStringLiteral("BENCH METER")}, {}});
    bool failed = false;
    for (int k = 0; k < 5; ++k) {
      const double target = 500 + 1200 * k;
      SetStep(run, QStringLiteral("point %1").arg(k + 1), target);
      // The current falls as the target rises: 500 gives 20 - 300/5800*16 ≈ 19.17, and 5300 gives
      // ≈ 5.93.
      RecordMeasurement(run, Reading({}, QStringLiteral("current"), 20 - (target - 200) / 5800 * 16, QStringLiteral("mA")));
      // The error grows with the point up to the unit's offset. Unit 3 reaches 6.1 at point 5,
      // outside ±5, so only that run ends as failed.
      const double error = offsets[unit] * (k + 1) / 5.0;
      Measurement m = Reading({}, QStringLiteral("error"), error, QStringLiteral("mm"), -5.0, 5.0);
      failed = failed || m.verdict == Verdict::kFail;
      RecordMeasurement(run, m);
    }
    EndRun(run, failed ? Outcome::kFail : Outcome::kPass);
  }
  // Pending records are flushed before the window opens the database file, so the six runs are
  // there to be listed.
  FlushRecords(10000);
  RecordsWindow window(QDir(scratch).filePath(QString::fromLatin1(kRecordsFileName)));
  // The runs are listed newest first, so row 0 is the last unit made, SN-1005.
  window.SelectRun(0);
  bool ok = true;
  const char* const pages[] = {"records_measurements", "records_qc_error", "records_yield"};
  for (int page = 0; page < 3; ++page) {
    window.ShowPage(page);
    ok = Save(window, folder, QString::fromLatin1(pages[page])) && ok;
  }
  window.hide();
  CloseRecords();
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QString binDir = QCoreApplication::applicationDirPath();
  // With no argument, the PNGs go to "tavro-screenshots" in the system's temporary folder.
  QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1])
                       : QDir::temp().filePath(QStringLiteral("tavro-screenshots")));
  if (!folder.mkpath(QStringLiteral("."))) {
    std::fprintf(stderr, "cannot create %s\n", qPrintable(folder.path()));
    return 1;
  }
  // The windows read the skin beside the executable but keep their settings
  // in a scratch folder, so rendering leaves no Setting.ini behind.
  QTemporaryDir scratch;
  // A link to the executable's style folder lets the windows find their skin from the scratch
  // folder.
  QFile::link(binDir + QStringLiteral("/style"), scratch.filePath(QStringLiteral("style")));
  SetExeDir(scratch.path());

  InstallApplicationHooks();
  bool ok = true;
  // Any message box text is printed and marks the whole run as failed, so an unexpected dialog
  // shows in the exit code.
  SetMessageHandler([&ok](const std::string& text) {
    std::fprintf(stderr, "message: %s\n", text.c_str());
    ok = false;
  });
  RunGuarded([&] {
    shellState().engineering_mode = false;
    // The normal layout offers two tabs and the engineering one four, so engineering_mode is set
    // before each form is built.
    ok = SaveMainWindow(folder, "normal", 2) && ok;
    shellState().engineering_mode = true;
    ok = SaveMainWindow(folder, "engineering", 4) && ok;
    TForm1 owner;
    TForm2 splash(&owner);
    // The splash's timer is stopped before the splash is shown and grabbed.
    splash.Timer1.stop();
    ok = Save(splash, folder, QStringLiteral("splash")) && ok;
    TForm3 dialog(owner);
    // A code is typed in so the dialog is captured with its field filled.
    dialog.code_field->setText(QStringLiteral("1234"));
    ok = Save(dialog, folder, QStringLiteral("access_dialog")) && ok;
    dialog.hide();
    ok = SaveRecordsWindow(folder, scratch.path()) && ok;
  });
  std::printf("%s\n", qPrintable(QDir(folder).absolutePath()));
  // The exit code is 0 only when every image was saved and no message appeared.
  return ok ? 0 : 1;
}
