#include "widgets/main_window_handles.h"

#include <QTimer>

namespace tavro {
namespace {

// About one frame of a screen.
constexpr int kProgressFrameMs = 33;

}  // namespace

MainWindowHandles& mainWindow() {
  static MainWindowHandles handles;
  return handles;
}

void LogLine(const QString& line) {
  if (vx_richedit* box = mainWindow().log_box) box->addLine(line);
}

void StepProgressBar() {
  QProgressBar* bar = mainWindow().progress_bar;
  if (bar == nullptr) return;
  // The waits step the bar every 10 ms, and a step paints the bar at once,
  // a hundred times a second, more than a screen shows. Its value follows
  // every step; its picture follows at the screen's pace, each frame with
  // the bar drawn longer or shorter than the last.
  if (bar->updatesEnabled()) {
    bar->setUpdatesEnabled(false);
    QTimer::singleShot(kProgressFrameMs, bar, [bar] { bar->setUpdatesEnabled(true); });
  }
  bar->setValue(bar->value() >= bar->maximum() ? bar->minimum() : bar->value() + 1);
}

}  // namespace tavro
