#pragma once
// A point's label on the echo chart: while the pointer rests on a curve, a
// tooltip shows the nearest point's sample index and value.
#include <QtGlobal>
#include <cstdint>
#include <functional>

QT_BEGIN_NAMESPACE
class QLineSeries;
QT_END_NAMESPACE

namespace tavro {

// The series of curve `curve`: its labels count from the curve's label
// offset of the moment.
void ShowEchoPointTips(QLineSeries* series, int curve);
// A series whose x = 0 is the sample index `labelOffset` gives.
void ShowEchoPointTips(QLineSeries* series, std::function<int64_t()> labelOffset);

}  // namespace tavro
