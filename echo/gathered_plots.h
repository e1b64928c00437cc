#pragma once
// Curve 0's plot while the monitor log gathers acquisitions: each one's
// points go onto the chart as a line series of their own, drawn as curve 0
// is, in one update. The points of earlier ticks are never touched again,
// so a tick costs the same after hundreds of them (one series gaining every
// tick's points would be recomputed whole at each of them), and each series
// stays in x order with its own first sample index, which a point's label
// needs.
#include <QList>
#include <QPointF>
#include <cstdint>
#include <vector>

QT_BEGIN_NAMESPACE
class QAbstractSeries;
class QLineSeries;
QT_END_NAMESPACE

namespace tavro {

// Adds one acquisition's points; `labelOffset` is the sample index of x = 0.
// Nothing without a window.
void AddGatheredPlot(const QList<QPointF>& points, int64_t labelOffset);
// Removes them all: curve 0 is plotted, redrawn or cleared anew.
void ClearGatheredPlots();
// Oldest first.
std::vector<QLineSeries*> GatheredPlots();
bool IsGatheredPlot(const QAbstractSeries* series);

}  // namespace tavro
