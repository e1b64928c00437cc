#pragma once
// What differs between two datasets (device and file, or two files): the
// parameters both hold whose registers differ, both values side by side.
#include <QString>
#include <cstdint>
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

// Both datasets must have loaded (their entries are values of their
// parameters). A value that shows the same on both sides but differs in its
// registers shows its registers too.
std::vector<DatasetDifference> CompareDatasets(const Dataset& left, const Dataset& right);

// A table for a terminal or a log: register, name, the two values under
// the two titles, and a difference's note after them; "no differences" when
// there are none.
QString DifferencesText(const std::vector<DatasetDifference>& differences, const QString& leftTitle,
                        const QString& rightTitle);

}  // namespace tavro
