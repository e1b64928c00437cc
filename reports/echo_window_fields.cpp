/*
 * Reads curve `curve`'s start and length fields as a window, and clips a window to a curve's
 * length.
 */
#include "reports/echo_window_fields.h"

#include <algorithm>

#include "echo/echo_controls.h"
#include "widgets/conversion.h"

namespace tavro {

FieldWindow EchoWindowFields(int curve) {
  return {StrToIntOrZero(FieldText(StartField(curve))), StrToIntOrZero(FieldText(LengthField(curve)))};
}

FieldWindow ClipToCurve(FieldWindow window, int length) {
  const long long first = std::clamp<long long>(window.firstIndex, 0, length);
  // Computed in long long so the sum cannot overflow an int: {90, 20} on length 100 gives {90,
  // 10}, and a negative count gives 0.
  const long long end =
      std::clamp<long long>(static_cast<long long>(window.firstIndex) + std::max(window.count, 0), first, length);
  return {static_cast<int>(first), static_cast<int>(end - first)};
}

}  // namespace tavro
