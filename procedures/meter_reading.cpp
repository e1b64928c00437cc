#include "procedures/meter_reading.h"

#include <QString>

#include "widgets/conversion.h"

namespace tavro {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The factor from amperes (with the mantissa's own exponent) to mA by the
// last exponent digit; 0 for an exponent the conversion does not cover.
double ExponentFactor(const std::string& text) {
  if (text.size() < 15) return 0;
  if (text[11] != 'E' && text[11] != 'e') return 0;
  if (text[12] != '-' || text[13] != '0') return 0;
  switch (text[14]) {
    case '1': return 100.0;
    case '2': return 10.0;
    case '3': return 1.0;
    case '4': return 0.1;
    default: return 0;
  }
}

}  // namespace

double ParseMeterReading(const std::string& text) {
  if (text.empty()) return 0;
  for (size_t i = 1; i <= 8; ++i) {
    if (i >= text.size()) return 0;
    if (!IsDigit(text[i]) && text[i] != '.') return 0;
  }
  const double factor = ExponentFactor(text);
  if (factor == 0) return 0;
  // The first twelve characters hold sign, mantissa and the exponent
  // letter; a letter without digits is exponent 0.
  std::string mantissa = text.substr(0, 12);
  if (!mantissa.empty() && (mantissa.back() == 'E' || mantissa.back() == 'e')) mantissa.pop_back();
  const double value = StrToFloat(QString::fromStdString(mantissa));
  return value * factor;
}

}  // namespace tavro
