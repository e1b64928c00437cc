#pragma once
// Whether a procedure that measures at the table's position is running, as
// its own button's caption tells: "Stop" on "Calibration" (two-point),
// "Auto" and the current "Calibration", "TESTING." on "Verify", and the
// one-button run's "Running....". Nothing may move the table under such a
// run, or its readings belong to another position.
#include <QString>

namespace tavro {

bool ProcedureRunning();

// A run from its start to its end, whatever its button reads: a stop click
// restores the caption at once, but the run ends only at its next
// checkpoint (or after the report it is writing), and a click on the same
// button meanwhile must not start a second run inside the first.
class ActiveRun {
 public:
  explicit ActiveRun(int button);
  ~ActiveRun();
  ActiveRun(const ActiveRun&) = delete;
  ActiveRun& operator=(const ActiveRun&) = delete;

 private:
  int button_;
};

// True while a run of `button` has not ended.
bool RunActive(int button);

// A click on `button` whose caption reads `idleCaption` while its stopped
// run is still ending: logs that and returns true (the click is dropped).
bool StillEnding(int button, const QString& idleCaption);

// Shown when a stage button is pressed while a procedure runs.
inline constexpr char kStageBusyMessage[] = "A calibration or QC test is running: stop it before moving the table";

}  // namespace tavro
