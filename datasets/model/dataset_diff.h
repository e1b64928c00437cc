#pragma once
// What differs between two datasets (device and file, or two files): the
// parameters whose registers differ, both values side by side, and the
// parameters one side does not hold.
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "datasets/model/dataset.h"

namespace tavro {

struct DatasetDifference {
  uint16_t reg;
  QString name;
  QString left, right;  // as the window shows them
  // Why a restore leaves it as the transmitter holds it ("unit-specific, not
  // written"); empty for a plain comparison and for what is written.
  QString note = {};
  bool operator==(const DatasetDifference&) const = default;
};

// A parameter only one side holds: its value there, "(missing)" on the
// other side, and this note.
inline constexpr char kMissingNote[] = "missing in the file";
inline constexpr char kMissingValue[] = "(missing)";

struct DatasetComparison {
  std::vector<DatasetDifference> differences;
  // The side (0 left, 1 right) whose entry is no value of its parameter,
  // and that entry's message: nothing is compared then.
  std::optional<size_t> failedSide;
  QString error;
};

// A value that shows the same on both sides but differs in its registers
// shows its registers too; a raw value shows its flag.
DatasetComparison CompareDatasets(const Dataset& left, const Dataset& right);

// A table for a terminal or a log: register, name, the two values under
// the two titles, and a difference's note after them; "no differences" when
// there are none.
QString DifferencesText(const std::vector<DatasetDifference>& differences, const QString& leftTitle,
                        const QString& rightTitle);

}  // namespace tavro
