#pragma once
// The parameters a dataset holds: every named parameter of the write block
// (the numeric fields and the selectors of the parameter page) and the three
// product texts. Each knows its registers, the name the window shows it by,
// how the window shows its value and how a value text goes back into words.
#include <QString>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "connection/parameters/parameter_fields.h"
#include "link/live_readings.h"

namespace tavro {

enum class ParameterKind {
  kField,   // a numeric field of the page (ParameterField)
  kChoice,  // a selector: the register holds an item's index
  kFilter,  // "Filter Level": index x 10
  kBaud,    // "Modbus Baudrate": the rate itself
  kText,    // a product text in code page 950
};

struct DatasetParameter {
  uint16_t reg;
  std::string_view name;
  ParameterKind kind;
  uint16_t words;
  const ParameterField* field = nullptr;        // kField
  std::span<const std::string_view> items = {};  // kChoice, kFilter, kBaud
  // The unit's own calibration and identity: the results of the distance
  // and current calibrations, the echo markers of its last curve, its
  // product texts. A restore and a recipe leave them out unless asked.
  bool unitSpecific = false;
};

// In register order.
std::span<const DatasetParameter> DatasetParameters();
const DatasetParameter* DatasetParameterAt(uint16_t reg);

// The value as the window shows it (a selector's item text; a register
// holding no item of its list shows its number).
QString ShowValue(const RegisterImage& image, const DatasetParameter& parameter);

// Stores `text` into the parameter's registers; the reason when the text is
// no value of the parameter (not a number, out of range, not an item).
std::optional<QString> StoreValue(RegisterImage& image, const DatasetParameter& parameter, const QString& text);

// Why the registers hold no value the window could type back, or empty
// when they do: "outside its list" (a selector), "not a number" (a float
// that is NaN or infinite), "not a whole number" (a whole number kept as a
// float), "outside its range" (an address of 0, a count of 2^31 or more),
// "not a text" (bytes that are no text in code page 950).
QString RawValueFlag(const RegisterImage& image, const DatasetParameter& parameter);

std::vector<uint16_t> WordsOf(const RegisterImage& image, const DatasetParameter& parameter);
void SetWords(RegisterImage& image, const DatasetParameter& parameter, std::span<const uint16_t> words);

}  // namespace tavro
