/*
 * Runs both halves for a monitor already on the user-interface thread, live half first.
 */
#include "connection/display/display_refresh.h"

namespace tavro {

void RefreshDisplay(const LiveReadings& readings) {
  ShowLiveHalf(readings);
  ShowParameterHalf(readings);
}

}  // namespace tavro
