#include "app/dispatch/operation_gate.h"

#include <algorithm>

#include "widgets/main_window_handles.h"
#include "widgets/window_controls.h"

namespace tavro {
namespace {

bool Contains(const std::vector<int>& running, int control) {
  return std::find(running.begin(), running.end(), control) != running.end();
}

// "Shift Peak" of the three curves only redraws; "Excel Save" writes what is
// already fetched.
bool StartsNoExchange(int control) { return control == 14 || control == 16 || control == 18 || control == 19; }

bool StageButton(int control) { return control >= 0 && control <= 4; }

// "Get ADC" and "Monitor" take the line over from the live monitor: they
// disconnect it first, and their work runs in their timers' ticks.
bool TakesOverTheLine(int control) { return control == 13 || control == 15 || control == 17 || control == 20; }

// A caption that tells its operation is running: its click is the stop.
bool CaptionShowsRunning(int control) {
  if (control < 0 || control > 22) return false;
  const QString caption = ButtonCaption(control);
  return caption == QStringLiteral("Stop") || caption == QStringLiteral("TESTING.") ||
         caption == QStringLiteral("Running....") || caption == QStringLiteral(".....") ||
         caption == QStringLiteral("Stepping...");
}

}  // namespace

bool AdmittedWhileRunning(const std::vector<int>& running, int control, bool showsRunning) {
  if (running.empty() || control == kStripExit || StartsNoExchange(control) || showsRunning) return true;
  if (Contains(running, control)) return true;
  const bool liveMonitor = Contains(running, kStripModbus) || Contains(running, kStripSync);
  const bool onlyTheMonitor = std::all_of(running.begin(), running.end(),
                                          [](int c) { return c == kStripModbus || c == kStripSync; });
  if (liveMonitor && onlyTheMonitor) {
    return control == kStripModbus || control == kStripSync || StageButton(control) || TakesOverTheLine(control);
  }
  return false;
}

bool OperationGate::Admits(int control) const {
  if (AdmittedWhileRunning(running_, control, CaptionShowsRunning(control))) return true;
  LogLine(QString::fromLatin1(kBusyLine));
  return false;
}

OperationGate::Scope::Scope(OperationGate& gate, int control) : gate_(gate) { gate_.running_.push_back(control); }

OperationGate::Scope::~Scope() {
  if (!gate_.running_.empty()) gate_.running_.pop_back();
}

OperationGate& operationGate() {
  static OperationGate gate;
  return gate;
}

}  // namespace tavro
