#pragma once
// "Get ADC" of a curve and the one-shot tick that reads it.
#include <QtGlobal>

QT_BEGIN_NAMESPACE
class QTimer;
QT_END_NAMESPACE

namespace tavro {

// Frees the line of the Modbus link, opens the echo line and switches
// Timer2 on for `curve`, with the eight echo buttons disabled; "ADC Open
// Error" when the line does not open.
void StartEchoRead(int curve, QTimer& timer2);

// Timer2: reads the pending curve in the window of its fields, then enables
// the echo buttons again and closes the echo line (also when the fields do
// not convert).
void Timer2Timer(QTimer& timer2);

}  // namespace tavro
