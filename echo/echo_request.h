#pragma once
// One chunk of echo samples over the echo line.
#include <cstdint>

namespace tavro {

// Drops what waits in the input, asks the transmitter at `address` for `n`
// samples from `firstIndex`, waits 500 ms, reads the reply once. A good reply goes into curve
// `curve`'s samples, its shift reference and the markers; a bad one changes
// none of them. Either way the fields "Max", "1st", "2nd", "End" show the
// markers held. True for a good reply.
bool RequestEchoChunk(uint8_t address, int firstIndex, int curve, int n);

// The begin and end commands, which have no reply.
void SendEchoBegin(uint8_t address);
void SendEchoEnd(uint8_t address);

}  // namespace tavro
