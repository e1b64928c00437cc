#include "widgets/main_window_handles.h"

#include <QTimer>

namespace tavro {
namespace {

// The bar's picture is a heartbeat: each of its frames is a repaint of the
// strip's bar, which at the screen's pace took most of the live monitor's
// processor time. At this pace the waits' hundred steps a second move it
// on by one position a frame (of its eleven).
constexpr int kProgressFrameMs = 120;
// Long enough to be read after a click.
constexpr int kNoticeShownMs = 5000;
const char* const kNoticeTimerName = "notice_timer";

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
  // a hundred times a second, more than anyone follows. Its value follows
  // every step; its picture follows at the pace above.
  if (bar->updatesEnabled()) {
    bar->setUpdatesEnabled(false);
    QTimer::singleShot(kProgressFrameMs, bar, [bar] { bar->setUpdatesEnabled(true); });
  }
  bar->setValue(bar->value() >= bar->maximum() ? bar->minimum() : bar->value() + 1);
}

void NoticeOnStrip(const QString& line) {
  QLabel* notice = mainWindow().strip_notice;
  if (notice == nullptr) return;
  auto* timer = notice->findChild<QTimer*>(QString::fromLatin1(kNoticeTimerName), Qt::FindDirectChildrenOnly);
  if (timer == nullptr) {
    timer = new QTimer(notice);
    timer->setObjectName(QString::fromLatin1(kNoticeTimerName));
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, notice, [notice] {
      notice->hide();
      notice->clear();
    });
  }
  notice->setText(line);
  notice->show();
  notice->raise();
  timer->start(kNoticeShownMs);
}

}  // namespace tavro
