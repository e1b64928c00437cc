/*
 * Takes the peak-count readings. MeasurePeakAt moves the target, waits and hands over to
 * ReadPeakMedian, which reads kPeakReadings floats from Peak1 Count, records and logs each one,
 * and returns their median. Only kDone carries a median; the other outcomes tell callers to stop.
 */
#include "procedures/peak_readings.h"

#include <array>
#include <cmath>

#include "link/register_map.h"
#include "link/wait.h"
#include "procedures/log_number.h"
#include "procedures/median.h"
#include "procedures/run_recording.h"
#include "procedures/stage_operations.h"
#include "connection/control/transmitter_io.h"
#include "widgets/main_window_handles.h"

namespace tavro {

PeakMedian ReadPeakMedian(int waitMs, const QString& medianLabel, const std::function<bool()>& stopped) {
  std::array<float, kPeakReadings> readings{};
  for (int k = 0; k < kPeakReadings; ++k) {
    bool read = false;
    // Each reading is tried up to kPeakReadAttempts times, and a non-finite value counts as a
    // failed read. The stop check runs only after a failed attempt.
    for (int attempt = 0; attempt < kPeakReadAttempts && !read; ++attempt) {
      read = ReadFloat(reg::peak1Count, readings[static_cast<size_t>(k)]) &&
             std::isfinite(readings[static_cast<size_t>(k)]);
      if (!read && stopped()) return {PeakOutcome::kStopped, 0};
    }
    if (!read) {
      LogLine(QStringLiteral("peak[%1]: Peak1 Count not read in %2 attempts").arg(k).arg(kPeakReadAttempts));
      return {PeakOutcome::kReadFailed, 0};
    }
    RecordStep(Reading({}, QStringLiteral("peak[%1]").arg(k), readings[static_cast<size_t>(k)], QStringLiteral("count")));
    WaitWithProgress(waitMs);
    LogLine(QStringLiteral("peak[%1]:").arg(k) + LogNumber(readings[static_cast<size_t>(k)]));
    // A stop is also noticed after each reading's wait, so it ends the run between readings.
    if (stopped()) return {PeakOutcome::kStopped, 0};
  }
  const float median = MedianOf(readings.data(), kPeakReadings);
  RecordStep(Reading({}, QStringLiteral("peak median"), median, QStringLiteral("count"), 0.0, 65535.0));
  LogLine(medianLabel + LogNumber(median));
  // The test is written negated so that a NaN median also fails. A median of 65535.9 passes and is
  // later truncated to 65535.
  if (!(median >= 0.0f && median < 65536.0f)) {
    LogLine(QStringLiteral("Peak1 Count out of the table's range: no entry written"));
    return {PeakOutcome::kReadFailed, 0};
  }
  return {PeakOutcome::kDone, median};
}

PeakMedian MeasurePeakAt(int32_t position, int32_t delayMs, const std::function<bool()>& stopped) {
  if (!MoveTarget(position)) return {PeakOutcome::kNotMoved, 0};
  WaitWithProgress(delayMs);
  if (stopped()) return {PeakOutcome::kStopped, 0};
  return ReadPeakMedian(500, QStringLiteral("Average peak="), stopped);
}

}  // namespace tavro
