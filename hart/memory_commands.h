#pragma once
// The transmitter's own commands on its register memory: 128 reads words,
// 129 writes them. Requests carry numbers most significant byte first,
// replies least significant first. Both print to the log box.
#include <cstddef>
#include <cstdint>

namespace tavro {

class HartMaster;

void BuildReadWords(HartMaster& master);
uint8_t ParseReadWords(HartMaster& master, size_t data, size_t delimiter, bool print);
void BuildWriteWords(HartMaster& master);
uint8_t ParseWriteWords(HartMaster& master, size_t data, size_t delimiter, bool print);

}  // namespace tavro
