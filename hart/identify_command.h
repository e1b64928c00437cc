#pragma once
// Command 0, read unique identifier: the identity every later request's
// long address and preamble count come from. Prints to the log box.
#include <cstddef>
#include <cstdint>

namespace tavro {

class HartMaster;

void BuildIdentify(HartMaster& master);
uint8_t ParseIdentify(HartMaster& master, size_t data, size_t delimiter, bool print);

}  // namespace tavro
