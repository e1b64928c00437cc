#pragma once
// The monitor log: while "Monitor" reads ".....", each tick of Timer5
// acquires echo curve 0 (added to its plot) and, when an interval is
// chosen in "TM", logs a column (time stamp, the two display values, the
// samples) into the day's workbook, saved as "MONITOR_" + stamp + ".xlsx"
// at the first tick of a new day and at the tick after the log is switched
// off. Without a "TM" choice it plots every 6 s and writes nothing.
#include <QtGlobal>
#include <array>

QT_BEGIN_NAMESPACE
class QTimer;
QT_END_NAMESPACE

namespace tavro {

// "1 min" ... "60 min": the interval is 6000 ms times the factor ("1 min"
// is 30 s).
inline constexpr std::array<int, 5> kMonitorFactors{5, 50, 100, 300, 600};
inline constexpr int kMonitorBaseMs = 6000;

void Timer5Timer(QTimer& timer5);

// The "Monitor" button. On: a fresh log (its first tick after 1000 ms, its
// day the day of that tick, unless a journal of an earlier session is still
// open). Off: the last tick runs at once: the echo line closes, the day's
// workbook is saved and Timer5 stays off, so no tick comes later (it could
// land in the middle of a "Get ADC" and take its line).
void ToggleMonitorLog(QTimer& timer5);

// Reads registers 4128-4205 on the echo line into LiveReadings; a reply
// that is missing, short or fails its CRC changes nothing.
void ReadMonitorBlock();

}  // namespace tavro
