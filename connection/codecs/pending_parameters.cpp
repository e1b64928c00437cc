/*
 * BuildPendingParameters starts from a copy of the readings and lays the page over it in a fixed
 * order. Changed field texts come first, in kConversionOrder, then the selected choices. The
 * trigger level is then recomputed if the material or a dielectric class moved, and a byte-wise
 * comparison of the write block decides whether the commit flags are set. The automatic trigger
 * level is written after both stores, so it replaces whatever the trigger level field held.
 */
#include "connection/codecs/pending_parameters.h"

#include <cstring>

#include "connection/parameters/parameter_choices.h"
#include "connection/parameters/parameter_fields.h"
#include "connection/control/slave_address.h"
#include "link/enum_lists.h"
#include "link/register_map.h"

namespace tavro {
namespace {

// Byte offset of the write block inside the image, at two bytes per register counted from
// kMirrorFirst; kBlockBytes is its length.
constexpr size_t kBlockOffset = (reg::kParameterBlockFirst - reg::kMirrorFirst) * 2u;
constexpr size_t kBlockBytes = reg::kParameterBlockCount * 2u;

void StoreFields(PendingParameters& image, const LiveReadings& readings,
                 const ParameterPage& page) {
  // A text that does not convert raises inside StoreParameter, so fields later in kConversionOrder
  // are not reached.
  for (int field : kConversionOrder) {
    const ParameterField& parameter = ParameterFieldOf(field);
    const QString& text = page.fields[static_cast<size_t>(field)];
    // Comparing against the text the display would show for the reading keeps an untouched field's
    // exact register value.
    if (text == ShowParameter(readings, parameter)) continue;
    StoreParameter(image, parameter, text);
    // An address outside 1-247 would make the unit unreachable over Modbus.
    if (parameter.reg == reg::modbusId) CheckedSlaveAddress(text);
  }
}

// A selected index goes into its register; no selection leaves it.
void StoreIndex(PendingParameters& image, uint16_t reg, int index, int factor = 1) {
  // Index 3 with factor 10 stores 30, the inverse of FilterLevelIndex; -1 leaves the read value.
  if (index >= 0) image.SetWord(reg, static_cast<uint16_t>(index * factor));
}

void StoreChoices(PendingParameters& image, const ParameterPage& page) {
  const auto choice = [&page](int k) { return page.choices[static_cast<size_t>(k)]; };
  const int baud = choice(kModbusBaudrateChoice);
  // The register gets the rate itself, not the index; an index outside the list leaves the rate as
  // read.
  if (baud >= 0 && baud < static_cast<int>(enums::kModbusBaudRates.size())) {
    image.modbusBaud = enums::kModbusBaudRates[static_cast<size_t>(baud)];
  }
  StoreIndex(image, reg::displayContext, choice(kDisplayContextChoice[0]));
  StoreIndex(image, reg::displayContext + 1, choice(kDisplayContextChoice[1]));
  StoreIndex(image, reg::currentMode, choice(kCurrentModeChoice[0]));
  StoreIndex(image, reg::currentMode + 1, choice(kCurrentModeChoice[1]));
  StoreIndex(image, reg::probeType, choice(kProbeTypeChoice));
  StoreIndex(image, reg::unit, choice(kUnitChoice));
  StoreIndex(image, reg::language, choice(kLanguageChoice));
  StoreIndex(image, reg::filterLevel, choice(kFilterLevelChoice), 10);
  StoreIndex(image, reg::material, choice(kMaterialChoice));
  StoreIndex(image, reg::functionSelect, choice(kFunctionSelectChoice));
  StoreIndex(image, reg::hartCommunication, choice(kHartCommunicationChoice));
  StoreIndex(image, reg::backgroundAutoSave, choice(kBackgroundAutoSaveChoice));
  // The page's material selects which pair of registers receives application and dielectric; no
  // selection or any other value stores neither.
  switch (choice(kMaterialChoice)) {
    case enums::kMaterialLiquids:
      StoreIndex(image, reg::applicationLiquid, choice(kApplicationChoice));
      StoreIndex(image, reg::dielectricLiquid, choice(kDielectricChoice));
      break;
    case enums::kMaterialSolids:
      StoreIndex(image, reg::applicationSolid, choice(kApplicationChoice));
      StoreIndex(image, reg::dielectricSolid, choice(kDielectricChoice));
      break;
    default:
      break;
  }
}

}  // namespace

uint16_t AutomaticTriggerLevel(uint16_t material, uint16_t dielectricLiquid,
                               uint16_t dielectricSolid) {
  // Solids depend only on the solid class (class 2 gives 60, any other gives 20); every other
  // material falls through to the liquid table.
  if (material == enums::kMaterialSolids) return dielectricSolid == 2 ? 60 : 20;
  switch (dielectricLiquid) {
    case 1: return 60;
    case 2: return 100;
    default: return 20;
  }
}

bool WriteBlockDiffers(const RegisterImage& a, const RegisterImage& b) {
  return std::memcmp(a.Bytes() + kBlockOffset, b.Bytes() + kBlockOffset, kBlockBytes) != 0;
}

PendingWrite BuildPendingParameters(const LiveReadings& readings, const ParameterPage& page) {
  PendingWrite write;
  PendingParameters& image = write.image;
  image = readings;
  StoreFields(image, readings, page);
  StoreChoices(image, page);

  // Compared with the readings, not the page: if all three are left as read, the trigger level
  // typed in the field stands.
  if (image.material != readings.material || image.dielectricLiquid != readings.dielectricLiquid ||
      image.dielectricSolid != readings.dielectricSolid) {
    const uint16_t level =
        AutomaticTriggerLevel(image.material, image.dielectricLiquid, image.dielectricSolid);
    image.triggerLevelSetting = level;
    write.automaticTriggerLevel = level;
  }

  // Taken after the trigger level, so an automatic level alone can mark the block changed. The
  // commit flags are set afterwards and play no part in the comparison.
  write.changed = WriteBlockDiffers(image, readings);
  if (write.changed) {
    // Only worked out when something changed; otherwise it stays false.
    write.commSettingsChanged =
        image.modbusId != readings.modbusId || image.modbusBaud != readings.modbusBaud;
    image.commitFlag0 = 1;
    image.commitFlag1 = 1;
  }
  return write;
}

}  // namespace tavro
