#pragma once
// The motion stage operations of the Chart page ("Initial", "ORG",
// "Connect", "Auto Test", "Move To"), the stepped run on Timer4 and the move
// the calibrations use. "Table Type" is read at the start of each; the
// stage is driven to the distance minus `motor_offset`. Nothing waits for
// the table to arrive: callers wait a fixed time after a move.
#include <cstdint>

#include <QtGlobal>

#include "procedures/stage_kind.h"

QT_BEGIN_NAMESPACE
class QTimer;
QT_END_NAMESPACE

namespace tavro {

StageKind SelectedStageKind();

// The buttons that move the table ("Initial", "ORG", "Auto Test", "Move
// To") refuse with a message while a procedure measures
// (procedures/procedure_activity.h); "Connect"/"Stop" always works.
void StageConnect();   // "Connect"/"Stop": opens or closes the selected table's port
void StageInitial();   // "Initial"
void StageOrigin();    // "ORG": home
void StageMoveTo();    // "Move To" and Enter in its field
void StageAutoTest(QTimer& timer4);  // "Auto Test": the 6 m table steps on Timer4
void Timer4Timer(QTimer& timer4);    // one tick of the stepped run

// Logs "Move to <position>mm" and moves the target there at the table's
// calibration speed. False, with a message, when the table cannot be sent
// there: a position out of its reach (nothing sent), its port closed, or a
// write of the move unanswered. The callers' readings are only worth
// taking after a move that was sent.
bool MoveTarget(int32_t position);

// The window rebuilt: the stage buttons show the port that is open and
// the stepped run that is going.
void ShowStageState();

}  // namespace tavro
