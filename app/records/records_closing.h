#pragma once
// What the program shows while it ends and the records' writer still
// commits queued runs: nothing for a moment, then a small window with the
// steps left, so a slow disk is not taken for a hung program.
#include <cstddef>
#include <functional>

namespace tavro {

// The progress callback for CloseRecords(); it owns its window.
std::function<void(size_t left)> RecordsClosingProgress();

}  // namespace tavro
