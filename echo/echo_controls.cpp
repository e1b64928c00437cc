/*
 * Null-safe access to the echo page's command buttons by number: when a button or its caption is
 * absent, the setters do nothing and the getter returns an empty text.
 */
#include "echo/echo_controls.h"

#include "widgets/main_window_handles.h"

namespace tavro {
namespace {

ClickableLabel* CaptionOf(int button) {
  const vx_ellipse_button* b = MainWindow().command_buttons.at(static_cast<size_t>(button));
  return b != nullptr ? b->caption : nullptr;
}

}  // namespace

QString ButtonCaption(int button) {
  const ClickableLabel* caption = CaptionOf(button);
  return caption != nullptr ? caption->text() : QString();
}

void SetButtonCaption(int button, const QString& text) {
  if (ClickableLabel* caption = CaptionOf(button)) caption->setText(text);
}

// The range is inclusive of both `first` and `last`.
void EnableButtons(int first, int last, bool enabled) {
  for (int k = first; k <= last; ++k) {
    if (ClickableLabel* caption = CaptionOf(k)) caption->setEnabled(enabled);
  }
}

}  // namespace tavro
