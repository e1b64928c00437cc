#pragma once
// The transmitter's slave address: the text of `id_field` as a decimal
// number, low 8 bits. Text that does not convert raises the conversion
// error. Read at every request, as the operator may change it.
#include <QString>
#include <cstdint>

namespace tavro {

uint8_t SlaveAddress();

// A slave address the operator gives, before it is used or written: a whole
// number from 1 to 247 (0 is the broadcast that nobody answers; 248-255 are
// reserved; the register and the request keep only the low bits of larger
// numbers). Other text raises the conversion error, for example
// "'256' is not a valid Modbus ID (1-247)".
uint8_t CheckedSlaveAddress(const QString& text);

}  // namespace tavro
