/*
 * Redraws the records window's two charts from scratch on each call. Clear first strips the
 * previous series and axes. ShowQcErrors then plots error against target position as a scatter,
 * with mirrored tolerance lines when any point has an upper bound. ShowYield draws one bar per day
 * against a fixed 0 to 100 axis. Both functions add their series before creating and attaching
 * axes, because a Qt Charts series can be attached only to axes that are already on the same
 * chart.
 */
#include "app/records/records_charts.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QLineSeries>
#include <QScatterSeries>
#include <QValueAxis>
#include <algorithm>

namespace tavro {
namespace {

// removeAllSeries deletes the series itself, but removeAxis only hands the axis back to the
// caller, so each axis is deleted here.
void Clear(QChart& chart) {
  chart.removeAllSeries();
  for (QAbstractAxis* axis : chart.axes()) {
    chart.removeAxis(axis);
    delete axis;
  }
}

}  // namespace

void ShowQcErrors(QChart& chart, const std::vector<QcErrorPoint>& points) {
  Clear(chart);
  chart.setTitle(QStringLiteral("QC error against target position"));
  auto* errors = new QScatterSeries;
  errors->setName(QStringLiteral("error (mm)"));
  errors->setMarkerSize(6);
  // These defaults stand when points is empty: x spans -100 to 101 after the padding below, and y
  // spans -1.3 to 1.3.
  double left = 0, right = 1, low = -1, high = 1;
  std::optional<double> tolerance;
  bool first = true;
  for (const QcErrorPoint& p : points) {
    errors->append(p.position, p.error);
    // The drawn tolerance is the largest upper bound among the points, mirrored for the lower
    // line. For example, highs of 0.5 and 0.8 give lines at +0.8 and -0.8. Lower bounds are not
    // read.
    if (p.high) tolerance = std::max(tolerance.value_or(0), *p.high);
    // The first point replaces the 0 to 1 defaults, so x fits the data alone. y keeps its -1 to 1
    // floor, because low and high are only ever widened.
    left = first ? p.position : std::min(left, p.position);
    right = first ? p.position : std::max(right, p.position);
    low = std::min(low, p.error);
    high = std::max(high, p.error);
    first = false;
  }
  chart.addSeries(errors);
  if (tolerance) {
    // Each tolerance line runs from the leftmost to the rightmost position, not across the 100 mm
    // padding of the axis.
    for (const double bound : {*tolerance, -*tolerance}) {
      auto* line = new QLineSeries;
      line->setName(bound > 0 ? QStringLiteral("+tolerance") : QStringLiteral("-tolerance"));
      line->append(left, bound);
      line->append(right, bound);
      chart.addSeries(line);
    }
    low = std::min(low, -*tolerance);
    high = std::max(high, *tolerance);
  }
  auto* x = new QValueAxis;
  x->setTitleText(QStringLiteral("target (mm)"));
  x->setRange(left - 100, right + 100);
  auto* y = new QValueAxis;
  y->setTitleText(QStringLiteral("error (mm)"));
  // The margin is 10% of the span plus 0.1. For example, errors from -0.4 to 2.0 keep the -1
  // floor, giving a span of 3.0, a margin of 0.4 and a range of -1.4 to 2.4.
  const double margin = (high - low) * 0.1 + 0.1;
  y->setRange(low - margin, high + margin);
  chart.addAxis(x, Qt::AlignBottom);
  chart.addAxis(y, Qt::AlignLeft);
  // Both axes go to every series on the chart, scatter and tolerance lines alike.
  for (QAbstractSeries* series : chart.series()) {
    series->attachAxis(x);
    series->attachAxis(y);
  }
}

void ShowYield(QChart& chart, const std::vector<DayYield>& days) {
  Clear(chart);
  chart.setTitle(QStringLiteral("QC yield per day"));
  auto* passed = new QBarSet(QStringLiteral("yield (%)"));
  QStringList labels;
  for (const DayYield& day : days) {
    *passed << day.Yield() * 100.0;
    labels << QStringLiteral("%1 (%2/%3)").arg(day.day.toString(Qt::ISODate)).arg(day.passed).arg(day.passed + day.failed);
  }
  auto* series = new QBarSeries;
  series->append(passed);
  chart.addSeries(series);
  auto* x = new QBarCategoryAxis;
  x->append(labels);
  auto* y = new QValueAxis;
  y->setRange(0, 100);
  y->setTitleText(QStringLiteral("%"));
  chart.addAxis(x, Qt::AlignBottom);
  chart.addAxis(y, Qt::AlignLeft);
  series->attachAxis(x);
  series->attachAxis(y);
}

}  // namespace tavro
