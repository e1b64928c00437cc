/*
 * Locking makes the first 53 field edits read-only and disables the first 14 choice boxes;
 * unlocking reverses both. Any control the window has not created is skipped.
 */
#include "connection/control/field_locking.h"

#include "widgets/window_controls.h"

namespace tavro {
namespace {

void SetLocked(bool locked) {
  for (int k = 0; k < kLockedFieldCount; ++k) {
    // Fields stay enabled but read-only, while choices are disabled outright.
    if (QLineEdit* edit = FieldEdit(k)) edit->setReadOnly(locked);
  }
  for (int k = 0; k < kLockedChoiceCount; ++k) {
    if (QComboBox* box = ChoiceBox(k)) box->setEnabled(!locked);
  }
}

}  // namespace

void LockParameterFields() { SetLocked(true); }
void UnlockParameterFields() { SetLocked(false); }

}  // namespace tavro
