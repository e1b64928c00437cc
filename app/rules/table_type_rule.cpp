/*
 * Maps the "Table Type" choice to the stage's travel limit.
 */
#include "app/rules/table_type_rule.h"

#include <array>

#include "procedures/stage_settings.h"
#include "widgets/main_window_handles.h"
#include "widgets/window_controls.h"

namespace tavro {

float TravelLimitFor(int tableTypeIndex, float current) {
  constexpr std::array<float, 3> kLimits{6000.0f, 4000.0f, 2000.0f};
  // -1 (no selection) and any index past the three limits return `current`, so the stage setting
  // stays as it was.
  if (tableTypeIndex < 0 || tableTypeIndex >= static_cast<int>(kLimits.size())) return current;
  return kLimits[static_cast<size_t>(tableTypeIndex)];
}

void ApplyTableType() {
  stageSettings().travel_limit = TravelLimitFor(ChoiceIndex(15), stageSettings().travel_limit);
}

}  // namespace tavro
