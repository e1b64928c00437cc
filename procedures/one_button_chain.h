#pragma once
// The one-button run (button 11 reading "Running....") chains the distance
// calibration, the current calibration and the QC verify test; the verify
// test's success sets button 11 back to "懶人按鈕", which ends the chain.
#include <QString>

namespace tavro {

inline const QString kOneButtonRunning = QStringLiteral("Running....");
inline constexpr int kOneButton = 11;

bool OneButtonRunActive();

}  // namespace tavro
