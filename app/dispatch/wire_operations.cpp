// Where each subsystem plugs its operations into the window. A subsystem
// that lands adds its lines here; what is not listed is not built yet.
#include "app/dispatch/operations.h"
#include "app/dispatch/strip_operations.h"
#include "connection/control/exit_program.h"
#include "connection/control/link_state.h"
#include "connection/control/modbus_link.h"
#include "connection/product/product_data.h"
#include "connection/control/sync.h"
#include "connection/product/transmitter_commands.h"
#include "echo/echo_read.h"
#include "echo/echo_view.h"
#include "hart/hart_link.h"
#include "hart/hart_sync.h"
#include "reports/echo_export.h"
#include "reports/monitor_log.h"
#include "procedures/calibration_table.h"
#include "procedures/current_calibration.h"
#include "procedures/distance_calibration.h"
#include "procedures/qc_verify.h"
#include "procedures/stage_operations.h"
#include "procedures/two_point_calibration.h"

namespace tavro {

Operations WiredOperations() {
  Operations ops;
  // Transmitter connection, over Modbus or HART.
  ops.modbus_link = ToggleModbusLink;
  ops.hart_link = ToggleHartLink;
  ops.sync = StripSync;
  ops.hart_sync = ToggleSyncHart;
  ops.release_hart_monitor = ReleaseHartMonitor;
  ops.exit_program = StripExit;
  ops.begin_exit = StripBeginExit;
  ops.reset_link_state = StripResetLinkState;
  ops.write_product_data = WriteProductData;
  ops.reset_transmitter = SendResetCommand;
  ops.research_transmitter = SendResearchCommand;
  // Echo curve, its export and the monitor log.
  ops.get_adc = StartEchoRead;
  ops.cycle_echo_view = CycleEchoView;
  ops.timer2_tick = Timer2Timer;
  ops.echo_monitor = ToggleMonitorLog;
  ops.timer1_tick = Timer1Timer;
  ops.timer5_tick = Timer5Timer;
  // Production procedures: the stage, the distance and current calibrations
  // and the QC verify test. The one-button run is told by button 11's
  // caption, which the dispatcher has set.
  ops.stage_initial = StageInitial;
  ops.stage_origin = StageOrigin;
  ops.stage_connect = StageConnect;
  ops.stage_auto_test = StageAutoTest;
  ops.stage_move_to = StageMoveTo;
  ops.timer4_tick = Timer4Timer;
  ops.show_procedure_state = ShowStageState;
  ops.two_point_calibration = TwoPointCalibration;
  ops.write_calibration_point = WriteCalibrationPoint;
  ops.clear_calibration_table = ClearCalibrationTable;
  ops.auto_calibration = [](bool) { AutoCalibration(); };
  ops.current_calibration = CurrentCalibration;
  ops.qc_verify = QcVerify;
  return ops;
}

Operations& operations() {
  static Operations ops = WiredOperations();
  return ops;
}

}  // namespace tavro
