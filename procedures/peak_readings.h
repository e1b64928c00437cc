#pragma once
// Ten readings of the raw distance "Peak1 Count", each logged, and their
// median. A reading that fails, or is not a finite number, is repeated a
// few times; one that keeps failing ends the series (its stale reply bytes
// must not reach the median or the table), and so does a median that a
// table entry cannot hold (0 to 65535 counts).
#include <functional>

#include <QString>
#include <cstdint>

namespace tavro {

// kNotMoved: the target could not be sent to its position (the move said
// why); nothing was read.
enum class PeakOutcome { kDone, kStopped, kReadFailed, kNotMoved };

struct PeakMedian {
  PeakOutcome outcome;
  float median;  // valid when kDone
};

inline constexpr int kPeakReadings = 10;
inline constexpr int kPeakReadAttempts = 3;

// `waitMs` follows each reading; `medianLabel` is "Average Peak=" or
// "Average peak="; `stopped` is asked after each reading and wait.
PeakMedian ReadPeakMedian(int waitMs, const QString& medianLabel, const std::function<bool()>& stopped);

// Moves the target, waits `delayMs`, takes ten readings 500 ms apart.
PeakMedian MeasurePeakAt(int32_t position, int32_t delayMs, const std::function<bool()>& stopped);

}  // namespace tavro
