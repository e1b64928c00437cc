/*
 * Draws a vertical gauge filled from the bottom in proportion to a progress value kept between 0
 * and 100, and tells assistive technology whenever that value changes.
 */
#include "widgets/bar_gauge.h"

#include <QAccessible>
#include <QPainter>
#include <algorithm>

namespace tavro {

BarGauge::BarGauge(QWidget* parent) : QWidget(parent) {}

void BarGauge::setProgress(int value) {
  const int clamped = std::clamp(value, 0, 100);
  // Clamping comes first, so a repeated or still-out-of-range value such as 150 after 120 causes
  // no repaint and no accessibility event.
  if (clamped == progress_) return;
  progress_ = clamped;
  update();
  QAccessibleValueChangeEvent event(this, progress_);
  QAccessible::updateAccessibility(&event);
}

void BarGauge::setColors(const QColor& foreground, const QColor& background) {
  foreground_ = foreground;
  background_ = background;
  update();
}

void BarGauge::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  const QRect inner = rect().adjusted(1, 1, -1, -1);
  painter.fillRect(rect(), QColor(150, 158, 166));
  painter.fillRect(inner, background_);
  // For example, an inner height of 50 at 30 percent fills 15 rows, from bottom-14 to bottom.
  const int filled = inner.height() * progress_ / 100;
  if (filled > 0) {
    painter.fillRect(QRect(inner.left(), inner.bottom() - filled + 1, inner.width(), filled),
                     foreground_);
  }
}

}  // namespace tavro
