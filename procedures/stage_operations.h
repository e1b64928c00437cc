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

void StageConnect();   // "Connect"/"Stop": opens or closes the selected table's port
void StageInitial();   // "Initial"
void StageOrigin();    // "ORG": home
void StageMoveTo();    // "Move To" and Enter in its field
void StageAutoTest(QTimer& timer4);  // "Auto Test": the 6 m table steps on Timer4
void Timer4Timer(QTimer& timer4);    // one tick of the stepped run

// Logs "Move to <position>mm" and moves the target there at the table's
// calibration speed; on a closed port the writes fail silently.
void MoveTarget(int32_t position);

}  // namespace tavro
