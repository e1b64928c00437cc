#pragma once
// The one-button run (button 11 reading "Running....") chains the distance
// calibration, the current calibration and the QC verify test. The verify
// test is plugged in by whoever builds it; until then the chain ends after
// the current calibration.
#include <functional>

#include <QString>

namespace tavro {

inline const QString kOneButtonRunning = QStringLiteral("Running....");
inline constexpr int kOneButton = 11;

bool OneButtonRunActive();

void SetChainedQcVerify(std::function<void()> verify);
void RunChainedQcVerify();  // nothing when none is plugged in

}  // namespace tavro
