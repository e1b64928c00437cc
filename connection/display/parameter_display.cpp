// The parameter half of the display refresh: every numeric parameter field
// in its format, then the selectors by their registers.
#include <QStringList>
#include <span>
#include <string_view>

#include "connection/codecs/display_formats.h"
#include "connection/display/display_refresh.h"
#include "connection/parameters/parameter_choices.h"
#include "connection/parameters/parameter_fields.h"
#include "widgets/window_controls.h"
#include "link/enum_lists.h"

namespace tavro {
namespace {

// Converts the enum lists' UTF-8 views into Qt strings, passing each view's length, so the items
// need not be zero-terminated.
QStringList Items(std::span<const std::string_view> items) {
  QStringList list;
  for (std::string_view item : items) {
    list << QString::fromUtf8(item.data(), static_cast<qsizetype>(item.size()));
  }
  return list;
}

// clear() and addItems() replace the whole list, so the selection from the register must be set
// after them; a missing selector is skipped.
void Refill(int choice, std::span<const std::string_view> items, uint16_t selected) {
  QComboBox* box = ChoiceBox(choice);
  if (box == nullptr) return;
  box->clear();
  box->addItems(Items(items));
  box->setCurrentIndex(selected);
}

// "Application" and "Dielectric Const." offer the lists of the material that
// "Material" shows now.
void RefillByMaterial(const LiveReadings& r) {
  // Reads the Material selector that ShowParameterHalf has just set from the register, so the
  // lists follow the transmitter's material; for any other material both lists are left as they
  // were.
  switch (ChoiceIndex(kMaterialChoice)) {
    case enums::kMaterialSolids:
      Refill(kApplicationChoice, enums::kApplicationSolid, r.applicationSolid);
      Refill(kDielectricChoice, enums::kDielectricSolid, r.dielectricSolid);
      break;
    case enums::kMaterialLiquids:
      Refill(kApplicationChoice, enums::kApplicationLiquid, r.applicationLiquid);
      Refill(kDielectricChoice, enums::kDielectricLiquid, r.dielectricLiquid);
      break;
    default:
      break;
  }
}

}  // namespace

// Numeric fields are filled first, in table order, then the selectors. Material must be set before
// RefillByMaterial, which picks the application and dielectric lists from it.
void ShowParameterHalf(const LiveReadings& r) {
  for (const ParameterField& parameter : kParameterFields) {
    SetFieldText(parameter.field, ShowParameter(r, parameter));
  }
  // A baud code with no listed index leaves the baud selector as it was.
  if (const std::optional<int> baud = BaudRateIndex(r.modbusBaud)) {
    SetChoiceIndex(kModbusBaudrateChoice, *baud);
  }
  SetChoiceIndex(kDisplayContextChoice[0], r.displayContext[0]);
  SetChoiceIndex(kDisplayContextChoice[1], r.displayContext[1]);
  SetChoiceIndex(kCurrentModeChoice[0], r.currentMode[0]);
  SetChoiceIndex(kCurrentModeChoice[1], r.currentMode[1]);
  SetChoiceIndex(kProbeTypeChoice, r.probeType);
  SetChoiceIndex(kUnitChoice, r.unit);
  SetChoiceIndex(kLanguageChoice, r.language);
  // The filter level goes through FilterLevelIndex rather than being used as an index directly,
  // unlike the other selectors.
  SetChoiceIndex(kFilterLevelChoice, FilterLevelIndex(r.filterLevel));
  SetChoiceIndex(kMaterialChoice, r.material);
  RefillByMaterial(r);
  SetChoiceIndex(kFunctionSelectChoice, r.functionSelect);
  SetChoiceIndex(kHartCommunicationChoice, r.hartCommunication);
  SetChoiceIndex(kBackgroundAutoSaveChoice, r.backgroundAutoSave);
}

}  // namespace tavro
