#include "procedures/procedure_controls.h"

#include "connection/window_controls.h"
#include "widgets/conversion.h"
#include "widgets/main_window_handles.h"

namespace tavro {
namespace {

ClickableLabel* CaptionLabel(int button) {
  const vx_ellipse_button* handle = MainWindow().command_buttons.at(static_cast<size_t>(button));
  return handle != nullptr ? handle->caption : nullptr;
}

}  // namespace

QString ButtonCaption(int button) {
  const ClickableLabel* label = CaptionLabel(button);
  return label != nullptr ? label->text() : QString();
}

void SetButtonCaption(int button, const QString& caption) {
  if (ClickableLabel* label = CaptionLabel(button)) label->setText(caption);
}

void EnableButton(int button, bool enabled) {
  if (ClickableLabel* label = CaptionLabel(button)) label->setEnabled(enabled);
}

bool ButtonEnabled(int button) {
  const ClickableLabel* label = CaptionLabel(button);
  return label != nullptr && label->isEnabled();
}

int32_t FieldInt(int field) { return StrToInt(FieldText(field)); }
double FieldFloat(int field) { return StrToFloat(FieldText(field)); }

QString ChoiceText(int choice) {
  const QComboBox* box = ChoiceBox(choice);
  return box != nullptr ? box->currentText() : QString();
}

}  // namespace tavro
