#include "link/clock.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "link/wait.h"

namespace tavro::clock {
namespace {
std::atomic<double> timeScale{1.0};
}

void Sleep(int ms) {
  if (ms <= 0) return;
  const auto length = std::chrono::duration<double, std::milli>(ms * TimeScale());
  // On the user-interface thread the window stays alive, its operator's
  // input and its timers held (link/wait.h).
  if (QuietPumpHere()) {
    const LineWait lineWait;
    SleepPumpingQuietly(std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(length));
    return;
  }
  // Off the user-interface thread (the HART worker, the write-all's
  // exchange, the records' threads) no window waits on this thread.
  std::this_thread::sleep_for(length);
}

// 0 makes every scaled wait instant; a negative or NaN scale means real time.
void SetTimeScale(double scale) { timeScale.store(scale >= 0.0 ? scale : 1.0); }

double TimeScale() { return timeScale.load(); }

}  // namespace tavro::clock
