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
#include "datasets/model/dataset_parameters.h"

namespace tavro {

inline constexpr char kUnitSpecificNote[] = "unit-specific, not written";

struct RestoreOptions {
  // The unit's own calibration and identity (DatasetParameter::unitSpecific)
  // are written only when asked: a file of another unit would overwrite
  // this one's calibration and serial.
  bool withUnitData = false;
  // The first registers of the parameters the line can write, and the note
  // for the others; nullopt: all of them.
  std::optional<std::vector<uint16_t>> writable = {};
  QString notWritableNote = {};
};

struct RestorePlan {
  RegisterImage before{};
  RegisterImage after{};
  // The dataset's parameters the transmitter holds otherwise; those left as
  // the transmitter holds them carry the reason in their note.
  std::vector<DatasetDifference> differences;
  // Registers of the write block whose words change (the commit flags too,
  // when they were not 1 already); empty when nothing is to be written.
  std::vector<uint16_t> changedRegisters;
  bool commSettingsChanged = false;  // "Modbus ID" or "Modbus Baudrate"
};

// nullopt with the reason in `error` when the dataset is no value of its
// parameters (every entry is checked, written or not). Without differences
// to write nothing is to be written.
std::optional<RestorePlan> PlanRestore(const RegisterImage& device, const Dataset& dataset, QString* error,
                                       const RestoreOptions& options = {});

// Why the parameter would be left out of a restore with `options`; empty
// when it is written.
QString LeftOutNote(const DatasetParameter& parameter, const RestoreOptions& options);

// The differences a restore writes (those without a note).
size_t WrittenDifferences(const RestorePlan& plan);

// "4233-4234, 4247": registers as ranges.
QString RegisterRanges(const std::vector<uint16_t>& registers);

}  // namespace tavro
