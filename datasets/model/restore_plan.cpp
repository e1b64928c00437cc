/*
 * Plans a restore as pure data, without touching the transmitter. First the whole dataset is
 * applied to a scratch copy of the image as read, as a check. Only the entries not left out are
 * applied to `after`. The image as read is then compared with the full application, so the
 * difference list also shows the left-out parameters, each with its note. The plan is refused when
 * the check or the comparison fails, or when a changed Modbus address or rate would be a raw
 * value. When any word of the write block changes, both commit flags are set and the changed
 * registers are listed.
 */
#include "datasets/model/restore_plan.h"

#include <QStringList>
#include <algorithm>

#include "link/register_map.h"

namespace tavro {

QString LeftOutNote(const DatasetParameter& parameter, const RestoreOptions& options) {
  // Tested first, so a unit-specific parameter that is also not writable carries the unit-specific
  // note.
  if (parameter.unitSpecific && !options.withUnitData) return QString::fromLatin1(kUnitSpecificNote);
  // With nullopt every parameter is writable; an empty vector makes none writable.
  if (options.writable && std::find(options.writable->begin(), options.writable->end(), parameter.reg) ==
                              options.writable->end()) {
    return options.notWritableNote;
  }
  return {};
}

size_t WrittenDifferences(const RestorePlan& plan) {
  return static_cast<size_t>(std::count_if(plan.differences.begin(), plan.differences.end(),
                                           [](const DatasetDifference& d) { return d.note.isEmpty(); }));
}

std::optional<RestorePlan> PlanRestore(const RegisterImage& device, const Dataset& dataset, QString* error,
                                       const RestoreOptions& options) {
  RestorePlan plan;
  plan.before = device;
  plan.after = device;
  // The whole file is checked first: a bad entry refuses it even where it
  // would be left out.
  RegisterImage whole = device;
  if (const std::optional<QString> bad = ApplyDataset(dataset, whole)) {
    if (error != nullptr) *error = *bad;
    return std::nullopt;
  }
  Dataset written = dataset;
  std::erase_if(written.entries, [&options](const DatasetEntry& entry) {
    // The parameter lookup is dereferenced without a null test, so each entry must name a
    // parameter's register.
    return !LeftOutNote(*DatasetParameterAt(entry.reg), options).isEmpty();
  });
  // The result is not tested: the whole dataset already applied above, so a subset of it applies
  // as well.
  ApplyDataset(written, plan.after);
  // The comparison is against `whole`, not `after`, so the left-out parameters are listed too and
  // receive their notes below.
  DatasetComparison comparison = CompareDatasets(DatasetFromImage(device), DatasetFromImage(whole));
  if (comparison.failedSide) {
    if (error != nullptr) *error = comparison.error;
    return std::nullopt;
  }
  // A raw address or rate goes back only to the unit that holds it: written
  // to another, the line would lose the unit.
  for (const uint16_t r : {reg::modbusId, reg::modbusBaud}) {
    const DatasetParameter& parameter = *DatasetParameterAt(r);
    const QString flag = RawValueFlag(plan.after, parameter);
    // Refused only when the raw value differs from what the unit holds now; a unit that already
    // holds an odd address keeps it and stays reachable.
    if (!flag.isEmpty() && WordsOf(plan.after, parameter) != WordsOf(device, parameter)) {
      if (error != nullptr) {
        *error = EntryLabel(r, QString::fromUtf8(parameter.name)) +
                 QStringLiteral(": %1 (%2) would leave the unit unreachable")
                     .arg(ShowValue(plan.after, parameter), flag);
      }
      return std::nullopt;
    }
  }
  plan.differences = std::move(comparison.differences);
  for (DatasetDifference& difference : plan.differences) {
    difference.note = LeftOutNote(*DatasetParameterAt(difference.reg), options);
  }
  const auto changed = [&plan] {
    std::vector<uint16_t> registers;
    for (uint16_t r = reg::kParameterBlockFirst; r < reg::kParameterBlockFirst + reg::kParameterBlockCount; ++r) {
      if (plan.before.Word(r) != plan.after.Word(r)) registers.push_back(r);
    }
    return registers;
  };
  // With no word changed, the plan returns with empty changedRegisters and the commit flags
  // untouched.
  if (changed().empty()) return plan;
  plan.commSettingsChanged =
      plan.after.modbusId != plan.before.modbusId || plan.after.modbusBaud != plan.before.modbusBaud;
  // The flags are set before the second scan, so they count as changed only when they were not 1
  // already.
  plan.after.commitFlag0 = 1;
  plan.after.commitFlag1 = 1;
  plan.changedRegisters = changed();
  return plan;
}

QString RegisterRanges(const std::vector<uint16_t>& registers) {
  QStringList ranges;
  // Joins runs of consecutive registers and expects ascending input. For example, {4233, 4234,
  // 4247} gives "4233-4234, 4247", and an empty list gives an empty text.
  for (size_t i = 0; i < registers.size();) {
    size_t j = i;
    while (j + 1 < registers.size() && registers[j + 1] == registers[j] + 1) ++j;
    ranges << (i == j ? QString::number(registers[i])
                      : QStringLiteral("%1-%2").arg(registers[i]).arg(registers[j]));
    i = j + 1;
  }
  return ranges.join(QStringLiteral(", "));
}

}  // namespace tavro
