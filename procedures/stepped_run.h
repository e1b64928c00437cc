#pragma once
// The stepped run of the 6 m table ("Auto Test", ticking on Timer4) as the
// operator sees it: "Auto Test" reads "Stepping..." while it runs, and the
// log says when it starts and why it ends. It ends at the High Point, and
// also when the stage's port closes, when a procedure that measures starts,
// and on a field that does not convert: a tick must never move the table
// under a calibration's readings, nor raise the same error every second.
#include <QString>

QT_BEGIN_NAMESPACE
class QTimer;
QT_END_NAMESPACE

namespace tavro {

inline const QString kAutoTestCaption = QStringLiteral("Auto Test");
inline const QString kSteppingCaption = QStringLiteral("Stepping...");

bool SteppedRunActive();

// Switches `timer4` on and shows the run; a run already going starts again.
void StartSteppedRun(QTimer& timer4);

// Ends a run that is going (nothing otherwise) and logs "Auto Test Stop: "
// and `why`; `why` empty logs "Auto Test End" (the High Point reached).
void StopSteppedRun(const QString& why);

// The rebuilt window shows a run that is still going.
void ShowSteppedRun();

}  // namespace tavro
