/*
 * Fills the three product text fields from their register texts, decoded as code page 950, and
 * sets each output's gauge from its distance percent.
 */
#include "connection/display/monitor_display.h"

#include <string_view>

#include "connection/codecs/cp950.h"
#include "connection/codecs/display_formats.h"
#include "widgets/window_controls.h"
#include "widgets/main_window_handles.h"

namespace tavro {

void ShowProductTexts(const LiveReadings& r) {
  // Name and model take texts 1 and 2 and the date takes text 3; the field numbers do not follow
  // register order.
  SetFieldText(kProductNameField, DecodeCp950(std::string_view(r.productText1, sizeof r.productText1)));
  SetFieldText(kProductModelField, DecodeCp950(std::string_view(r.productText2, sizeof r.productText2)));
  SetFieldText(kInspectionDateField, DecodeCp950(std::string_view(r.productText3, sizeof r.productText3)));
}

void ShowGauges(const LiveReadings& r) {
  for (int output = 0; output < 2; ++output) {
    // A gauge the window lacks is skipped, leaving the other output's gauge updated.
    if (BarGauge* gauge = mainWindow().gauges.at(static_cast<size_t>(output))) {
      gauge->setProgress(GaugeProgress(r.distancePercent[output]));
    }
  }
}

}  // namespace tavro
