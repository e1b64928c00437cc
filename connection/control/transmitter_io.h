#pragma once
// Single requests to the transmitter on its Modbus link, at the address of
// `id_field` (read at every request). Each tells whether it succeeded.
#include <cstdint>

namespace tavro {

bool ReadWord(uint16_t reg, uint16_t& value);
bool ReadFloat(uint16_t reg, float& value);  // low half in the first register
bool WriteWord(uint16_t reg, uint16_t value);
bool WriteFloat(uint16_t reg, float value);
// Reads 20 registers from `first` into `words`.
bool ReadTable(uint16_t first, uint16_t* words);

}  // namespace tavro
