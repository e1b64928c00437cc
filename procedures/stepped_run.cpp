/*
 * Tracks the stepped run through the timer pointer that StartSteppedRun stores in procedureState;
 * the run counts as active while that timer is set and running.
 */
#include "procedures/stepped_run.h"

#include <QTimer>

#include "procedures/procedure_state.h"
#include "widgets/main_window_handles.h"
#include "widgets/window_controls.h"

namespace tavro {
namespace {

constexpr int kAutoTestButton = 3;

}  // namespace

bool SteppedRunActive() {
  const QTimer* timer = procedureState().autotest_timer;
  return timer != nullptr && timer->isActive();
}

void StartSteppedRun(QTimer& timer4) {
  procedureState().autotest_timer = &timer4;
  timer4.start();
  SetButtonCaption(kAutoTestButton, kSteppingCaption);
  LogLine(QStringLiteral("Auto Test Start"));
}

void StopSteppedRun(const QString& why) {
  QTimer* timer = procedureState().autotest_timer;
  // Until a run has started the pointer is null, so a stop does nothing and logs nothing; a timer
  // already stopped also logs nothing, so repeated stops log only once.
  if (timer == nullptr || !timer->isActive()) return;
  timer->stop();
  SetButtonCaption(kAutoTestButton, kAutoTestCaption);
  LogLine(why.isEmpty() ? QStringLiteral("Auto Test End") : QStringLiteral("Auto Test Stop: ") + why);
}

void ShowSteppedRun() {
  if (SteppedRunActive()) SetButtonCaption(kAutoTestButton, kSteppingCaption);
}

}  // namespace tavro
