/*
 * The chain counts as active only while button 11 shows "Running....".
 */
#include "procedures/one_button_chain.h"

#include "widgets/window_controls.h"

namespace tavro {

bool OneButtonRunActive() { return ButtonCaption(kOneButton) == kOneButtonRunning; }

}  // namespace tavro
