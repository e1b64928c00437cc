#pragma once
// Driving the real window from a benchmark: the event loop run until a
// condition, clicks on the strip and the command buttons, and the Chart
// page filled for the simulated bench (6 m table on COM2, the meter on COM3,
// output 1, a 3 m probe, a five-point QC plan).
#include <QCoreApplication>
#include <QString>
#include <chrono>
#include <functional>

#include "widgets/main_window_handles.h"
#include "widgets/window_controls.h"

namespace tavro::bench {

// Processes events until `done`, as the application's loop would; false
// when `limitMs` passed first.
inline bool RunUntil(const std::function<bool()>& done, int limitMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
  }
  return true;
}

inline void Strip(StripButton button) { mainWindow().strip_buttons[button]->click(); }
inline void Press(int button) { mainWindow().command_buttons[static_cast<size_t>(button)]->caption->click(); }
inline QString StripCaption(StripButton button) { return mainWindow().strip_buttons[button]->text(); }

inline void FillBenchPage() {
  SetChoiceIndex(15, 0);  // 6 m table
  SetChoiceIndex(16, 1);  // Motor Port COM2
  SetChoiceIndex(18, 2);  // HP Port COM3
  SetChoiceIndex(17, 0);  // Output 1
  const auto field = [](int k, const char* text) { SetFieldText(k, QString::fromUtf8(text)); };
  field(54, "3000");  // Probe Length
  field(55, "300");   // Low Point
  field(56, "800");   // High Point
  field(57, "500");   // Delay Time
  field(59, "1");
  field(60, "300");
  field(61, "250");
  field(62, "500");
  field(33, "200");   // Max Level
  field(34, "3000");  // Min Level
  field(64, "1000");
  field(65, "1000");
  field(66, "5.000");
  field(67, "2000");
  field(68, "500");
  field(74, "BENCH");
  field(76, "0");
  field(79, "4000");
}

}  // namespace tavro::bench
