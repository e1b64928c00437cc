#pragma once
// The checks a Modbus RTU reply passes before the master takes anything from
// it. Pure: the reply's bytes as the read left them, and what was asked.
#include <cstdint>

namespace tavro {

// The reply's data length (its size minus 5) when the `received` bytes at
// `reply` are a sound answer to `function` from `slave`, 0 when not: fewer
// than 5 bytes, a CRC mismatch, another slave address or function code
// (exception replies included). For a read (03), `registers` is the count
// asked for, and a byte count or size other than twice it fails too.
uint16_t CheckModbusReply(const uint8_t* reply, uint32_t received, uint8_t slave, uint8_t function,
                          uint16_t registers = 0);

}  // namespace tavro
