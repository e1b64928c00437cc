#pragma once
// Null-safe access to the procedure buttons of the running window: a run
// pumps events in its waits, and the window may be rebuilt or gone when it
// looks again. Without a window a caption reads empty and nothing changes.
#include <QString>
#include <cstdint>

namespace tavro {

QString ButtonCaption(int button);
void SetButtonCaption(int button, const QString& caption);
void EnableButton(int button, bool enabled);
bool ButtonEnabled(int button);

// Whole-number and floating-point values of fields; text that does not
// convert raises the conversion error, as the operator's typing would.
int32_t FieldInt(int field);
double FieldFloat(int field);
// The selected item's text of a choice, empty for none.
QString ChoiceText(int choice);

}  // namespace tavro
