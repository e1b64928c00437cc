#pragma once
// Writes to the transmitter whose loss would leave a calibration reporting
// what did not happen: calibration mode, the forced output current, the
// commit flags, the two-point result. Each is tried a few times, as the
// table's entries are; a write still unanswered ends the run with a
// message naming the register.
#include <QString>
#include <cstdint>

namespace tavro {

inline constexpr int kCheckedWriteAttempts = 3;

bool WriteWordChecked(uint16_t reg, uint16_t value);
bool WriteFloatChecked(uint16_t reg, float value);
// `count` registers from the register mirror (LiveReadings), as stored there.
bool WriteMirrorChecked(uint16_t first, uint16_t count);

// "Register 4272 (calibration mode) was not written: <consequence>", as a
// modal message.
void ShowNotWritten(uint16_t reg, const QString& what, const QString& consequence);

}  // namespace tavro
