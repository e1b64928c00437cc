#pragma once
// A point's label on the echo chart: while the pointer rests on a curve, a
// tooltip shows the nearest point's sample index and value.
#include <QtGlobal>

QT_BEGIN_NAMESPACE
class QLineSeries;
QT_END_NAMESPACE

namespace tavro {

void ShowEchoPointTips(QLineSeries* series, int curve);

}  // namespace tavro
