/*
 * Each call looks the caption label up afresh in the running window's strip table, then reads,
 * sets or enables it; a missing label is skipped, and reading one yields an empty string.
 */
#include "connection/control/strip_buttons.h"

namespace tavro {
namespace {

ClickableLabel* Caption(StripButton button) { return mainWindow().strip_buttons.at(button); }

}  // namespace

QString StripCaption(StripButton button) {
  const ClickableLabel* caption = Caption(button);
  return caption != nullptr ? caption->text() : QString();
}

void SetStripCaption(StripButton button, const QString& text) {
  if (ClickableLabel* caption = Caption(button)) caption->setText(text);
}

void EnableStripButton(StripButton button, bool enabled) {
  if (ClickableLabel* caption = Caption(button)) caption->setEnabled(enabled);
}

}  // namespace tavro
