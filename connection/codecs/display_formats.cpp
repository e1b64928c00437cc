/*
 * Thin wrappers that turn register values into the texts and item numbers the window shows. The
 * float formats go through FormatFloat and FloatToStr, and the item numbers come from a lookup in
 * enums::kModbusBaudRates or a division.
 */
#include "connection/codecs/display_formats.h"

#include <algorithm>
#include <cmath>

#include "link/enum_lists.h"
#include "widgets/number_format.h"

namespace tavro {

QString TwoDecimals(float value) { return FormatFloat(QStringLiteral("0.00"), value); }
QString FourDecimals(float value) { return FormatFloat(QStringLiteral("0.0000"), value); }
QString General(float value) { return FloatToStr(value); }
QString Unsigned(uint32_t value) { return QString::number(value); }

std::optional<int> BaudRateIndex(uint16_t rate) {
  const auto& rates = enums::kModbusBaudRates;
  const auto found = std::find(rates.begin(), rates.end(), rate);
  if (found == rates.end()) return std::nullopt;
  // The item is the rate's position in the list; if a rate were listed twice, the first position
  // wins.
  return static_cast<int>(found - rates.begin());
}

// Integer division drops the units digit: 35 gives item 3 and 100 gives 10, the inverse of the
// factor 10 used when the index is stored.
int FilterLevelIndex(uint16_t percent) { return percent / 10; }

int GaugeProgress(float distancePercent) {
  // Worked in double: 30.5f gives 69.5, truncated to 69; -5 gives 105, which the gauge clamps.
  const double empty = 100.0 - static_cast<double>(distancePercent);
  if (std::isnan(empty)) return 0;
  // The gauge clamps to 0..100 itself; this only keeps the cast defined.
  return static_cast<int>(std::trunc(std::clamp(empty, -1.0e6, 1.0e6)));
}

}  // namespace tavro
