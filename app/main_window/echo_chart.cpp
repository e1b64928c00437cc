#include "app/main_window/echo_chart.h"

#include <QChart>
#include <QChartView>
#include <QGraphicsSimpleTextItem>
#include <QImage>
#include <QLineSeries>
#include <QPointer>
#include <QTimer>
#include <QValueAxis>
#include <limits>
#include <vector>

#include "echo/drawn_curve.h"
#include "echo/gathered_plots.h"
#include "echo/point_tips.h"
#include "widgets/fonts.h"

namespace tavro {
namespace {

const QString kTitle = QStringLiteral("TDR Echo Curve");
const QColor kSeriesColours[3] = {Qt::red, Qt::black, Qt::darkGreen};
// Reference, band lower and upper, where the curve leaves the band.
const QColor kOverlayColours[4] = {Qt::blue, Qt::gray, Qt::gray, Qt::magenta};

// The chart's own title is centred; the title here stands at the right. The
// built-in title keeps its place in the layout (so the plot starts below
// it) but is drawn transparent, and this item shows the text right-aligned.
class RightAlignedTitle : public QObject {
 public:
  RightAlignedTitle(QChart* chart, const QFont& font)
      : QObject(chart), chart_(chart), item_(new QGraphicsSimpleTextItem(kTitle, chart)) {
    item_->setFont(font);
    item_->setBrush(Qt::black);
    connect(chart, &QChart::geometryChanged, this, &RightAlignedTitle::Place);
    connect(chart, &QChart::plotAreaChanged, this, &RightAlignedTitle::Place);
    Place();
  }

 private:
  void Place() {
    const QRectF plot = chart_->plotArea();
    const QRectF text = item_->boundingRect();
    const qreal top = chart_->margins().top();
    item_->setPos(plot.right() - text.width(), top);
  }

  QChart* chart_;
  QGraphicsSimpleTextItem* item_;
};

// The axes follow the data of the three curves and of curve 0's gathered
// plots; the rectangle outlines sit inside that range and do not stretch it.
class AutoScale : public QObject {
 public:
  AutoScale(QChart* chart, std::vector<QLineSeries*> curves, QValueAxis* x, QValueAxis* y)
      : QObject(chart), chart_(chart), curves_(curves), x_(x), y_(y) {
    for (QLineSeries* curve : curves_) {
      connect(curve, &QXYSeries::pointsReplaced, this, &AutoScale::Schedule);
      connect(curve, &QXYSeries::pointAdded, this, &AutoScale::Schedule);
      connect(curve, &QXYSeries::pointsRemoved, this, &AutoScale::Schedule);
      connect(curve, &QXYSeries::pointReplaced, this, &AutoScale::Schedule);
    }
    // A gathered plot comes and goes as a child of the chart.
    chart->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved) Schedule();
    return false;
  }

 private:
  struct Bounds {
    qreal minX = std::numeric_limits<qreal>::max(), maxX = std::numeric_limits<qreal>::lowest();
    qreal minY = std::numeric_limits<qreal>::max(), maxY = std::numeric_limits<qreal>::lowest();
    bool any = false;
    void Add(const QPointF& p) {
      minX = std::min(minX, p.x());
      maxX = std::max(maxX, p.x());
      minY = std::min(minY, p.y());
      maxY = std::max(maxY, p.y());
      any = true;
    }
    void Add(const Bounds& b) {
      if (!b.any) return;
      Add(QPointF(b.minX, b.minY));
      Add(QPointF(b.maxX, b.maxY));
    }
  };

  static Bounds Of(const QXYSeries* series) {
    Bounds bounds;
    for (const QPointF& p : series->points()) bounds.Add(p);
    return bounds;
  }

  // Many points arrive one by one; the range is computed once per batch.
  void Schedule() {
    if (pending_) return;
    pending_ = true;
    QTimer::singleShot(0, this, [this] {
      pending_ = false;
      Rescale();
    });
  }

  void Rescale() {
    Bounds all;
    for (const QLineSeries* curve : curves_) all.Add(Of(curve));
    // The gathered plots' range is kept as they come, so a rescale costs the
    // same after hundreds of them.
    if (const auto gathered = GatheredBounds(chart_)) {
      all.Add(gathered->topLeft());
      all.Add(gathered->bottomRight());
    }
    if (!all.any) return;
    if (all.maxX == all.minX) all.maxX = all.minX + 1;
    if (all.maxY == all.minY) all.maxY = all.minY + 1;
    x_->setRange(all.minX, all.maxX);
    y_->setRange(all.minY, all.maxY);
  }

  QChart* chart_;
  std::vector<QLineSeries*> curves_;
  QValueAxis* x_;
  QValueAxis* y_;
  bool pending_ = false;
};

// A point marker of one pixel in the curve's colour.
QImage Dot(const QColor& colour) {
  QImage dot(1, 1, QImage::Format_ARGB32_Premultiplied);
  dot.fill(colour);
  return dot;
}

}  // namespace

void BuildEchoChart(WindowBuild& build) {
  QWidget* body = build.HostWidget(Host::kBody2);
  auto* chart = new QChart();
  chart->setBackgroundBrush(Qt::white);
  chart->setBackgroundRoundness(0);
  chart->legend()->hide();
  const QFont titleFont = SizedFont(body->window()->font(), 12, true);
  chart->setTitleFont(titleFont);
  chart->setTitle(kTitle);
  chart->setTitleBrush(Qt::transparent);

  auto* view = new QChartView(chart, body);
  view->setGeometry(5, 5, 696, 457);
  view->setFrameShape(QFrame::NoFrame);
  view->setAccessibleName(kTitle);
  view->setRenderHint(QPainter::Antialiasing, false);

  auto* x = new QValueAxis(chart);
  auto* y = new QValueAxis(chart);
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);

  // Each curve's points stay on a series of their own, off the chart; the
  // chart draws a series of what its pixels can show of them
  // (echo/drawn_curve.h).
  std::array<QLineSeries*, 3> drawn{};
  for (size_t i = 0; i < build.echo_series.size(); ++i) {
    auto* curve = new QLineSeries(chart);
    auto* shown = new QLineSeries(chart);
    chart->addSeries(shown);  // the chart's theme dresses it; our colours come after
    // A one-pixel line is drawn by the fast cosmetic path (the theme's wider
    // pen goes through the stroker), and a one-pixel dot image stands in for
    // a point's ellipse: they look the same. The drawn series needs no dots
    // (echo/drawn_curve.h).
    QPen line(kSeriesColours[i]);
    line.setWidth(1);
    for (QLineSeries* series : {curve, shown}) {
      series->setColor(kSeriesColours[i]);
      series->setPen(line);
      series->setMarkerSize(1);
    }
    curve->setPointsVisible(true);
    curve->setLightMarker(Dot(kSeriesColours[i]));
    shown->attachAxis(x);
    shown->attachAxis(y);
    ShowEchoPointTips(curve, static_cast<int>(i));
    build.echo_series[i] = curve;
    drawn[i] = shown;
  }
  QPen outline(Qt::red);
  outline.setWidth(3);
  for (QLineSeries*& mark : build.echo_marks) {
    mark = new QLineSeries(chart);
    chart->addSeries(mark);
    mark->setPen(outline);
    mark->attachAxis(x);
    mark->attachAxis(y);
  }
  // An echo check's overlays above the curves, drawn reduced the same way.
  std::array<QLineSeries*, 4> overlaysDrawn{};
  for (size_t i = 0; i < build.echo_overlays.size(); ++i) {
    auto* overlay = new QLineSeries(chart);
    auto* shown = new QLineSeries(chart);
    chart->addSeries(shown);
    QPen line(kOverlayColours[i]);
    line.setWidth(1);
    for (QLineSeries* series : {overlay, shown}) {
      series->setColor(kOverlayColours[i]);
      series->setPen(line);
    }
    shown->attachAxis(x);
    shown->attachAxis(y);
    build.echo_overlays[i] = overlay;
    overlaysDrawn[i] = shown;
  }
  // Scaling first: the reductions follow the axes it sets.
  std::vector<QLineSeries*> scaled(build.echo_series.begin(), build.echo_series.end());
  scaled.insert(scaled.end(), build.echo_overlays.begin(), build.echo_overlays.end());
  new AutoScale(chart, scaled, x, y);
  for (size_t i = 0; i < drawn.size(); ++i) DrawReducedCurve(build.echo_series[i], drawn[i]);
  for (size_t i = 0; i < overlaysDrawn.size(); ++i) DrawReducedCurve(build.echo_overlays[i], overlaysDrawn[i]);
  new RightAlignedTitle(chart, titleFont);

  build.echo_chart_view = view;
  build.echo_chart = chart;
}

}  // namespace tavro
