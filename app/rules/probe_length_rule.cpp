/*
 * Fills the tolerance field from the probe length text. An empty length clears the field. Text
 * that is not an integer shows a message and leaves the field as it was.
 */
#include "app/rules/probe_length_rule.h"

#include "link/message_box.h"
#include "widgets/conversion.h"
#include "widgets/main_window_handles.h"
#include "widgets/number_format.h"
#include "widgets/window_controls.h"

namespace tavro {

std::optional<QString> ToleranceFor(const QString& probeLength) {
  int32_t length = 0;
  try {
    length = StrToInt(probeLength);
  } catch (const EConvertError&) {
    return std::nullopt;
  }
  // A length above 5000 gets 0.1% of it, so 8000 gives "8.000". Any other length, 5000 itself
  // included, gets 5.0 and shows as "5.000".
  const double tolerance = length > 5000 ? length * 0.001 : 5.0;
  return FormatFloat(QStringLiteral("###0.000"), tolerance);
}

void ApplyProbeLength() {
  const QString length = FieldText(kProbeLengthField);
  if (length.isEmpty()) {
    SetFieldText(kToleranceField, QString());
    return;
  }
  const std::optional<QString> text = ToleranceFor(length);
  if (!text) {
    ShowMessage("數值異常");
    return;
  }
  SetFieldText(kToleranceField, *text);
  if (QLineEdit* tolerance = FieldEdit(kToleranceField)) tolerance->setReadOnly(true);
}

}  // namespace tavro
