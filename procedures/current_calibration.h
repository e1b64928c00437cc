#pragma once
// Calibration of one 4-20 mA output against the bench meter ("Calibration"
// / "Stop" of button 9): the output is forced to 4 mA, its DAC value
// corrected step by step until the meter agrees within "Accuracy", then the
// same at 20 mA. Also the second step of the one-button run.
namespace tavro {

void CurrentCalibration();
bool RunCurrentCalibration();

}  // namespace tavro
