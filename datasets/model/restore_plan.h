#pragma once
// What a restore would write: the transmitter's write block as read, with
// the dataset's parameters put in and the commit flags set, as "Sync" sends
// it. Pure.
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "datasets/model/dataset.h"
#include "datasets/model/dataset_diff.h"

namespace tavro {

struct RestorePlan {
  RegisterImage before{};
  RegisterImage after{};
  // The dataset's parameters the transmitter holds otherwise.
  std::vector<DatasetDifference> differences;
  // Registers of the write block whose words change (the commit flags too,
  // when they were not 1 already); empty when nothing is to be written.
  std::vector<uint16_t> changedRegisters;
  bool commSettingsChanged = false;  // "Modbus ID" or "Modbus Baudrate"
};

// nullopt with the reason in `error` when the dataset is no value of its
// parameters. Without differences nothing is to be written.
std::optional<RestorePlan> PlanRestore(const RegisterImage& device, const Dataset& dataset, QString* error);

// "4233-4234, 4247": registers as ranges.
QString RegisterRanges(const std::vector<uint16_t>& registers);

}  // namespace tavro
