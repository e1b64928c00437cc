/*
 * Builds a labelled skin edit field: a field label, a three-slice frame, a frameless right-aligned
 * QLineEdit fitted to the frame's inner span, and a unit label after the frame, all children of
 * parent.
 */
#include "widgets/vx_edit.h"

#include "widgets/accessible_controls.h"
#include "widgets/field_label.h"
#include "widgets/fonts.h"
#include "widgets/three_slice.h"

namespace tavro {

vx_edit::vx_edit(QWidget* parent, int top, int left, int middleWidth, int gap,
                 const QString& labelText, const QString& initialText, const QString& unitText) {
  label = NewFieldLabel(parent, labelText, top, left);
  frame_pictures = BuildEditFrame(parent, top - 1, left + gap, middleWidth);
  const InnerSpan span = InnerSpanOf(frame_pictures);

  edit = new QLineEdit(initialText, parent);
  edit->setFrame(false);
  edit->setFont(SizedFont(parent->font(), 10));
  QPalette editPalette = edit->palette();
  editPalette.setColor(QPalette::Text, Qt::black);
  editPalette.setColor(QPalette::Base, Qt::white);
  edit->setPalette(editPalette);
  edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  edit->setTextMargins(0, 0, 0, 0);
  // The edit sits 2 px below top and is 16 px high, inside the frame that starts 1 px above top.
  edit->setGeometry(span.left, top + 2, span.width, 16);
  // Cursor at 0 keeps the start of a long initial text in view.
  edit->setCursorPosition(0);

  unit_label = new QLabel(unitText, parent);
  unit_label->setFont(SizedFont(parent->font(), 8));
  unit_label->adjustSize();
  // The unit label starts at the right edge of frame_pictures[1], 8 px below top.
  unit_label->move(frame_pictures[1]->x() + frame_pictures[1]->width(), top + 8);
  NameByLabel(edit, label, labelText, unitText);
  MarkFocus(edit);
}

}  // namespace tavro
