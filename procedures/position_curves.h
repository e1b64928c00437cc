#pragma once
// Optionally ("[ECHO] CurvePerPosition=ON" in "Setting.ini"), "Auto" reads
// curve 0 in its row's window ("(1)Start Addr", "Data Length") at each
// table position, after the position's peak readings; at the run's end the
// curves make the position map (analysis/view/position_map.h), shown in a
// window of its own and kept with the run as "position map" (PNG).
#include <QString>
#include <cstdint>

namespace tavro {

// After the position's readings: the Modbus link let go for the read and
// opened again on the same port, rate and address.
void CapturePositionCurve(int32_t position);

// The map of the curves read since the last one, into `runId`; nothing
// without curves.
void FinishPositionMap(const QString& runId);

}  // namespace tavro
