#pragma once
// One operation at a time on the window's lines. The long operations run
// inside the handler that started them and let events run in their waits,
// so a click could start a second operation inside the first: a calibration
// inside the live monitor's pause, a QC test inside another's report. The
// gate lets through only what a running operation allows: its own button
// (which then reads its running caption: the stop click), the live
// monitor's own strip buttons, the stage's buttons beside the live monitor
// (the operator places the target while watching the readings), "Get ADC"
// and "Monitor" beside it (they disconnect it and take the line over), the
// buttons that start no exchange, and "Exit". Anything else is refused with
// a line in the log.
#include <vector>

namespace tavro {

// The controls, by the page buttons' tags (0-22) and these for the strip.
inline constexpr int kStripHart = 100;
inline constexpr int kStripModbus = 101;
inline constexpr int kStripSync = 102;
inline constexpr int kStripExit = 103;
// The datasets window's device operations.
inline constexpr int kDatasetsControl = 104;

// Whether `control` may run while `running` (outermost first) runs;
// `showsRunning`: its button's caption reads its running state.
bool AdmittedWhileRunning(const std::vector<int>& running, int control, bool showsRunning);

// The log line of a refused click.
inline constexpr char kBusyLine[] = "Busy: stop the running operation or let it end first";

class OperationGate {
 public:
  // True, after the log line when false, if `control` may run now.
  bool Admits(int control) const;

  // The operation of `control` from its start to its end.
  class Scope {
   public:
    Scope(OperationGate& gate, int control);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    OperationGate& gate_;
  };

  const std::vector<int>& running() const { return running_; }
  void Reset() { running_.clear(); }

 private:
  std::vector<int> running_;
};

OperationGate& operationGate();

}  // namespace tavro
