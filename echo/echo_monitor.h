#pragma once
// The "Monitor" button: periodic echo logging on ("....." on the button,
// Timer5 running) or off. The logging itself is Timer5's tick.
#include <QtGlobal>

QT_BEGIN_NAMESPACE
class QTimer;
QT_END_NAMESPACE

namespace tavro {

void StartEchoMonitor(QTimer& timer5);

}  // namespace tavro
