/*
 * Puts a tooltip on a line series' hover. PointTip forms the text from the series' current points,
 * the hovered x and a label offset read at each hover.
 */
#include "echo/point_tips.h"

#include <QCursor>
#include <QLineSeries>
#include <QToolTip>

#include "echo/echo_points.h"
#include "echo/echo_state.h"

namespace tavro {

void ShowEchoPointTips(QLineSeries* series, int curve) {
  // The offset is looked up at each hover, so later changes are shown.
  ShowEchoPointTips(series, [curve] { return echoState().labelOffset.at(static_cast<size_t>(curve)); });
}

void ShowEchoPointTips(QLineSeries* series, std::function<int64_t()> labelOffset) {
  // With series as the context, the connection ends when the series is destroyed.
  QObject::connect(series, &QXYSeries::hovered, series,
                   [series, labelOffset = std::move(labelOffset)](const QPointF& at, bool over) {
                     if (!over) {
                       QToolTip::hideText();
                       return;
                     }
                     QToolTip::showText(QCursor::pos(), PointTip(series->points(), labelOffset(), at.x()));
                   });
}

}  // namespace tavro
