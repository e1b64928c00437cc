#include "echo/gathered_plots.h"

#include <QChart>
#include <QLineSeries>

#include "echo/point_tips.h"
#include "widgets/main_window_handles.h"

namespace tavro {
namespace {

constexpr char kGathered[] = "tavroGatheredPlot";

}  // namespace

bool IsGatheredPlot(const QAbstractSeries* series) {
  return series != nullptr && series->property(kGathered).toBool();
}

std::vector<QLineSeries*> GatheredPlots() {
  std::vector<QLineSeries*> plots;
  if (QChart* chart = mainWindow().echo_chart) {
    for (QAbstractSeries* series : chart->series()) {
      if (IsGatheredPlot(series)) plots.push_back(static_cast<QLineSeries*>(series));
    }
  }
  return plots;
}

void AddGatheredPlot(const QList<QPointF>& points, int64_t labelOffset) {
  QChart* chart = mainWindow().echo_chart;
  QLineSeries* curve0 = mainWindow().echo_series[0];
  if (chart == nullptr || curve0 == nullptr) return;
  auto* plot = new QLineSeries(chart);
  plot->setProperty(kGathered, true);
  // Filled before it joins the chart: its geometry is computed once.
  plot->replace(points);
  chart->addSeries(plot);
  // The chart's theme has dressed it; curve 0's look comes after.
  plot->setPen(curve0->pen());
  plot->setPointsVisible(curve0->pointsVisible());
  plot->setMarkerSize(curve0->markerSize());
  plot->setLightMarker(curve0->lightMarker());
  for (QAbstractAxis* axis : curve0->attachedAxes()) plot->attachAxis(axis);
  ShowEchoPointTips(plot, [labelOffset] { return labelOffset; });
}

void ClearGatheredPlots() {
  QChart* chart = mainWindow().echo_chart;
  for (QLineSeries* plot : GatheredPlots()) {
    chart->removeSeries(plot);
    delete plot;
  }
}

}  // namespace tavro
