/*
 * Gives the operations index-based access to the main window's parameter fields, choice boxes and
 * command buttons. Each call looks the control up afresh through mainWindow(). When a slot holds
 * no widget, reads return a neutral value (null, empty text, -1, 0 or false) and writes do
 * nothing.
 */
#include "widgets/window_controls.h"

#include "widgets/main_window_handles.h"

namespace tavro {

QLineEdit* FieldEdit(int field) {
  const vx_edit* edit = mainWindow().param_fields.at(static_cast<size_t>(field));
  // A slot may hold a null wrapper; the caller then gets null instead of the wrapper's inner edit.
  return edit != nullptr ? edit->edit : nullptr;
}

QComboBox* ChoiceBox(int choice) {
  const vx_combobox* box = mainWindow().param_choices.at(static_cast<size_t>(choice));
  return box != nullptr ? box->combo : nullptr;
}

QString FieldText(int field) {
  const QLineEdit* edit = FieldEdit(field);
  return edit != nullptr ? edit->text() : QString();
}

void SetFieldText(int field, const QString& text) {
  if (QLineEdit* edit = FieldEdit(field)) edit->setText(text);
}

int ChoiceIndex(int choice) {
  const QComboBox* box = ChoiceBox(choice);
  // -1 matches QComboBox's own value for no selection, so callers can't tell a missing box from an
  // empty one.
  return box != nullptr ? box->currentIndex() : -1;
}

void SetChoiceIndex(int choice, int index) {
  if (QComboBox* box = ChoiceBox(choice)) box->setCurrentIndex(index);
}

int ChoiceCount(int choice) {
  const QComboBox* box = ChoiceBox(choice);
  return box != nullptr ? box->count() : 0;
}

QString ComboText(const QComboBox* box) { return box != nullptr ? box->currentText() : QString(); }

QString ChoiceText(int choice) { return ComboText(ChoiceBox(choice)); }

namespace {

// Buttons are handled only through their caption label, whose text and enabled state stand for the
// button's.
ClickableLabel* ButtonLabel(int button) {
  const vx_ellipse_button* b = mainWindow().command_buttons.at(static_cast<size_t>(button));
  return b != nullptr ? b->caption : nullptr;
}

}  // namespace

QString ButtonCaption(int button) {
  const ClickableLabel* caption = ButtonLabel(button);
  return caption != nullptr ? caption->text() : QString();
}

void SetButtonCaption(int button, const QString& caption) {
  if (ClickableLabel* label = ButtonLabel(button)) label->setText(caption);
}

void EnableButton(int button, bool enabled) {
  if (ClickableLabel* label = ButtonLabel(button)) label->setEnabled(enabled);
}

bool ButtonEnabled(int button) {
  const ClickableLabel* label = ButtonLabel(button);
  return label != nullptr && label->isEnabled();
}

void EnableButtons(int first, int last, bool enabled) {
  // Inclusive: EnableButtons(2, 4, false) disables buttons 2, 3 and 4; first greater than last
  // changes nothing.
  for (int k = first; k <= last; ++k) EnableButton(k, enabled);
}

}  // namespace tavro
