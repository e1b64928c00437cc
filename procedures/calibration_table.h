#pragma once
// The transmitter's 20-entry distance calibration table (counts in
// 4297-4316, distances in 4317-4336): the "Write" and "Clear" buttons, the
// table dump to the log and the check after an automatic run.
namespace tavro {

void WriteCalibrationPoint();  // "Write": measure here, write one entry
void ClearCalibrationTable();  // "Clear"

// True when the first n entries are plausible for the "Interval" in use;
// otherwise logs the faulty entry ("異常位置:[7]2893mm").
bool CheckCalibrationTable(int n);

// Four lines of five entries "[i] count,distance".
void LogCalibrationTable();

// Commits the configuration: 4293 := 1, 4296 := 1.
void CommitConfiguration();

}  // namespace tavro
