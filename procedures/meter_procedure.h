#pragma once
// The start shared by the procedures that read the bench meter (current
// calibration, QC verify): a click on the running procedure's button stops
// it; otherwise the transmitter link must be open and the meter on "HP
// Port" opens.
#include <QString>

namespace tavro {

// False when the click only stopped a run (the meter closed, the button
// back to `idleCaption`) or the run cannot start (`noLinkMessage` without
// the transmitter link, "HP meter can't open!\n" without the meter); true
// when the procedure may run, the meter open.
bool StartMeterProcedure(int button, const QString& idleCaption, const char* noLinkMessage);

}  // namespace tavro
