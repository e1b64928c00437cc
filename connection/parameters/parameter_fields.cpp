/*
 * Ties each numeric parameter field to its register, display format and stored type, and converts
 * between a register image and field text in both directions. The display walks kParameterFields;
 * the write walks kConversionOrder and finds each entry with ParameterFieldOf, so a field added to
 * the table must also be added to the order list, or the lookup throws. The stored type decides
 * how the register is read or written; the display format matters only for float registers.
 */
#include "connection/parameters/parameter_fields.h"

#include <stdexcept>

#include "connection/codecs/display_formats.h"
#include "link/register_map.h"
#include "widgets/conversion.h"

namespace tavro {

using enum Shown;
using enum Typed;

// Each entry gives field, register, display format and stored type. Offset entries step by 2
// because a float spans two registers; DAC and echo entries step by 1 because each is one word.
const std::array<ParameterField, kParameterFieldCount> kParameterFields{{
    {32, reg::modbusId, kUnsigned, kInteger16},             // "Modbus ID"
    {33, reg::maxLevel, kTwoDecimals, kReal},               // "Max Level"
    {34, reg::minLevel, kTwoDecimals, kReal},               // "Min Level"
    {35, reg::probeLength, kGeneral, kIntegerAsFloat},      // "Probe Length"
    {36, reg::triggerLevelSetting, kUnsigned, kInteger16},  // "trigger level"
    {45, reg::distanceOffset, kTwoDecimals, kReal},         // "Distance offset 1"
    {46, reg::distanceOffset + 2, kTwoDecimals, kReal},     // "Distance offset 2"
    {37, reg::dielectricConstant, kTwoDecimals, kReal},     // "Dielectric Constant"
    {38, reg::lowCount, kTwoDecimals, kReal},               // "Low Count"
    {39, reg::lowPosition, kUnsigned, kInteger16},          // "Low Position"
    {40, reg::spanValue, kFourDecimals, kReal},             // "Span Value"
    {41, reg::probeEndCount, kUnsigned, kInteger16},        // "Probe End Count"
    {42, reg::probeEndValue, kUnsigned, kInteger16},        // "Probe End Value"
    {43, reg::dynamicFilter, kFourDecimals, kReal},         // "Dynamic Filter value"
    {44, reg::blindDistance, kFourDecimals, kReal},         // "Blind Distance"
    {47, reg::dac, kUnsigned, kInteger16},                  // "DAC Out1 4mA"
    {48, reg::dac + 1, kUnsigned, kInteger16},              // "DAC Out1 20mA"
    {49, reg::dac + 2, kUnsigned, kInteger16},              // "DAC Out2 4mA"
    {50, reg::dac + 3, kUnsigned, kInteger16},              // "DAC Out2 20mA"
    {82, reg::echoMarker, kUnsigned, kInteger16},           // "Max"
    {83, reg::echoMarker + 1, kUnsigned, kInteger16},       // "1st"
    {84, reg::echoMarker + 2, kUnsigned, kInteger16},       // "2nd"
    {85, reg::echoMarker + 3, kUnsigned, kInteger16},       // "End"
    {51, reg::windowRange, kUnsigned, kInteger16},          // "Window Range"
    {52, reg::windowLockTime, kUnsigned, kInteger32},       // "Window Lock Time"
}};

// The same 25 fields as the table, in the write's own order: Min Level comes before Max Level, and
// the echo markers come before the DAC values.
const std::array<int, kParameterFieldCount> kConversionOrder{
    32, 34, 33, 35, 36, 45, 46, 37, 38, 39, 40, 41, 42, 43, 44, 82, 83, 84, 85, 47, 48, 49, 50, 51, 52};

// A linear search over 25 entries; a field number not in the table throws std::out_of_range rather
// than returning a default.
const ParameterField& ParameterFieldOf(int field) {
  for (const ParameterField& parameter : kParameterFields) {
    if (parameter.field == field) return parameter;
  }
  throw std::out_of_range("not a numeric parameter field");
}

QString ShowParameter(const RegisterImage& image, const ParameterField& parameter) {
  const uint16_t r = parameter.reg;
  switch (parameter.typed) {
    // Integer types ignore the display format: a 16-bit value of 500 shows as "500" whatever
    // format the entry names.
    case kInteger16: return Unsigned(image.Word(r));
    case kInteger32: return Unsigned(image.Uint32(r));
    case kReal:
    case kIntegerAsFloat: break;
  }
  // Only float types get here; kGeneral and kUnsigned both fall through to the general format, as
  // Probe Length does.
  const float value = image.Float(r);
  switch (parameter.shown) {
    case kTwoDecimals: return TwoDecimals(value);
    case kFourDecimals: return FourDecimals(value);
    case kGeneral:
    case kUnsigned: break;
  }
  return General(value);
}

void StoreParameter(RegisterImage& image, const ParameterField& parameter, const QString& text) {
  const uint16_t r = parameter.reg;
  switch (parameter.typed) {
    // The cast keeps the low 16 bits: typing 70000 stores 4464, and -1 stores 65535.
    case kInteger16: image.SetWord(r, static_cast<uint16_t>(StrToInt(text))); return;
    case kInteger32: image.SetUint32(r, static_cast<uint32_t>(StrToInt(text))); return;
    // Probe Length is converted as a whole number and then stored as a float, so 1500 becomes
    // 1500.0f.
    case kIntegerAsFloat: image.SetFloat(r, static_cast<float>(StrToInt(text))); return;
    case kReal: image.SetFloat(r, static_cast<float>(StrToFloat(text))); return;
  }
}

}  // namespace tavro
