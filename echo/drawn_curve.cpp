#include "echo/drawn_curve.h"

#include <QChart>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QValueAxis>
#include <QXYSeries>

namespace tavro {
namespace {

QValueAxis* AxisOf(const QChart* chart, Qt::Orientation orientation) {
  for (QAbstractAxis* axis : chart->axes(orientation)) {
    if (auto* value = qobject_cast<QValueAxis*>(axis)) return value;
  }
  return nullptr;
}

QValueAxis* XAxisOf(const QChart* chart) { return AxisOf(chart, Qt::Horizontal); }

class CurveReduction : public QObject {
 public:
  CurveReduction(QXYSeries* curve, QXYSeries* drawn) : QObject(drawn), curve_(curve), drawn_(drawn) {
    // A curve's points may arrive one by one: the reduction follows once
    // per batch.
    connect(curve, &QXYSeries::pointsReplaced, this, &CurveReduction::Schedule);
    connect(curve, &QXYSeries::pointAdded, this, &CurveReduction::Schedule);
    connect(curve, &QXYSeries::pointRemoved, this, &CurveReduction::Schedule);
    connect(curve, &QXYSeries::pointsRemoved, this, &CurveReduction::Schedule);
    connect(curve, &QXYSeries::pointReplaced, this, &CurveReduction::Schedule);
    // A view change is followed at once, so no frame shows the old
    // reduction in the new view.
    if (QChart* chart = drawn->chart()) {
      connect(chart, &QChart::plotAreaChanged, this, &CurveReduction::Follow);
      if (QValueAxis* x = XAxisOf(chart)) connect(x, &QValueAxis::rangeChanged, this, &CurveReduction::Follow);
    }
    // Qt Charts would take the pointer to one of the points drawn; the
    // curve's own points decide.
    connect(drawn, &QXYSeries::hovered, this, [this](const QPointF& at, bool over) {
      if (curve_ == nullptr || drawn_->chart() == nullptr) return;
      emit curve_->hovered(PointRestedOn(curve_, ChartMapping(drawn_->chart()), at), over);
    });
    Reduce();
  }

 private:
  void Schedule() {
    if (pending_) return;
    pending_ = true;
    QTimer::singleShot(0, this, [this] {
      pending_ = false;
      Reduce();
    });
  }

  // New points waiting for their reduction will meet the new view then (the
  // axes' rescale after new points runs before it).
  void Follow() {
    if (!pending_) Reduce();
  }

  void Reduce() {
    if (curve_ == nullptr) return;
    const PixelGrid grid = drawn_->chart() != nullptr ? ChartPixelGrid(drawn_->chart()) : PixelGrid{};
    const QList<QPointF> points = ReduceToColumns(curve_->points(), grid);
    if (points != drawn_->points()) drawn_->replace(points);
    const QImage marker = points.size() == 1 ? curve_->lightMarker() : QImage();
    if (drawn_->lightMarker().cacheKey() != marker.cacheKey()) drawn_->setLightMarker(marker);
  }

  QPointer<QXYSeries> curve_;
  QXYSeries* drawn_;
  bool pending_ = false;
};

}  // namespace

PixelGrid ChartPixelGrid(const QChart* chart) {
  const QValueAxis* x = XAxisOf(chart);
  const QRectF plot = chart->plotArea();
  if (x == nullptr || plot.width() <= 0) return {};
  const qreal ratio = ChartPixelRatio(chart);
  const double left = chart->mapToScene(plot.topLeft()).x();
  return {x->min(), x->max(), left * ratio, plot.width() * ratio};
}

PlotMapping ChartMapping(const QChart* chart) {
  const QValueAxis* x = XAxisOf(chart);
  const QValueAxis* y = AxisOf(chart, Qt::Vertical);
  if (x == nullptr || y == nullptr) return {};
  const QSizeF size = chart->plotArea().size();
  return {x->min(), x->max(), y->min(), y->max(), size.width(), size.height()};
}

QPointF PointRestedOn(const QXYSeries* series, const PlotMapping& mapping, const QPointF& value) {
  if (series->lightMarker().isNull()) return value;
  // The box Qt Charts gives a marker under the pointer.
  const qreal reach = series->markerSize() / 2 + 2;
  return PointUnderMarker(series->points(), mapping, mapping.ToPixel(value), reach).value_or(value);
}

qreal ChartPixelRatio(const QChart* chart) {
  if (chart->scene() == nullptr || chart->scene()->views().isEmpty()) return 1;
  return chart->scene()->views().first()->devicePixelRatioF();
}

void DrawReducedCurve(QXYSeries* curve, QXYSeries* drawn) { new CurveReduction(curve, drawn); }

}  // namespace tavro
