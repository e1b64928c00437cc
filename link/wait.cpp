#include "link/wait.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>
#include <utility>

#include "link/clock.h"
#include "link/shutdown.h"

namespace tavro {
namespace {

struct Hooks {
  std::mutex mutex;
  Hook pump;
  Hook step;
  Hook quiet;
  std::thread::id quietThread;
};

// Exchanges and plain sleeps in progress, per thread: the window's tick
// handlers run on the user-interface thread and ask about its own, so a
// worker's exchanges never hold them.
thread_local int lineWaitDepth = 0;

Hooks& TheHooks() {
  static Hooks hooks;
  return hooks;
}

// Copies the hook out so that it runs unlocked (a pumped handler may install
// hooks itself).
Hook Get(Hook Hooks::*which) {
  Hooks& hooks = TheHooks();
  std::lock_guard lock(hooks.mutex);
  return hooks.*which;
}

void Set(Hook Hooks::*which, Hook hook) {
  Hooks& hooks = TheHooks();
  std::lock_guard lock(hooks.mutex);
  hooks.*which = std::move(hook);
}

}  // namespace

void SetEventPump(Hook pump) { Set(&Hooks::pump, std::move(pump)); }
void SetQuietPump(Hook pump) {
  Hooks& hooks = TheHooks();
  std::lock_guard lock(hooks.mutex);
  hooks.quiet = std::move(pump);
  hooks.quietThread = std::this_thread::get_id();
}

Hook QuietPumpHere() {
  Hooks& hooks = TheHooks();
  std::lock_guard lock(hooks.mutex);
  return hooks.quietThread == std::this_thread::get_id() ? hooks.quiet : Hook{};
}

void PumpQuietly() {
  if (Hook quiet = QuietPumpHere()) quiet();
}

LineWait::LineWait() { ++lineWaitDepth; }
LineWait::~LineWait() { --lineWaitDepth; }

bool LineWaitInProgress() { return lineWaitDepth > 0; }

void SleepPumpingQuietly(std::chrono::steady_clock::time_point deadline, int sliceMs) {
  using SteadyClock = std::chrono::steady_clock;
  // A program that is ending sleeps no more: the caller reaches its next
  // checkpoint at once.
  while (!ShutdownRequested()) {
    PumpQuietly();
    const auto now = SteadyClock::now();
    if (now >= deadline) return;
    // One slice (10 ms by default) between two pumps: the window is served
    // well inside its budget of 50 ms.
    std::this_thread::sleep_for(std::min<SteadyClock::duration>(deadline - now, std::chrono::milliseconds(sliceMs)));
  }
}

void SetProgressStep(Hook step) { Set(&Hooks::step, std::move(step)); }

void PumpEvents() {
  if (Hook pump = Get(&Hooks::pump)) pump();
}

void StepProgress() {
  if (Hook step = Get(&Hooks::step)) step();
}

void WaitWithProgress(int ms) {
  using Ms = std::chrono::duration<double, std::milli>;
  using SteadyClock = std::chrono::steady_clock;
  const Ms step(10.0 * clock::TimeScale());
  // Each 10 ms sleep wakes a little late, more so on a busy machine; the
  // next sleeps are shortened by what the earlier ones overslept, so that
  // the wait lasts its length plus only the time the hooks take.
  Ms overslept{0};
  // A program that is ending waits for nothing: the caller's loop gets to
  // its next checkpoint at once (the request may arrive in the pump).
  for (int i = 0; i < ms / 10 && !ShutdownRequested(); ++i) {
    PumpEvents();
    if (ShutdownRequested()) return;
    const auto before = SteadyClock::now();
    const Ms wanted = std::max(step - overslept, Ms{0});
    if (wanted > Ms{0}) std::this_thread::sleep_for(wanted);
    overslept += Ms(SteadyClock::now() - before) - step;
    overslept = std::max(overslept, Ms{0});
    StepProgress();
  }
}

}  // namespace tavro
