#include "widgets/clickable_label.h"

#include <QMouseEvent>
#include <QPointer>

#include "widgets/input_rounds.h"

namespace tavro {

ClickableLabel::ClickableLabel(QWidget* parent) : QLabel(parent) {}

void ClickableLabel::click() { clickAsSeen(text()); }

void ClickableLabel::clickAsSeen(const QString& seen) {
  if (!isEnabled()) return;
  clickedCaption_ = seen;
  QPointer<ClickableLabel> self(this);
  emit pressed();
  if (!self) return;
  emit released();
  if (!self) return;
  emit clicked();
}

void ClickableLabel::setCaption(const QString& caption) {
  if (caption == text()) return;
  // Two changes before either showed: the operator still sees the first
  // caption.
  if (!captionChanged_ || !MadeBeforeChangeShowed(captionChangedIn_)) captionBefore_ = text();
  captionChanged_ = true;
  captionChangedIn_ = InputRound();
  setText(caption);
}

QString ClickableLabel::captionSeen() const {
  return captionChanged_ && MadeBeforeChangeShowed(captionChangedIn_) ? captionBefore_ : text();
}

void ClickableLabel::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QLabel::mousePressEvent(event);
    return;
  }
  event->accept();
  clickedCaption_ = captionSeen();
  emit pressed();
}

void ClickableLabel::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QLabel::mouseReleaseEvent(event);
    return;
  }
  event->accept();
  // A click handler may rebuild the window and delete this label.
  QPointer<ClickableLabel> self(this);
  const bool inside = rect().contains(event->position().toPoint());
  emit released();
  if (self && inside) emit clicked();
}

}  // namespace tavro
