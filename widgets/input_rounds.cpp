#include "widgets/input_rounds.h"

#include <QAbstractEventDispatcher>
#include <QPointer>
#include <array>

#include "link/wait.h"

namespace tavro {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Less than anyone needs to see a changed caption and click in answer.
constexpr auto kFastestAnswer = std::chrono::milliseconds(100);

// The start of the latest rounds (user-interface thread only).
struct Rounds {
  uint64_t current = 0;
  std::array<SteadyClock::time_point, 64> starts{};
};

Rounds& rounds() {
  static Rounds state;
  return state;
}

}  // namespace

uint64_t InputRound() { return rounds().current; }

void InputServed() {
  Rounds& r = rounds();
  ++r.current;
  r.starts[r.current % r.starts.size()] = SteadyClock::now();
}

bool MadeBeforeChangeShowed(uint64_t changedIn) {
  const Rounds& r = rounds();
  if (r.current <= changedIn) return true;
  const uint64_t firstServed = changedIn + 1;
  // Served so many times since that the change showed long ago.
  if (r.current - firstServed >= r.starts.size()) return false;
  return SteadyClock::now() - r.starts[firstServed % r.starts.size()] < kFastestAnswer;
}

void CountInputRounds() {
  static QPointer<QAbstractEventDispatcher> counted;
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  if (dispatcher == nullptr || counted == dispatcher) return;
  counted = dispatcher;
  // Each round of the loop that starts outside an exchange (inside one the
  // input is held back) takes the waiting input: the loop about to sleep,
  // or a pass that does not sleep.
  const auto served = [] {
    if (!LineWaitInProgress()) InputServed();
  };
  QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, served);
  QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, dispatcher, served);
}

}  // namespace tavro
