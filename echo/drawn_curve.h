#pragma once
// A curve on the echo chart is two series: the curve itself, holding every
// point (what the tooltip, the axes and everything else read; never added
// to the chart), and the series the chart draws, holding the curve's points
// reduced to the plot area's pixel columns (echo/pixel_columns.h). The
// reduction is computed again whenever the curve, the x axis's range (a
// zoom, a rescale) or the plot area (a resize) changes.
#include <QtGlobal>

#include <QPointF>

#include "echo/echo_points.h"
#include "echo/pixel_columns.h"

QT_BEGIN_NAMESPACE
class QChart;
class QXYSeries;
QT_END_NAMESPACE

namespace tavro {

// `drawn` is on its chart with its axes attached, in the curve's pen; it
// shows a marker only on a lone point (a line draws every point it passes
// through). A pointer resting on its line is reported as resting on `curve`
// (its hovered signal), at the point PointRestedOn gives.
void DrawReducedCurve(QXYSeries* curve, QXYSeries* drawn);

// Where a pointer resting on `series`'s line at `value` rests, decided on
// the series' own points as the chart decides it for the points it draws:
// on the first point whose marker holds the pointer when the series has
// markers, else at `value` itself.
QPointF PointRestedOn(const QXYSeries* series, const PlotMapping& mapping, const QPointF& value);

// The chart's x axis on the device pixels of its plot area; invalid before
// the chart has a plot area or an x axis.
PixelGrid ChartPixelGrid(const QChart* chart);
// The chart's axes on its plot area; invalid without them.
PlotMapping ChartMapping(const QChart* chart);
// Device pixels per pixel of the view that shows the chart (1 without one).
qreal ChartPixelRatio(const QChart* chart);

}  // namespace tavro
