/*
 * Holds the single program-wide ProcedureState, created on first use, and returns it to its
 * start-up values.
 */
#include "procedures/procedure_state.h"

namespace tavro {

void ProcedureState::Reset() {
  stage_port_6m.Close();
  stage_port_4m.Close();
  stage_port_2m.Close();
  meter_port.Close();
  drive_slave = 1;
  stage_port_2m.count = 0;
  autotest_target = 0;
  autotest_ticks = 0;
  autotest_due = 0;
  autotest_started = false;
  // The timer is stopped only if it still exists, since a QPointer becomes null once its QTimer is
  // destroyed. The pointer is then dropped, so the next run sets it again.
  if (autotest_timer) autotest_timer->stop();
  autotest_timer = nullptr;
  meter_port.count = 0;
  meter_port.mode = 0;
  calib_positions = {};
  low_reference = 0;
  low_position = 0;
  cal_iterations = 0;
  meter_identity.clear();
  meter_identity_port.clear();
  one_button_run.clear();
  one_button_last.reset();
  one_button_last_kind = RunKind::kOneButton;
  one_button_message.clear();
  one_button_echo.reset();
  curve_per_position = false;
  position_curves.clear();
  one_button_echo_message.clear();
}

ProcedureState& procedureState() {
  static ProcedureState state;
  return state;
}

}  // namespace tavro
