#include "datasets/model/restore_plan.h"

#include <QStringList>

#include "link/register_map.h"

namespace tavro {

std::optional<RestorePlan> PlanRestore(const RegisterImage& device, const Dataset& dataset, QString* error) {
  RestorePlan plan;
  plan.before = device;
  plan.after = device;
  if (const std::optional<QString> bad = ApplyDataset(dataset, plan.after)) {
    if (error != nullptr) *error = *bad;
    return std::nullopt;
  }
  Dataset held = DatasetFromImage(device);
  plan.differences = CompareDatasets(held, DatasetFromImage(plan.after));
  const auto changed = [&plan] {
    std::vector<uint16_t> registers;
    for (uint16_t r = reg::kParameterBlockFirst; r < reg::kParameterBlockFirst + reg::kParameterBlockCount; ++r) {
      if (plan.before.Word(r) != plan.after.Word(r)) registers.push_back(r);
    }
    return registers;
  };
  if (changed().empty()) return plan;
  plan.commSettingsChanged =
      plan.after.modbusId != plan.before.modbusId || plan.after.modbusBaud != plan.before.modbusBaud;
  plan.after.commitFlag0 = 1;
  plan.after.commitFlag1 = 1;
  plan.changedRegisters = changed();
  return plan;
}

QString RegisterRanges(const std::vector<uint16_t>& registers) {
  QStringList ranges;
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
