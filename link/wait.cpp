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

using SteadyClock = std::chrono::steady_clock;

// The pace of the progress steps while the window is served between them:
// about the screen's, which the bar's picture follows anyway.
constexpr auto kStepBatch = std::chrono::milliseconds(120);

struct Hooks {
  std::mutex mutex;
  Hook pump;
  EventWait eventWait;
  Hook step;
  QuietPump quiet;
  std::thread::id quietThread;
  Hook lineWaitEnded;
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
template <typename T>
T Get(T Hooks::*which) {
  Hooks& hooks = TheHooks();
  std::lock_guard lock(hooks.mutex);
  return hooks.*which;
}

template <typename T>
void Set(T Hooks::*which, T hook) {
  Hooks& hooks = TheHooks();
  std::lock_guard lock(hooks.mutex);
  hooks.*which = std::move(hook);
}

// Serves the window until `until` with the installed wait, else sleeps.
// The wait may end a little before `until` (its timer counts whole
// milliseconds): the rest is slept.
void ServeUntil(SteadyTime until) {
  if (SteadyClock::now() >= until) return;
  if (EventWait wait = Get(&Hooks::eventWait)) wait(until);
  if (ShutdownRequested()) return;
  const auto now = SteadyClock::now();
  if (until > now) std::this_thread::sleep_for(until - now);
}

}  // namespace

void SetEventPump(Hook pump) { Set(&Hooks::pump, std::move(pump)); }
void SetEventWait(EventWait wait) { Set(&Hooks::eventWait, std::move(wait)); }

void SetQuietPump(QuietPump pump) {
  Hooks& hooks = TheHooks();
  std::lock_guard lock(hooks.mutex);
  hooks.quiet = std::move(pump);
  hooks.quietThread = std::this_thread::get_id();
}

QuietPump QuietPumpHere() {
  Hooks& hooks = TheHooks();
  std::lock_guard lock(hooks.mutex);
  return hooks.quietThread == std::this_thread::get_id() ? hooks.quiet : QuietPump{};
}

void PumpQuietly() {
  if (QuietPump quiet = QuietPumpHere()) quiet(-1, -1, SteadyClock::now());
}

LineWait::LineWait() { ++lineWaitDepth; }
LineWait::~LineWait() {
  if (--lineWaitDepth > 0) return;
  if (Hook ended = Get(&Hooks::lineWaitEnded)) ended();
}

bool LineWaitInProgress() { return lineWaitDepth > 0; }

void SetLineWaitEnded(Hook ended) { Set(&Hooks::lineWaitEnded, std::move(ended)); }

void SleepPumpingQuietly(SteadyTime deadline) {
  const QuietPump quiet = QuietPumpHere();
  // A program that is ending sleeps no more: the caller reaches its next
  // checkpoint at once.
  while (!ShutdownRequested()) {
    const auto now = SteadyClock::now();
    if (now >= deadline) return;
    if (!quiet) {
      std::this_thread::sleep_for(deadline - now);
      return;
    }
    // The pump returns at the deadline or a little before it; what it
    // leaves is slept out by the next round.
    if (deadline - now > std::chrono::milliseconds(1)) {
      quiet(-1, -1, deadline);
    } else {
      std::this_thread::sleep_for(deadline - now);
    }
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
  if (ms <= 0) return;
  const double slice = 10.0 * clock::TimeScale();
  const int steps = ms / 10;
  const bool rest = ms % 10 != 0;
  const double endMs = ms * clock::TimeScale();
  // The slices' pumps and steps in order: the pump of slice k is due k
  // slices into the wait, its step one slice later, the pump of a
  // remainder after the last step; the wait ends at its length.
  const int count = 2 * steps + (rest ? 1 : 0);
  const auto dueMs = [slice](int event) { return (event / 2 + event % 2) * slice; };
  // Served meanwhile, the window needs no pump of its own every 10 ms: the
  // steps then run in batches at the pace the bar's picture follows, each
  // never before it is due, with one pump a batch, and the thread sleeps
  // in between.
  const bool batched = static_cast<bool>(Get(&Hooks::eventWait));
  const auto start = SteadyClock::now();
  // What the hooks take adds to the wait: every later event moves by it.
  Ms hooks{0};
  const auto at = [&](double offsetMs) {
    return start + std::chrono::duration_cast<SteadyClock::duration>(Ms(offsetMs) + hooks);
  };
  auto lastBatch = start - kStepBatch;
  int next = 0;
  // A program that is ending waits for nothing: the caller's loop gets to
  // its next checkpoint at once (the request may arrive in the pump).
  while (!ShutdownRequested()) {
    if (next == count) {
      ServeUntil(at(endMs));
      return;
    }
    auto wake = at(dueMs(next));
    if (batched) wake = std::min(std::max(wake, lastBatch + kStepBatch), at(endMs));
    ServeUntil(wake);
    lastBatch = SteadyClock::now();
    // In a batch the slices' pumps are one: the window was served up to it.
    bool pumped = false;
    while (next < count && at(dueMs(next)) <= SteadyClock::now() && !ShutdownRequested()) {
      const auto before = SteadyClock::now();
      if (next % 2 == 1) {
        StepProgress();
      } else if (!batched || !pumped) {
        PumpEvents();
        pumped = true;
      }
      hooks += SteadyClock::now() - before;
      ++next;
    }
  }
}

}  // namespace tavro
