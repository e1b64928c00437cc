#include "tests/support/program_state.h"

#include <QCoreApplication>

#include "app/dispatch/operation_gate.h"
#include "app/dispatch/operations.h"
#include "app/shell/shell_state.h"
#include "connection/control/link_state.h"
#include "datasets/device/recipe_state.h"
#include "echo/echo_state.h"
#include "hart/hart_state.h"
#include "link/clock.h"
#include "link/fast_mode.h"
#include "link/live_readings.h"
#include "link/port_names.h"
#include "link/shutdown.h"
#include "procedures/procedure_state.h"
#include "procedures/stage_settings.h"
#include "records/recorder/records_state.h"
#include "reports/reports_state.h"

namespace tavro::test {

void ResetProgramState() {
  // The link layer.
  liveReadings() = LiveReadings{};
  ClearPortNames();
  ClearShutdownRequest();
  clock::SetTimeScale(1.0);
  SetFastMode(false);
  // The subsystems, each one state object.
  shellState().Reset();
  hartState().Reset();  // ends a running monitor thread before its line closes
  linkState().Reset();
  echoState().Reset();
  procedureState().Reset();
  recipeState().Reset();
  stageSettings().Reset();
  reportsState().Reset();  // ends the office engine of an unsaved report
  recordsState().Reset();  // commits what is queued, ends the records' threads
  // A closed window queues the application's quit; it must not end the
  // next test's event loop.
  if (QCoreApplication* app = QCoreApplication::instance()) {
    QCoreApplication::removePostedEvents(app, QEvent::MetaCall);
  }
  // The window's own wiring: the tests click the strip and the buttons.
  operations() = WiredOperations();
  operationGate().Reset();
}

}  // namespace tavro::test
