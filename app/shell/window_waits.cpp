#include "app/shell/window_waits.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>
#include <chrono>
#include <optional>

#include "app/shell/held_messages.h"
#include "app/shell/ui_thread.h"
#include "link/shutdown.h"
#include "widgets/input_rounds.h"

namespace tavro {
namespace {

using SteadyClock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Wakes the loop below when `fd` becomes readable, once.
void WakeOn(std::optional<QSocketNotifier>& notifier, int fd, bool& woken) {
  if (fd < 0) return;
  notifier.emplace(static_cast<qintptr>(fd), QSocketNotifier::Read);
  QSocketNotifier* self = &*notifier;
  QObject::connect(self, &QSocketNotifier::activated, self, [self, &woken] {
    // Level-triggered: left on, it would fire again until the bytes are read.
    self->setEnabled(false);
    woken = true;
  });
}

void Serve(QEventLoop::ProcessEventsFlags flags, int lineFd, int wakeFd, SteadyTime until) {
  QCoreApplication::processEvents(flags);
  if (!flags.testFlag(QEventLoop::ExcludeUserInputEvents)) InputServed();
  // Qt's timers count whole milliseconds: the wait ends at the last whole
  // one before `until`, and the caller waits out the rest.
  const auto left = std::chrono::duration_cast<milliseconds>(until - SteadyClock::now());
  if (left < milliseconds(1) || ShutdownRequested()) return;
  bool woken = false;
  QTimer end;
  end.setSingleShot(true);
  end.setTimerType(Qt::PreciseTimer);
  QObject::connect(&end, &QTimer::timeout, &end, [&woken] { woken = true; });
  end.start(left);
  std::optional<QSocketNotifier> line;
  std::optional<QSocketNotifier> wake;
  WakeOn(line, lineFd, woken);
  WakeOn(wake, wakeFd, woken);
  // A program that is ending is not kept waiting: its loops get to their
  // checkpoints at once.
  while (!woken && !ShutdownRequested()) {
    QCoreApplication::processEvents(flags | QEventLoop::WaitForMoreEvents);
  }
}

}  // namespace

void ServeWindowUntil(SteadyTime until) { Serve(QEventLoop::AllEvents, -1, -1, until); }

void ServeWindowQuietly(int lineFd, int wakeFd, SteadyTime until) {
  Serve(QEventLoop::ExcludeUserInputEvents, lineFd, wakeFd, until);
}

void AfterExchange() {
  if (!OnUiThread()) return;
  if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) dispatcher->wakeUp();
  ShowHeldMessagesLater();
}

}  // namespace tavro
