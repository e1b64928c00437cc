/*
 * Builds the command tables once, when the program starts, and looks a number up in them. Slots
 * 0-31 come from identify and the universal command list; the two device slots come from the
 * memory word commands.
 */
#include "hart/hart_commands.h"

#include "hart/identify_command.h"
#include "hart/memory_commands.h"
#include "hart/universal_commands.h"

namespace tavro {
namespace {

std::array<HartCommandEntry, 32> UniversalTable() {
  std::array<HartCommandEntry, 32> table{};
  table[0] = {BuildIdentify, ParseIdentify};
  for (const UniversalCommand& command : kUniversalCommandList) {
    // Each listed number must be below 32, and a list entry numbered 0 replaces identify.
    table[command.number] = {command.build, command.parse};
  }
  return table;
}

}  // namespace

const std::array<HartCommandEntry, 32> universalCommands = UniversalTable();
const std::array<HartCommandEntry, 2> deviceCommands = {
    HartCommandEntry{BuildReadWords, ParseReadWords},
    HartCommandEntry{BuildWriteWords, ParseWriteWords}};

const HartCommandEntry* FindHartCommand(uint8_t command) {
  const HartCommandEntry* entry = nullptr;
  if (command < universalCommands.size()) {
    entry = &universalCommands[command];
  } else if (command >= 128 && command - 128u < deviceCommands.size()) {
    entry = &deviceCommands[command - 128u];
  }
  // A slot that exists but was never filled has a null builder and counts as no command.
  return entry != nullptr && entry->build != nullptr ? entry : nullptr;
}

}  // namespace tavro
