#pragma once
// The multi-point distance calibration ("Auto"/"Stop"): the target is moved
// to each table position, ten raw readings give the median that is written
// with its distance into the transmitter's table and read back, and the
// table is checked and committed. In the one-button run a second pass
// measures the low and high points and writes the two-point result.
namespace tavro {

// Button 8, and the start of the one-button run. A click while a run is
// going on (the caption reads "Stop") closes the transmitter link and
// restores "Auto"; the run ends at its next check with "Run Stop".
void AutoCalibration();

bool RunDistanceCalibration();

}  // namespace tavro
