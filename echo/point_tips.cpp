#include "echo/point_tips.h"

#include <QCursor>
#include <QLineSeries>
#include <QToolTip>

#include "echo/echo_points.h"
#include "echo/echo_state.h"

namespace tavro {

void ShowEchoPointTips(QLineSeries* series, int curve) {
  QObject::connect(series, &QXYSeries::hovered, series, [series, curve](const QPointF& at, bool over) {
    if (!over) {
      QToolTip::hideText();
      return;
    }
    const int64_t offset = echoState().labelOffset.at(static_cast<size_t>(curve));
    QToolTip::showText(QCursor::pos(), PointTip(series->points(), offset, at.x()));
  });
}

}  // namespace tavro
