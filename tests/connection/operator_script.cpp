/*
 * Installs itself as the event pump that the link's waits call, and gives back a plain
 * processEvents pump when destroyed. Each pump processes Qt events, times that work and calls the
 * observer. It then runs, in order, every step whose condition holds, stopping at the first that
 * does not. Start sets the deadline; until it is called, the deadline is the far future.
 */
#include "tests/connection/operator_script.h"

#include <QCoreApplication>

#include "connection/control/link_objects.h"
#include "connection/control/link_state.h"
#include "link/wait.h"

namespace tavro::test {

OperatorScript::OperatorScript() {
  SetEventPump([this] { Pump(); });
}

OperatorScript::~OperatorScript() {
  SetEventPump([] { QCoreApplication::processEvents(); });
}

OperatorScript& OperatorScript::When(std::string name, Condition condition, Action action) {
  steps_.push_back({std::move(name), std::move(condition), std::move(action)});
  return *this;
}

OperatorScript& OperatorScript::Then(std::string name, Action action) {
  return When(std::move(name), [] { return true; }, std::move(action));
}

void OperatorScript::Start(std::chrono::milliseconds limit) {
  deadline_ = std::chrono::steady_clock::now() + limit;
}

std::vector<std::string> OperatorScript::Pending() const {
  std::vector<std::string> names;
  for (size_t i = next_; i < steps_.size(); ++i) names.push_back(steps_[i].name);
  return names;
}

void OperatorScript::Pump() {
  ++pumps_;
  pumpStarted_ = std::chrono::steady_clock::now();
  QCoreApplication::processEvents();
  pumpEventsMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                            pumpStarted_)
                      .count();
  if (observer_) observer_();
  // Past the deadline, the first pump ends monitoring and closes the link once. Every later pump
  // returns before the steps, so no step runs after a timeout.
  if (std::chrono::steady_clock::now() > deadline_) {
    if (!timedOut_) {
      timedOut_ = true;
      linkState().modbusSyncActive = false;
      transmitterLink().Close();
    }
    return;
  }
  // The index moves on before the action runs: an action that runs a loop
  // of its own sees the next steps from that loop's waits.
  while (next_ < steps_.size() && steps_[next_].condition()) {
    // The action is copied out first, since a nested loop may add steps and reallocate steps_
    // while it runs.
    const Action action = steps_[next_].action;
    ++next_;
    action();
  }
}

}  // namespace tavro::test
