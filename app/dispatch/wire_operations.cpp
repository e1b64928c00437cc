// Where each subsystem plugs its operations into the window. A subsystem
// that lands adds its lines here; what is not listed is not built yet.
#include "app/dispatch/operations.h"
#include "app/dispatch/strip_operations.h"
#include "connection/exit_program.h"
#include "connection/link_state.h"
#include "connection/modbus_link.h"
#include "connection/product_data.h"
#include "connection/sync.h"
#include "connection/transmitter_commands.h"
#include "echo/echo_monitor.h"
#include "echo/echo_read.h"
#include "echo/echo_view.h"
#include "hart/hart_link.h"
#include "hart/hart_sync.h"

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
  // Echo curve. "Excel Save" and the monitor log's tick wait for the
  // workbooks.
  ops.get_adc = StartEchoRead;
  ops.cycle_echo_view = CycleEchoView;
  ops.timer2_tick = Timer2Timer;
  ops.echo_monitor = StartEchoMonitor;
  return ops;
}

Operations& operations() {
  static Operations ops = WiredOperations();
  return ops;
}

}  // namespace tavro
