#pragma once
// The command tables: for each supported command number a builder that
// appends the byte count and the request data at `frameLength`, and a parser
// that checks the reply, stores what it carries and prints when asked.
#include <array>
#include <cstddef>
#include <cstdint>

namespace tavro {

class HartMaster;

// `data`: position in the frame of the reply's first data byte (after the
// two status bytes); `delimiter`: position of the reply's delimiter. The
// reply's received length is the master's `frameLength`.
struct HartCommandEntry {
  void (*build)(HartMaster& master) = nullptr;
  uint8_t (*parse)(HartMaster& master, size_t data, size_t delimiter, bool print) = nullptr;
};

// Slots 0-31 by command number; empty slots hold no command.
extern const std::array<HartCommandEntry, 32> universalCommands;
// Slot = command number - 128: 128 read words, 129 write words.
extern const std::array<HartCommandEntry, 2> deviceCommands;

// The entry of a command number, or null when no command fills its slot.
const HartCommandEntry* FindHartCommand(uint8_t command);

}  // namespace tavro
