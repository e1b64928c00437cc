// Builds a main window's worth of kit controls (the frame and strip, the
// four-tab page, 86 fields, 20 choices, 23 buttons, the log box) offscreen,
// 20 times, and the same number of plain Qt controls without bitmaps as the
// peer. Prints the medians and the ratio kit / peer; also the first build
// from a folder not seen before (every bitmap decoded) against a warm one.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/support/figures.h"
#include "widgets/fonts.h"
#include "widgets/skin.h"
#include "widgets/vx_background.h"
#include "widgets/vx_combobox.h"
#include "widgets/vx_edit.h"
#include "widgets/vx_ellipse_button.h"
#include "widgets/vx_page.h"
#include "widgets/vx_richedit.h"

namespace {

using tavro::bench::Median;

using namespace tavro;

// Number of timed warm runs; the cold series has its own count of 5.
constexpr int kRuns = 20;
constexpr int kFields = 86, kChoices = 20, kButtons = 23;

// The timer spans creating the window, its first show and event pass, and its destruction, so
// building, first layout and teardown all count. The result is in milliseconds.
double BuildKit() {
  QElapsedTimer timer;
  timer.start();
  auto window = std::make_unique<QWidget>();
  // Set before any child exists, so every control created below inherits this font.
  window->setFont(SkinFont("Tahoma", 8));
  window->resize(738, 800);
  vx_background skin(window.get());
  vx_page page(window.get(), 140, 16, 600, 715);
  std::vector<std::unique_ptr<vx_edit>> fields;
  std::vector<std::unique_ptr<vx_combobox>> choices;
  std::vector<std::unique_ptr<vx_ellipse_button>> buttons;
  for (int k = 0; k < kFields; ++k) {
    // k % 4 spreads the fields over the four bodies round-robin and k / 4 is the row: k = 9 goes
    // to body 1 with 20 + 6*2 = 32.
    fields.push_back(std::make_unique<vx_edit>(page.bodies[k % 4], 20 + 6 * (k / 4), 10, 60, 150,
                                               "Label", "", "mm"));
  }
  for (int k = 0; k < kChoices; ++k) {
    // Same spreading with a step of 25: k = 19 goes to body 3 with 20 + 25*4 = 120.
    choices.push_back(std::make_unique<vx_combobox>(page.bodies[k % 4], 20 + 25 * (k / 4), 360,
                                                    100, 180, "Choice", ""));
    // Three items, the same as the plain combo in BuildPeer, so both popups hold equal content.
    choices.back()->combo->addItems({"one", "two", "three"});
  }
  for (int k = 0; k < kButtons; ++k) {
    // k = 22 goes to body 2 with 10 + 40*5 = 210.
    buttons.push_back(std::make_unique<vx_ellipse_button>(page.bodies[k % 4], 400, 10 + 40 * (k / 4),
                                                          80, "Button", 0));
  }
  vx_richedit log(page.bodies[1], 420, 5, 140, 695);
  window->show();
  // Runs the events that showing the window queues, inside the timed span.
  QCoreApplication::processEvents();
  // Destroying the window before the timer is read puts teardown in the figure.
  window.reset();
  return timer.nsecsElapsed() / 1e6;
}

// Mirrors BuildKit with plain widgets: four overlapping bodies; six widgets per field (label,
// three empty labels, line edit, unit label); label, four empty labels, editable combo and frame
// per choice; four labels per button; and a plain text edit for the log.
double BuildPeer() {
  QElapsedTimer timer;
  timer.start();
  auto window = std::make_unique<QWidget>();
  window->setFont(SkinFont("Tahoma", 8));
  window->resize(738, 800);
  std::vector<QWidget*> bodies;
  for (int i = 0; i < 4; ++i) {
    bodies.push_back(new QWidget(window.get()));
    bodies.back()->setGeometry(20, 174, 705, 592);
  }
  for (int k = 0; k < kFields; ++k) {
    QWidget* body = bodies[k % 4];
    // Each widget is parented to a body, so window.reset() deletes them all through Qt's parent
    // ownership.
    new QLabel("Label", body);
    for (int i = 0; i < 3; ++i) new QLabel(body);
    new QLineEdit(body);
    new QLabel("mm", body);
  }
  for (int k = 0; k < kChoices; ++k) {
    QWidget* body = bodies[k % 4];
    new QLabel("Choice", body);
    for (int i = 0; i < 4; ++i) new QLabel(body);
    auto* combo = new QComboBox(body);
    // An editable combo creates its own line edit, like a typed choice.
    combo->setEditable(true);
    combo->addItems({"one", "two", "three"});
    new QFrame(body);
  }
  for (int k = 0; k < kButtons; ++k) {
    for (int i = 0; i < 4; ++i) new QLabel("Button", bodies[k % 4]);
  }
  new QPlainTextEdit(bodies[1]);
  window->show();
  QCoreApplication::processEvents();
  window.reset();
  return timer.nsecsElapsed() / 1e6;
}

// `from` is joined without a separator and must already end in one, while `to` gets "/style"
// added. Only .bmp files are copied; a folder without any still yields true. The first failed copy
// returns false.
bool CopyStyle(const QString& from, const QString& to) {
  QDir().mkpath(to + "/style");
  for (const QString& name : QDir(from + "style").entryList({"*.bmp"}, QDir::Files)) {
    if (!QFile::copy(from + "style/" + name, to + "/style/" + name)) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Only fills in an unset platform, so one given in the environment is kept; it must be set
  // before QApplication picks the platform.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Installed once before any build, so kit and peer are measured with the same fonts.
  InstallFonts();
  const QString exeDir = exe_dir();

  // Cold: a folder whose bitmaps were never decoded.
  std::vector<double> cold;
  // Each run gets a new temporary folder that is removed at the end of its iteration, so every
  // cold build loads its bitmaps from a path not used before.
  for (int run = 0; run < 5; ++run) {
    QTemporaryDir fresh;
    if (!CopyStyle(exeDir, fresh.path())) {
      std::fprintf(stderr, "cannot copy style/ from %s\n", qPrintable(exeDir));
      return 1;
    }
    // Points the skin at the copy; after the last run it names a removed folder until exeDir is
    // restored.
    SetExeDir(fresh.path());
    cold.push_back(BuildKit());
  }
  SetExeDir(exeDir);
  // Untimed, so the warm series starts with bitmaps already loaded from exeDir.
  BuildKit();  // warm the cache
  std::vector<double> kit, peer, ratio;
  // Kit and peer alternate within each run, so drift over time affects both; the ratio is taken
  // per run and its median reported, not the ratio of medians.
  for (int run = 0; run < kRuns; ++run) {
    const double k = BuildKit();
    const double p = BuildPeer();
    kit.push_back(k);
    peer.push_back(p);
    ratio.push_back(k / p);
  }
  std::printf("kit build (%d fields, %d choices, %d buttons, frame, page, log): median %.1f ms\n",
              kFields, kChoices, kButtons, Median(kit));
  std::printf("plain Qt peer (same widget count, no bitmaps):                  median %.1f ms\n",
              Median(peer));
  std::printf("ratio kit / peer: %.2f (median of per-run ratios)\n", Median(ratio));
  // The cold median is divided by the warm kit median, giving how many warm builds a first build
  // costs.
  std::printf("first build from an unseen folder: median %.1f ms, %.2f x a warm build\n",
              Median(cold), Median(cold) / Median(kit));
  return 0;
}
