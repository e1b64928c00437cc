#pragma once
// The echo page's controls by number, reached null-safely
// (widgets/window_controls.h): the window may be rebuilt or gone by the time
// an acquisition ends.
#include "widgets/window_controls.h"

namespace tavro {

constexpr int GetAdcButton(int curve) { return 13 + 2 * curve; }
constexpr int ViewButton(int curve) { return 14 + 2 * curve; }
inline constexpr int kExcelSaveButton = 19;
inline constexpr int kMonitorButton = 20;
// "Get ADC" x 3, "Original" x 3, "Excel Save", then "Monitor".
inline constexpr int kFirstEchoButton = 13;
inline constexpr int kLastEchoButton = 20;

constexpr int StartField(int curve) { return 76 + curve; }   // "(1)Start Addr" ...
constexpr int LengthField(int curve) { return 79 + curve; }  // "Data Length"
inline constexpr int kFirstMarkerField = 82;                 // "Max", "1st", "2nd", "End"

}  // namespace tavro
