#pragma once
// The one way the operations reach the running window's numbered controls:
// null-safe, since the window may have been rebuilt (or its build may have
// stopped half-way, or it may be gone) while events were pumped, so nothing
// keeps a widget pointer, and a control that is missing is skipped.
#include <QComboBox>
#include <QLineEdit>
#include <QString>

namespace tavro {

QLineEdit* FieldEdit(int field);  // null without a window
QComboBox* ChoiceBox(int choice);  // null without a window

QString FieldText(int field);  // empty without a window
void SetFieldText(int field, const QString& text);
// The selected item's index, -1 for none or without a window.
int ChoiceIndex(int choice);
void SetChoiceIndex(int choice, int index);
int ChoiceCount(int choice);  // 0 without a window
// The selected item's text, empty for none or without a window.
QString ChoiceText(int choice);
// The text of one of the strip's boxes (port, baud rate), empty for none.
QString ComboText(const QComboBox* box);

// Command buttons: the caption reads empty without a window.
QString ButtonCaption(int button);
void SetButtonCaption(int button, const QString& caption);
void EnableButton(int button, bool enabled);
bool ButtonEnabled(int button);  // false without a window
void EnableButtons(int first, int last, bool enabled);

}  // namespace tavro
