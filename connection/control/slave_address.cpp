/*
 * Turns slave-address text into a Modbus address byte: the plain form keeps the low 8 bits of the
 * id field, and the checked form refuses anything outside 1 to 247.
 */
#include "connection/control/slave_address.h"

#include "widgets/conversion.h"
#include "widgets/main_window_handles.h"

namespace tavro {

uint8_t SlaveAddress() {
  const QLineEdit* id = mainWindow().id_field;
  const int32_t value = StrToInt(id != nullptr ? id->text() : QString());
  // Masking wraps larger numbers: 300 (0x12C) becomes 44, and -1 becomes 255.
  return static_cast<uint8_t>(value & 0xFF);
}

uint8_t CheckedSlaveAddress(const QString& text) {
  const int32_t value = StrToInt(text);
  if (value < 1 || value > 247) {
    throw EConvertError("'" + text.toStdString() + "' is not a valid Modbus ID (1-247)");
  }
  return static_cast<uint8_t>(value);
}

}  // namespace tavro
