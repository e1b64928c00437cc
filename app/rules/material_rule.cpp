/*
 * Refills choices 10 and 11 with the solids or liquids item lists, according to choice 9, and
 * selects the index the live readings keep for that kind.
 */
#include "app/rules/material_rule.h"

#include "app/tables/choice_texts.h"
#include "link/enum_lists.h"
#include "link/live_readings.h"
#include "widgets/main_window_handles.h"
#include "widgets/window_controls.h"

namespace tavro {
namespace {

void Refill(QComboBox* combo, const QStringList& items, int index) {
  if (combo == nullptr) return;
  combo->clear();
  combo->addItems(items);
  // An index the new list does not reach, such as 5 in a list of 3, leaves no selection (-1).
  combo->setCurrentIndex(index < combo->count() ? index : -1);
}

}  // namespace

void ApplyMaterial() {
  const bool solids = ChoiceIndex(9) == enums::kMaterialSolids;
  const LiveReadings& readings = liveReadings();
  Refill(ChoiceBox(10), ApplicationItems(solids),
         solids ? readings.applicationSolid : readings.applicationLiquid);
  Refill(ChoiceBox(11), DielectricItems(solids),
         solids ? readings.dielectricSolid : readings.dielectricLiquid);
}

}  // namespace tavro
