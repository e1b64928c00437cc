#include "widgets/choice_edit.h"

#include <QPainter>
#include <QResizeEvent>
#include <algorithm>

namespace tavro {
namespace {

// What a frameless QLineEdit keeps free at each side of its text.
constexpr int kTextInset = 2;

}  // namespace

ChoiceEdit::ChoiceEdit(QComboBox* combo, int arrowWidth) : QLineEdit(combo), arrowWidth_(arrowWidth) {
  setFrame(false);
}

int ChoiceEdit::room() const {
  const QMargins margins = textMargins();
  return std::max(0, width() - margins.left() - margins.right() - 2 * kTextInset);
}

QString ChoiceEdit::shownText() const {
  return fontMetrics().elidedText(text(), Qt::ElideRight, room());
}

void ChoiceEdit::resizeEvent(QResizeEvent* event) {
  // The combo box lays its edit out as if its own arrow were all there is.
  const QWidget* combo = parentWidget();
  const int covered = combo != nullptr ? std::max(0, x() + width() - (combo->width() - arrowWidth_)) : 0;
  setTextMargins(0, 0, covered, 0);
  QLineEdit::resizeEvent(event);
}

void ChoiceEdit::paintEvent(QPaintEvent* event) {
  const QString shown = shownText();
  if (hasFocus() || shown == text()) {
    QLineEdit::paintEvent(event);
    return;
  }
  QPainter painter(this);
  painter.fillRect(rect(), palette().brush(QPalette::Base));
  painter.setPen(palette().color(QPalette::Text));
  const QMargins margins = textMargins();
  const QRect area = rect().adjusted(margins.left() + kTextInset, 0, -margins.right() - kTextInset, 0);
  painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, shown);
}

ChoiceEdit* InstallChoiceEdit(QComboBox* combo, int arrowWidth) {
  auto* edit = new ChoiceEdit(combo, arrowWidth);
  combo->setLineEdit(edit);
  // A picked item shows its start, not its end, while the box has the focus.
  QObject::connect(combo, &QComboBox::currentIndexChanged, edit, [edit] { edit->setCursorPosition(0); });
  return edit;
}

}  // namespace tavro
