#pragma once
// The three motion tables of the line and what "Table Type" selects.
namespace tavro {

enum class StageKind { k6m = 0, k4m = 1, k2m = 2 };

// Selection 1 is the 4 m table, 2 the 2 m table; any other value, no
// selection included, is the 6 m table.
constexpr StageKind StageKindFromSelection(int selection) {
  if (selection == 1) return StageKind::k4m;
  if (selection == 2) return StageKind::k2m;
  return StageKind::k6m;
}

}  // namespace tavro
