/*
 * Holds the table of dataset parameters and converts each one between register words and the
 * window's text. The table is built once, on first use. Each row has a register, name, kind, word
 * count and either a page field or an item list; rows are marked unit-specific from a fixed
 * register list, and the table is sorted by register. ShowValue turns words into text, and
 * StoreValue turns text into words with the ranges checked. RawValueFlag uses that pair to tell
 * whether what a unit holds survives the trip through text, while WordsOf and SetWords move the
 * words themselves.
 */
#include "datasets/model/dataset_parameters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "connection/codecs/cp950.h"
#include "connection/codecs/display_formats.h"
#include "link/enum_lists.h"
#include "link/register_map.h"
#include "widgets/conversion.h"

namespace tavro {
namespace {

using enum ParameterKind;

// The table keeps a pointer to the field that ParameterFieldOf returns by reference.
const ParameterField* Field(int number) { return &ParameterFieldOf(number); }

std::vector<DatasetParameter> BuildTable() {
  std::vector<DatasetParameter> table = {
      {reg::productText1, "產品名稱", kText, 12},
      {reg::productText2, "產品型號", kText, 7},
      {reg::productText3, "檢驗日期", kText, 4},
      {reg::maxLevel, "Max Level", kField, 2, Field(33)},
      {reg::minLevel, "Min Level", kField, 2, Field(34)},
      {reg::blindDistance, "Blind Distance", kField, 2, Field(44)},
      {reg::distanceOffset, "Distance offset 1", kField, 2, Field(45)},
      {reg::distanceOffset + 2, "Distance offset 2", kField, 2, Field(46)},
      {reg::probeLength, "Probe Length", kField, 2, Field(35)},
      {reg::language, "Language", kChoice, 1, nullptr, enums::kLanguage},
      {reg::filterLevel, "Filter Level", kFilter, 1, nullptr, enums::kFilterLevel},
      {reg::unit, "Unit", kChoice, 1, nullptr, enums::kUnit},
      {reg::material, "Material", kChoice, 1, nullptr, enums::kMaterial},
      // The page shows one "Application" and one "Dielectric Const.", of the
      // material selected; the transmitter keeps both.
      {reg::applicationLiquid, "Application (Liquids)", kChoice, 1, nullptr, enums::kApplicationLiquid},
      {reg::applicationSolid, "Application (Solids)", kChoice, 1, nullptr, enums::kApplicationSolid},
      {reg::dielectricLiquid, "Dielectric Const. (Liquids)", kChoice, 1, nullptr, enums::kDielectricLiquid},
      {reg::dielectricSolid, "Dielectric Const. (Solids)", kChoice, 1, nullptr, enums::kDielectricSolid},
      {reg::probeType, "Probe Type", kChoice, 1, nullptr, enums::kProbeType},
      {reg::displayContext, "Display Context 1", kChoice, 1, nullptr, enums::kDisplayContext},
      {reg::displayContext + 1, "Display Context 2", kChoice, 1, nullptr, enums::kDisplayContext},
      {reg::currentMode, "Output Current mode 1", kChoice, 1, nullptr, enums::kCurrentMode},
      {reg::currentMode + 1, "Output Current mode 2", kChoice, 1, nullptr, enums::kCurrentMode},
      {reg::triggerLevelSetting, "trigger level", kField, 1, Field(36)},
      {reg::dielectricConstant, "Dielectric Constant", kField, 2, Field(37)},
      {reg::lowCount, "Low Count", kField, 2, Field(38)},
      {reg::lowPosition, "Low Position", kField, 1, Field(39)},
      {reg::probeEndCount, "Probe End Count", kField, 1, Field(41)},
      {reg::probeEndValue, "Probe End Value", kField, 1, Field(42)},
      {reg::spanValue, "Span Value", kField, 2, Field(40)},
      {reg::dac, "DAC Out1 4mA", kField, 1, Field(47)},
      {reg::dac + 1, "DAC Out1 20mA", kField, 1, Field(48)},
      {reg::dac + 2, "DAC Out2 4mA", kField, 1, Field(49)},
      {reg::dac + 3, "DAC Out2 20mA", kField, 1, Field(50)},
      {reg::dynamicFilter, "Dynamic Filter value", kField, 2, Field(43)},
      {reg::echoMarker, "Max", kField, 1, Field(82)},
      {reg::echoMarker + 1, "1st", kField, 1, Field(83)},
      {reg::echoMarker + 2, "2nd", kField, 1, Field(84)},
      {reg::echoMarker + 3, "End", kField, 1, Field(85)},
      {reg::modbusId, "Modbus ID", kField, 1, Field(32)},
      {reg::modbusBaud, "Modbus Baudrate", kBaud, 1, nullptr, enums::kModbusBaudRateTexts},
      {reg::functionSelect, "Function Select", kChoice, 1, nullptr, enums::kFunctionSelect},
      {reg::hartCommunication, "HART Communcation", kChoice, 1, nullptr, enums::kHartCommunication},
      {reg::backgroundAutoSave, "Background AutoSave", kChoice, 1, nullptr, enums::kBackgroundAutoSave},
      {reg::windowRange, "Window Range", kField, 1, Field(51)},
      {reg::windowLockTime, "Window Lock Time", kField, 2, Field(52)},
  };
  // Low Position goes with Low Count (the count is taken at that position),
  // Probe End Value with Probe End Count; Probe Length and Min Level, which
  // the distance calibration also writes, are the model's configuration.
  constexpr uint16_t kUnitSpecific[] = {
      reg::productText1, reg::productText2, reg::productText3, reg::lowCount,     reg::lowPosition,
      reg::probeEndCount, reg::probeEndValue, reg::spanValue,   reg::dac,          reg::dac + 1,
      reg::dac + 2,       reg::dac + 3,       reg::echoMarker,  reg::echoMarker + 1, reg::echoMarker + 2,
      reg::echoMarker + 3};
  for (DatasetParameter& parameter : table) {
    // A parameter is unit-specific only if its register appears in kUnitSpecific; for example, dac
    // + 1 is and modbusId is not.
    parameter.unitSpecific = std::find(std::begin(kUnitSpecific), std::end(kUnitSpecific), parameter.reg) !=
                             std::end(kUnitSpecific);
  }
  // Sorting by register puts DatasetParameters, and every dataset built from it, in register
  // order, whatever order the rows are listed in above.
  std::sort(table.begin(), table.end(),
            [](const DatasetParameter& a, const DatasetParameter& b) { return a.reg < b.reg; });
  return table;
}

const std::vector<DatasetParameter>& Table() {
  // A function-local static is initialised once, and thread-safely, so the span and the pointers
  // handed out from it stay valid for the rest of the program.
  static const std::vector<DatasetParameter> table = BuildTable();
  return table;
}

std::string TextBytes(const RegisterImage& image, const DatasetParameter& parameter) {
  // The buffer holds two bytes per word; for example, 12 words give 24 bytes.
  std::string bytes(size_t{parameter.words} * 2u, '\0');
  image.CopyOut(parameter.reg, parameter.words, reinterpret_cast<uint8_t*>(bytes.data()));
  return bytes;
}

// The register value a selector's item stands for.
uint16_t ItemValue(const DatasetParameter& parameter, size_t index) {
  switch (parameter.kind) {
    // Filter items stand for multiples of ten, so item 3 is the register value 30.
    case kFilter: return static_cast<uint16_t>(index * 10);
    // A baud item's register value comes from the parallel rate table at the same index.
    case kBaud: return enums::kModbusBaudRates[index];
    default: return static_cast<uint16_t>(index);
  }
}

std::optional<QString> StoreField(RegisterImage& image, const ParameterField& field, const QString& text) {
  try {
    switch (field.typed) {
      case Typed::kInteger16: {
        // The conversion calls may throw EConvertError for text that is not a number. The catch
        // below returns that exception's message.
        const int32_t value = StrToInt(text);
        // The Modbus ID is held to 1-247, so an address of 0 cannot be stored.
        if (field.reg == reg::modbusId && (value < 1 || value > 247)) {
          return QStringLiteral("%1 is not a Modbus ID (1-247)").arg(value);
        }
        if (value < 0 || value > 0xFFFF) return QStringLiteral("%1 is out of range (0-65535)").arg(value);
        break;
      }
      case Typed::kInteger32:
      case Typed::kIntegerAsFloat:
        // For 32-bit integers and integers kept as floats, only negatives are refused here.
        if (StrToInt(text) < 0) return QStringLiteral("%1 is out of range (0-2147483647)").arg(text.trimmed());
        break;
      case Typed::kReal: {
        const double value = StrToFloat(text);
        // NaN, infinity and any magnitude beyond float's largest finite value are refused.
        if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) {
          return QStringLiteral("%1 is out of range").arg(text.trimmed());
        }
        break;
      }
    }
    // This is reached only when the checks above pass; StoreParameter does the actual encoding.
    StoreParameter(image, field, text);
  } catch (const EConvertError& e) {
    return QString::fromStdString(e.what());
  }
  return std::nullopt;
}

}  // namespace

std::span<const DatasetParameter> DatasetParameters() { return Table(); }

const DatasetParameter* DatasetParameterAt(uint16_t reg) {
  // This is a linear search over the sorted table, returning null for a register the table lacks.
  for (const DatasetParameter& parameter : Table()) {
    if (parameter.reg == reg) return &parameter;
  }
  return nullptr;
}

QString ShowValue(const RegisterImage& image, const DatasetParameter& parameter) {
  switch (parameter.kind) {
    case kField: return ShowParameter(image, *parameter.field);
    // The text is decoded from all of its bytes, and unlike DeviceText it is not trimmed.
    case kText: return DecodeCp950(TextBytes(image, parameter));
    case kChoice:
    case kFilter:
    case kBaud: break;
  }
  // List kinds read one word and look for the item that stands for it; a filter word of 30, for
  // example, shows as item 3. A word that no item stands for shows as its bare number.
  const uint16_t value = image.Word(parameter.reg);
  for (size_t i = 0; i < parameter.items.size(); ++i) {
    if (ItemValue(parameter, i) == value) return QString::fromUtf8(parameter.items[i]);
  }
  return QString::number(value);
}

std::optional<QString> StoreValue(RegisterImage& image, const DatasetParameter& parameter, const QString& text) {
  switch (parameter.kind) {
    case kField: return StoreField(image, *parameter.field, text);
    case kText: {
      const std::optional<std::string> bytes = EncodeCp950(text);
      if (!bytes) return QStringLiteral("\"%1\" has a character the transmitter cannot hold").arg(text);
      const size_t room = size_t{parameter.words} * 2u;
      if (bytes->size() > room) {
        return QStringLiteral("\"%1\" is longer than %2 bytes").arg(text).arg(room);
      }
      // The whole text area: the rest zero, so nothing of the old text stays.
      std::string area(room, '\0');
      std::copy(bytes->begin(), bytes->end(), area.begin());
      image.CopyIn(parameter.reg, reinterpret_cast<const uint8_t*>(area.data()), room);
      return std::nullopt;
    }
    case kChoice:
    case kFilter:
    case kBaud: break;
  }
  // The text must equal an item exactly. A bare number, as shown for an unlisted word, matches no
  // item and is refused.
  for (size_t i = 0; i < parameter.items.size(); ++i) {
    if (QString::fromUtf8(parameter.items[i]) == text) {
      image.SetWord(parameter.reg, ItemValue(parameter, i));
      return std::nullopt;
    }
  }
  return QStringLiteral("\"%1\" is not an item of the list").arg(text);
}

QString RawValueFlag(const RegisterImage& image, const DatasetParameter& parameter) {
  RegisterImage scratch = image;
  // A value that shows and then stores back without error is an ordinary value, so it gets no
  // flag.
  if (!StoreValue(scratch, parameter, ShowValue(image, parameter))) return {};
  switch (parameter.kind) {
    case kChoice:
    case kFilter:
    // For list kinds, a round trip can only fail when the shown text is a bare number that no item
    // stands for.
    case kBaud: return QStringLiteral("outside its list");
    case kText: return QStringLiteral("not a text");
    case kField: break;
  }
  const Typed typed = parameter.field->typed;
  // Float-backed kinds are checked on the float itself: first for NaN or infinity, then for a
  // fraction in an integer kept as a float. Any other failure counts as out of range.
  if (typed == Typed::kReal || typed == Typed::kIntegerAsFloat) {
    const float value = image.Float(parameter.reg);
    if (!std::isfinite(value)) return QStringLiteral("not a number");
    if (typed == Typed::kIntegerAsFloat && value != std::trunc(value)) return QStringLiteral("not a whole number");
  }
  return QStringLiteral("outside its range");
}

std::vector<uint16_t> WordsOf(const RegisterImage& image, const DatasetParameter& parameter) {
  std::vector<uint16_t> words(parameter.words);
  // Words are read from reg onward; for example, a two-word parameter at 4233 reads 4233 and 4234.
  for (uint16_t i = 0; i < parameter.words; ++i) words[i] = image.Word(parameter.reg + i);
  return words;
}

void SetWords(RegisterImage& image, const DatasetParameter& parameter, std::span<const uint16_t> words) {
  // Words beyond the parameter's count are ignored, and a shorter span leaves the remaining
  // registers as they were.
  for (size_t i = 0; i < words.size() && i < parameter.words; ++i) {
    image.SetWord(static_cast<uint16_t>(parameter.reg + i), words[i]);
  }
}

}  // namespace tavro
