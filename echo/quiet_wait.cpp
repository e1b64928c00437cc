#include "echo/quiet_wait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <algorithm>
#include <chrono>
#include <thread>

#include "link/clock.h"
#include "link/shutdown.h"

namespace tavro {

void QuietWait(int ms) {
  using SteadyClock = std::chrono::steady_clock;
  using Ms = std::chrono::duration<double, std::milli>;
  // Against a deadline rather than a count of short sleeps, whose late
  // wake-ups would add up over the waits of a 4000-sample curve.
  const auto end = SteadyClock::now() +
                   std::chrono::duration_cast<SteadyClock::duration>(Ms(ms * clock::TimeScale()));
  constexpr Ms kSlice{10.0};
  while (!ShutdownRequested()) {
    // User input stays queued until the acquisition is over.
    if (QCoreApplication::instance() != nullptr) {
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    const auto now = SteadyClock::now();
    if (now >= end) return;
    std::this_thread::sleep_for(std::min<SteadyClock::duration>(
        end - now, std::chrono::duration_cast<SteadyClock::duration>(kSlice)));
  }
}

}  // namespace tavro
