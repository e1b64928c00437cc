#pragma once
// Curve 0's plot while the monitor log gathers acquisitions. Each one's
// points are a line series of their own, with its own first sample index
// (which a point's label needs), kept beside the chart and never added to
// it: the chart would draw every point of every one of them at each
// repaint. The chart shows them all as one picture over its plot area in
// curve 0's colour, each plot filling its span of every pixel column
// (echo/pixel_columns.h). A tick adds only its own plot to the picture, so
// it costs the same after thousands of them; a new range of y draws the
// picture again from the plots' merged columns, and only a zoom or a resize
// reads every plot's points again. A pointer resting on a gathered plot's
// line is reported on that plot's series (its hovered signal), the newest
// plot where several meet.
#include <QList>
#include <QPointF>
#include <QRectF>
#include <cstdint>
#include <optional>
#include <vector>

QT_BEGIN_NAMESPACE
class QAbstractSeries;
class QChart;
class QLineSeries;
QT_END_NAMESPACE

namespace tavro {

// Adds one acquisition's points; `labelOffset` is the sample index of x = 0.
// Nothing without a window.
void AddGatheredPlot(const QList<QPointF>& points, int64_t labelOffset);
// Removes them all: curve 0 is plotted, redrawn or cleared anew.
void ClearGatheredPlots();
// Oldest first: those of the window's chart, or of `chart`.
std::vector<QLineSeries*> GatheredPlots();
std::vector<QLineSeries*> GatheredPlots(const QChart* chart);
bool IsGatheredPlot(const QAbstractSeries* series);
// The smallest rectangle holding every gathered point of `chart`, kept as
// the plots come: none without points.
std::optional<QRectF> GatheredBounds(const QChart* chart);

}  // namespace tavro
