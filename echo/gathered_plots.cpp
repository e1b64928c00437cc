#include "echo/gathered_plots.h"

#include <QChart>
#include <QGraphicsObject>
#include <QGraphicsSceneHoverEvent>
#include <QImage>
#include <QLineSeries>
#include <QPainter>
#include <QPointer>
#include <QRgb>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <optional>

#include "echo/drawn_curve.h"
#include "echo/pixel_columns.h"
#include "echo/point_tips.h"
#include "widgets/main_window_handles.h"

namespace tavro {
namespace {

constexpr char kGathered[] = "tavroGatheredPlot";
constexpr char kLayer[] = "tavroGatheredLayer";
// Above the chart's series (Qt Charts stacks them at 4, its legend at 5), as
// the plots were when each was a series added after the others.
constexpr qreal kAboveSeries = 4.5;
// How far from a plot's line the pointer rests on it: about as far as on a
// drawn series with one-pixel markers.
constexpr qreal kHoverReach = 1.5;
// The picture reaches a pixel beyond the plot area: a line along its edge
// (the lowest or highest sample, where the axes put it) is drawn there.
constexpr qreal kMargin = 1;

QValueAxis* AxisOf(const QChart* chart, Qt::Orientation orientation) {
  for (QAbstractAxis* axis : chart->axes(orientation)) {
    if (auto* value = qobject_cast<QValueAxis*>(axis)) return value;
  }
  return nullptr;
}

// The gathered plots and their picture, on the plot area of the chart.
class GatheredLayer : public QGraphicsObject {
 public:
  explicit GatheredLayer(QChart* chart) : QGraphicsObject(chart), chart_(chart) {
    setZValue(kAboveSeries);
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::NoButton);  // only the pointer resting on a line
    connect(chart, &QChart::plotAreaChanged, this, &GatheredLayer::Place);
    for (Qt::Orientation o : {Qt::Horizontal, Qt::Vertical}) {
      if (QValueAxis* axis = AxisOf(chart, o)) connect(axis, &QValueAxis::rangeChanged, this, [this] { update(); });
    }
    Place(chart->plotArea());
  }

  void Add(QLineSeries* series) {
    plots_.push_back(series);
    for (const QPointF& p : series->points()) {
      if (!bounds_) bounds_ = Range{p.x(), p.x(), p.y(), p.y()};
      bounds_->minX = std::min(bounds_->minX, p.x());
      bounds_->maxX = std::max(bounds_->maxX, p.x());
      bounds_->minY = std::min(bounds_->minY, p.y());
      bounds_->maxY = std::max(bounds_->maxY, p.y());
    }
    update();
  }

  void Clear() {
    for (QLineSeries* plot : plots_) delete plot;
    plots_.clear();
    bounds_.reset();
    union_.reset();
    merged_ = 0;
    picture_ = QImage();
    hovered_ = nullptr;
    update();
  }

  const std::vector<QLineSeries*>& Series() const { return plots_; }
  std::optional<QRectF> Bounds() const {
    if (!bounds_) return std::nullopt;
    return QRectF(QPointF(bounds_->minX, bounds_->minY), QPointF(bounds_->maxX, bounds_->maxY));
  }

  QRectF boundingRect() const override {
    return QRectF(QPointF(), size_).adjusted(-kMargin, -kMargin, kMargin, kMargin);
  }

  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override {
    if (plots_.empty()) return;
    Draw();
    if (!picture_.isNull()) painter->drawImage(QPointF(-kMargin, -kMargin), picture_);
  }

  bool contains(const QPointF& at) const override { return PlotAt(at) != nullptr; }

 protected:
  void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override { Hover(event->pos()); }
  void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override { Hover(event->pos()); }
  void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override {
    if (hovered_ != nullptr) emit hovered_->hovered(Current().mapping.ToValue(event->pos()), false);
    hovered_ = nullptr;
  }

 private:
  // The view as the picture has it: the axes on the plot area, and the
  // picture's device pixels.
  struct View {
    PlotMapping mapping;
    PixelGrid grid;  // columns counted as the picture's own pixels, its margin first
    qreal ratio = 1;
    bool operator==(const View&) const = default;
    bool Valid() const { return mapping.Valid() && grid.Valid(); }
  };

  View Current() const {
    View view;
    view.mapping = ChartMapping(chart_);
    view.ratio = ChartPixelRatio(chart_);
    view.grid = {view.mapping.xMin, view.mapping.xMax, kMargin * view.ratio, view.mapping.width * view.ratio};
    return view;
  }

  void Place(const QRectF& area) {
    prepareGeometryChange();
    setPos(area.topLeft());
    size_ = area.size();
    update();
  }

  // Brings the picture up to the plots and the view. The plots' columns are
  // kept merged (echo/pixel_columns.h): a tick merges its own plot's and
  // fills them; a new range of y fills the picture again from the merged
  // columns, a few stretches each however many plots there are; only a new
  // range of x or a new size reads every plot's points again. Each column
  // is filled from the lowest to the highest row a line takes there, what a
  // one-pixel line draws, straight into the picture (a painter's polylines
  // would take a second for a thousand plots).
  void Draw() {
    const View view = Current();
    if (!view.Valid()) {
      picture_ = QImage();
      return;
    }
    if (!union_ || !(union_->Grid() == view.grid)) {
      union_.emplace(view.grid);
      merged_ = 0;
      picture_ = QImage();
    }
    const bool refill = picture_.isNull() || !(view == view_);
    if (refill) {
      view_ = view;
      const QSizeF logical = size_ + QSizeF(2 * kMargin, 2 * kMargin);
      picture_ = QImage((logical * view.ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
      picture_.setDevicePixelRatio(view.ratio);
      picture_.fill(Qt::transparent);
      if (picture_.isNull()) return;
    }
    const QXYSeries* curve0 = mainWindow().echo_series[0];
    const QRgb ink = qPremultiply((curve0 != nullptr ? curve0->pen().color() : QColor(Qt::red)).rgba());
    const int64_t width = picture_.width(), height = picture_.height();
    uchar* const bits = picture_.bits();
    const qsizetype stride = picture_.bytesPerLine();
    // A value's row in the picture's device pixels.
    const double rowsPerValue = view.mapping.height / (view.mapping.yMax - view.mapping.yMin) * view.ratio;
    const double bottom = (kMargin + view.mapping.height) * view.ratio;
    const auto row = [&](double y) {
      const double at = std::floor(bottom - (y - view.mapping.yMin) * rowsPerValue);
      return static_cast<int64_t>(std::clamp(at, 0.0, static_cast<double>(height - 1)));
    };
    const auto fill = [&](int64_t column, double low, double high) {
      if (column < 0 || column >= width) return;
      for (int64_t r = row(high), last = row(low); r <= last; ++r) {
        reinterpret_cast<QRgb*>(bits + r * stride)[column] = ink;
      }
    };
    for (; merged_ < plots_.size(); ++merged_) {
      const std::vector<ColumnSpan> spans = LineColumnSpans(plots_[merged_]->points(), view.grid);
      union_->Add(spans);
      if (!refill) {
        for (const ColumnSpan& span : spans) fill(span.column, span.low, span.high);
      }
    }
    if (refill) {
      for (int64_t c = union_->First(); c <= union_->Last(); ++c) {
        for (const YSpan& span : union_->At(c)) fill(c, span.low, span.high);
      }
    }
  }

  // The newest plot whose line passes within reach of `at`.
  QLineSeries* PlotAt(const QPointF& at) const {
    const View view = Current();
    if (!view.Valid()) return nullptr;
    const double x0 = view.mapping.ToValue(at - QPointF(kHoverReach, 0)).x();
    const double x1 = view.mapping.ToValue(at + QPointF(kHoverReach, 0)).x();
    for (auto plot = plots_.rbegin(); plot != plots_.rend(); ++plot) {
      const auto span = LineSpan((*plot)->points(), x0, x1);
      if (!span) continue;
      const double top = view.mapping.ToPixel({0, span->high}).y();
      const double bottom = view.mapping.ToPixel({0, span->low}).y();
      if (at.y() >= top - kHoverReach && at.y() <= bottom + kHoverReach) return *plot;
    }
    return nullptr;
  }

  void Hover(const QPointF& at) {
    QLineSeries* plot = PlotAt(at);
    if (plot == hovered_) return;
    const PlotMapping mapping = Current().mapping;
    const QPointF value = mapping.ToValue(at);
    if (hovered_ != nullptr) emit hovered_->hovered(value, false);
    hovered_ = plot;
    if (plot != nullptr) emit plot->hovered(PointRestedOn(plot, mapping, value), true);
  }

  QChart* chart_;
  std::vector<QLineSeries*> plots_;
  struct Range {
    double minX, maxX, minY, maxY;
  };
  std::optional<Range> bounds_;
  QSizeF size_;
  // The plots' columns on the picture's grid, and how many plots they hold.
  std::optional<ColumnUnion> union_;
  size_t merged_ = 0;
  QImage picture_;
  View view_;  // the one the picture shows
  QPointer<QLineSeries> hovered_;
};

GatheredLayer* LayerOf(const QChart* chart) {
  if (chart == nullptr) return nullptr;
  return static_cast<GatheredLayer*>(chart->property(kLayer).value<QObject*>());
}

}  // namespace

bool IsGatheredPlot(const QAbstractSeries* series) {
  return series != nullptr && series->property(kGathered).toBool();
}

std::vector<QLineSeries*> GatheredPlots() { return GatheredPlots(mainWindow().echo_chart); }

std::vector<QLineSeries*> GatheredPlots(const QChart* chart) {
  const GatheredLayer* layer = LayerOf(chart);
  return layer != nullptr ? layer->Series() : std::vector<QLineSeries*>{};
}

std::optional<QRectF> GatheredBounds(const QChart* chart) {
  const GatheredLayer* layer = LayerOf(chart);
  return layer != nullptr ? layer->Bounds() : std::nullopt;
}

void AddGatheredPlot(const QList<QPointF>& points, int64_t labelOffset) {
  QChart* chart = mainWindow().echo_chart;
  QLineSeries* curve0 = mainWindow().echo_series[0];
  if (chart == nullptr || curve0 == nullptr) return;
  GatheredLayer* layer = LayerOf(chart);
  if (layer == nullptr) {
    layer = new GatheredLayer(chart);
    chart->setProperty(kLayer, QVariant::fromValue<QObject*>(layer));
  }
  // A child of the chart, so the axes' scaling sees it come and go.
  auto* plot = new QLineSeries(chart);
  plot->setProperty(kGathered, true);
  plot->replace(points);
  plot->setPen(curve0->pen());
  plot->setPointsVisible(curve0->pointsVisible());
  plot->setMarkerSize(curve0->markerSize());
  plot->setLightMarker(curve0->lightMarker());
  ShowEchoPointTips(plot, [labelOffset] { return labelOffset; });
  layer->Add(plot);
}

void ClearGatheredPlots() {
  if (GatheredLayer* layer = LayerOf(mainWindow().echo_chart)) layer->Clear();
}

}  // namespace tavro
