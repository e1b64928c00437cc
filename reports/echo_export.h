#pragma once
// "Excel Save": the three echo curves' windows (start fields 76-78, length
// fields 79-81) as columns of a new workbook, saved under "TDR_AdcData" as
// "TEMP_" + stamp + ".xlsx". Runs in Timer1's tick, which the button
// starts.
#include <QtGlobal>

QT_BEGIN_NAMESPACE
class QTimer;
QT_END_NAMESPACE

namespace tavro {

void Timer1Timer(QTimer& timer1);

}  // namespace tavro
