#pragma once
// The "Monitor" button: periodic echo logging on ("....." on the button,
// Timer5 running, its first tick after 1000 ms) or off. The logging itself
// is Timer5's tick (reports/monitor_log.h, which also runs the last tick).
#include <QtGlobal>

QT_BEGIN_NAMESPACE
class QTimer;
QT_END_NAMESPACE

namespace tavro {

void StartEchoMonitor(QTimer& timer5);

}  // namespace tavro
