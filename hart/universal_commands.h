#pragma once
// The universal commands 1-3, 6-8, 12-20 and 22 the tool can issue through
// Transact. Their parsers print to the process's standard output, which the
// windowed tool does not show.
#include <cstddef>
#include <cstdint>

namespace tavro {

class HartMaster;

using HartBuild = void (*)(HartMaster& master);
using HartParse = uint8_t (*)(HartMaster& master, size_t data, size_t delimiter, bool print);

struct UniversalCommand {
  uint8_t number;
  HartBuild build;
  HartParse parse;
};

// Every universal command the tool knows, by number.
extern const UniversalCommand kUniversalCommandList[16];

}  // namespace tavro
