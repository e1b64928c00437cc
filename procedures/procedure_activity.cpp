/*
 * Tells whether a measuring procedure is running, from button captions and the one-button run. It
 * also counts the runs of each button in a static multiset: ActiveRun adds an entry when it is
 * built and removes one when it is destroyed. RunActive and StillEnding read that count, so a
 * click is dropped while a stopped run is still ending.
 */
#include "procedures/procedure_activity.h"

#include <set>

#include "procedures/one_button_chain.h"
#include "widgets/main_window_handles.h"
#include "widgets/window_controls.h"

namespace tavro {

bool ProcedureRunning() {
  const QString stop = QStringLiteral("Stop");
  return ButtonCaption(5) == stop || ButtonCaption(8) == stop || ButtonCaption(9) == stop ||
         ButtonCaption(10) == QStringLiteral("TESTING.") || OneButtonRunActive();
}

namespace {

std::multiset<int>& ActiveButtons() {
  // A multiset, so a button with nested runs stays active until its last ActiveRun ends; erasing
  // through find removes a single entry.
  static std::multiset<int> buttons;
  return buttons;
}

}  // namespace

ActiveRun::ActiveRun(int button) : button_(button) { ActiveButtons().insert(button); }

ActiveRun::~ActiveRun() {
  auto& buttons = ActiveButtons();
  const auto it = buttons.find(button_);
  if (it != buttons.end()) buttons.erase(it);
}

bool RunActive(int button) { return ActiveButtons().count(button) > 0; }

bool StillEnding(int button, const QString& idleCaption) {
  if (!RunActive(button) || ButtonCaption(button) != idleCaption) return false;
  LogLine(QStringLiteral("The stopped run is still ending: press %1 again once it has ended").arg(idleCaption));
  return true;
}

}  // namespace tavro
