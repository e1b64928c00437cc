/*
 * Decides whether a meter procedure may start, using the button caption as its run flag. Any
 * caption other than the idle one means a run is going, so the click closes the meter and restores
 * the caption instead of starting.
 */
#include "procedures/meter_procedure.h"

#include "connection/control/link_objects.h"
#include "link/message_box.h"
#include "procedures/procedure_state.h"
#include "widgets/window_controls.h"

namespace tavro {
namespace {

constexpr int kMeterPortChoice = 18;

}  // namespace

bool StartMeterProcedure(int button, const QString& idleCaption, const char* noLinkMessage) {
  MeterPort& meter = procedureState().meter_port;
  if (ButtonCaption(button) != idleCaption) {
    if (meter.IsOpen()) meter.Close();
    SetButtonCaption(button, idleCaption);
    return false;
  }
  if (!transmitterLink().IsOpen()) {
    ShowMessage(noLinkMessage);
    return false;
  }
  // The meter is opened only when it is closed, so it stays open from one run to the next. Its
  // port name comes from choice 18.
  if (!meter.IsOpen()) OpenMeterPort(meter, ChoiceText(kMeterPortChoice).toStdString());
  if (!meter.IsOpen()) {
    ShowMessage("HP meter can't open!\n");
    return false;
  }
  return true;
}

}  // namespace tavro
