/*
 * Turns the Chart page's stage buttons into commands for whichever of the three tables "Table
 * Type" selects, and each call reads that selection again. A typed position in millimetres becomes
 * a relative target once motor_offset is subtracted. It is checked by WithinTravel, then passed to
 * the 6 m or 4 m Modbus sequences or to the 2 m ASCII port, all kept in procedureState().
 * TableFree blocks every button that moves the table while a procedure runs. StageAutoTest starts
 * Timer4, and each Timer4Timer tick counts towards Delay Time and steps the 6 m target by the Move
 * To value until it reaches the High Point.
 */
#include "procedures/stage_operations.h"

#include <QTimer>

#include "widgets/window_controls.h"
#include "link/message_box.h"
#include "link/clock.h"
#include "widgets/conversion.h"
#include "procedures/procedure_activity.h"
#include "procedures/procedure_controls.h"
#include "procedures/procedure_state.h"
#include "procedures/servo_sequences.h"
#include "procedures/stage_reach.h"
#include "procedures/stage_settings.h"
#include "procedures/stepped_run.h"
#include "widgets/main_window_handles.h"

namespace tavro {
namespace {

// Window control indexes passed to ChoiceIndex, FieldInt and the button helpers;
// two_point_calibration.cpp uses the same Table Type, Low, High and Delay indexes.
constexpr int kTableTypeChoice = 15;
constexpr int kMotorPortChoice = 16;
constexpr int kLowPointField = 55;
constexpr int kHighPointField = 56;
constexpr int kDelayTimeField = 57;
constexpr int kMoveToField = 58;
constexpr int kConnectButton = 2;

// On the 6 m table Move To takes Delay Time as its speed, capped here: Delay 500 moves at 200,
// Delay 120 at 120.
constexpr uint16_t kMoveToMaxSpeed6m = 200;
constexpr uint16_t kMoveToSpeed4m = 1000;
constexpr uint16_t kCalibrationSpeed6m = 150;
constexpr uint16_t kCalibrationSpeed4m = 100;
constexpr uint16_t kAutoTestStartSpeed = 200;
constexpr uint16_t kStepSpeed = 1000;
// The pause between the 2 m controller's set-up commands, in milliseconds.
constexpr int kAsciiPauseMs = 100;

// Only the selected table's port counts; the 6 m case breaks out to the final return, so every
// kind yields a result.
bool PortOpen(StageKind kind) {
  ProcedureState& state = procedureState();
  switch (kind) {
    case StageKind::k4m: return state.stage_port_4m.IsOpen();
    case StageKind::k2m: return state.stage_port_2m.IsOpen();
    case StageKind::k6m: break;
  }
  return state.stage_port_6m.IsOpen();
}

// Used when the window is rebuilt, so any open port re-enables the stage buttons, whatever Table
// Type now shows.
bool AnyPortOpen() { return PortOpen(StageKind::k6m) || PortOpen(StageKind::k4m) || PortOpen(StageKind::k2m); }

bool Move6mTo(int32_t relative, uint16_t speed) {
  return Move6m(procedureState().stage_port_6m, TargetWords6m(relative), speed);
}

bool Move4mTo(int32_t relative, uint16_t speed) {
  ProcedureState& state = procedureState();
  return Move4m(state.stage_port_4m, state.drive_slave, TargetWords4m(relative), speed);
}

// The 2 m move is one ASCII command, so its result is only what Send reports.
bool Move2mTo(int32_t relative) { return procedureState().stage_port_2m.Send(AsciiMoveCommand(StepsFor2m(relative))); }

// Sends the set-up commands in the listed order, ignores each Send result and sleeps kAsciiPauseMs
// after every command, the last one included.
void InitialiseAscii() {
  AsciiStagePort& port = procedureState().stage_port_2m;
  for (const char* command : {"@01HSPD=7000", "@01LSPD=1400", "@01PX=0", "@01EX=0", "@01abs"}) {
    port.Send(command);
    clock::Sleep(kAsciiPauseMs);
  }
}

void Initialise(StageKind kind) {
  ProcedureState& state = procedureState();
  switch (kind) {
    case StageKind::k6m: Initialise6m(state.stage_port_6m); break;
    // Initialise4m takes drive_slave by reference, so the slave used by later 4 m moves and homing
    // comes from this shared state.
    case StageKind::k4m: Initialise4m(state.stage_port_4m, state.drive_slave); break;
    case StageKind::k2m: InitialiseAscii(); break;
  }
}

// Buttons 0 to 5 inclusive, Connect (2) among them, so callers that disable them enable Connect
// again afterwards.
void EnableStageButtons(bool enabled) {
  for (int k = 0; k <= 5; ++k) EnableButton(k, enabled);
}

// False, after the message, when a procedure measures at the table's
// position: the table must stay where it is.
bool TableFree() {
  if (!ProcedureRunning()) return true;
  ShowMessage(kStageBusyMessage);
  return false;
}

// False, after the message, for a table position out of the table's reach.
bool Reachable(int32_t position, int32_t relative) {
  const StageSettings& settings = stageSettings();
  // A negative relative position or one beyond travel_limit is refused; the message quotes the
  // requested position, not the relative one.
  if (WithinTravel(relative, settings.travel_limit)) return true;
  ShowMessage(OutOfTravelMessage(position, settings.motor_offset, settings.travel_limit));
  return false;
}

}  // namespace

// Selection 1 is the 4 m table and 2 the 2 m table; anything else, -1 included, is the 6 m table.
StageKind SelectedStageKind() { return StageKindFromSelection(ChoiceIndex(kTableTypeChoice)); }

// Works as a toggle: if the selected table's port is open it is closed, otherwise it is opened
// from the Motor Port choice and the table is set up.
void StageConnect() {
  ProcedureState& state = procedureState();
  const StageKind kind = SelectedStageKind();
  if (PortOpen(kind)) {
    // Any running stepped run ends before a port closes, whichever table is selected.
    StopSteppedRun(QStringLiteral("the Motor Port closed"));
    switch (kind) {
      case StageKind::k6m:
        // Servo off is written while the 6 m port is still open; after Close it could not be sent.
        ServoOff6m(state.stage_port_6m);
        state.stage_port_6m.Close();
        break;
      case StageKind::k4m: state.stage_port_4m.Close(); break;
      case StageKind::k2m: state.stage_port_2m.Close(); break;
    }
    // This also disables Connect, which is why Connect is enabled again on the next line.
    EnableStageButtons(false);
    EnableButton(kConnectButton, true);
    SetButtonCaption(kConnectButton, QStringLiteral("Connect"));
    return;
  }
  const std::string port = ChoiceText(kMotorPortChoice).toStdString();
  bool opened = false;
  switch (kind) {
    case StageKind::k6m: opened = state.stage_port_6m.Open(port, 9600, 8, 0, 2); break;
    case StageKind::k4m: opened = state.stage_port_4m.Open(port, 9600, 8, 0, 2); break;
    case StageKind::k2m: opened = state.stage_port_2m.Open(port, 9600, 8, 0, 0); break;
  }
  // If the open fails nothing changes: the buttons keep their state and no set-up is sent.
  if (!opened) return;
  EnableStageButtons(true);
  SetButtonCaption(kConnectButton, QStringLiteral("Stop"));
  // Set-up runs right after a successful open, once the buttons already show the port as
  // connected.
  Initialise(kind);
}

void StageInitial() {
  if (!TableFree()) return;
  Initialise(SelectedStageKind());
}

void StageOrigin() {
  if (!TableFree()) return;
  ProcedureState& state = procedureState();
  switch (SelectedStageKind()) {
    case StageKind::k6m: Home6m(state.stage_port_6m); break;
    case StageKind::k4m: Home4m(state.stage_port_4m, state.drive_slave); break;
    // Homing the 2 m table is a single ASCII command whose result is ignored.
    case StageKind::k2m: state.stage_port_2m.Send("@01H-"); break;
  }
}

// The text checks come before the port check, so an empty or too-large value gets its message even
// with no port open; a closed port then returns without a message.
void StageMoveTo() {
  const int32_t delay = FieldInt(kDelayTimeField);
  // Only the 6 m move uses this speed; the 4 m table moves at kMoveToSpeed4m and the 2 m command
  // carries no speed.
  const auto speed = static_cast<uint16_t>(delay > kMoveToMaxSpeed6m ? kMoveToMaxSpeed6m : delay);
  const QString text = FieldText(kMoveToField);
  if (text.isEmpty()) {
    ShowMessage("請輸入移動距離");
    return;
  }
  // This first test compares the raw typed value against travel_limit before the offset is
  // subtracted: with 6000, an entry of "6000" is refused here, while "5999" goes on to Reachable.
  if (StrToFloat(text) >= stageSettings().travel_limit) {
    ShowMessage("超過可移動距離,請重新輸入");
    return;
  }
  const int32_t position = StrToInt(text);
  // Example: position 1500 with motor_offset 200 gives relative 1300.
  const int32_t relative = position - stageSettings().motor_offset;
  const StageKind kind = SelectedStageKind();
  if (!PortOpen(kind)) return;
  if (!TableFree() || !Reachable(position, relative)) return;
  switch (kind) {
    case StageKind::k6m: Move6mTo(relative, speed); break;
    case StageKind::k4m: Move4mTo(relative, kMoveToSpeed4m); break;
    case StageKind::k2m: Move2mTo(relative); break;
  }
}

bool MoveTarget(int32_t position) {
  LogLine(QStringLiteral("Move to %1mm").arg(position));
  const int32_t relative = position - stageSettings().motor_offset;
  // Reach is checked before the port, so an unreachable target gives the reach message even when
  // the port is closed.
  if (!Reachable(position, relative)) return false;
  const StageKind kind = SelectedStageKind();
  if (!PortOpen(kind)) {
    ShowMessage("Motor Port is not connected: the table cannot move");
    return false;
  }
  bool sent = false;
  switch (kind) {
    case StageKind::k4m: sent = Move4mTo(relative, kCalibrationSpeed4m); break;
    case StageKind::k2m: sent = Move2mTo(relative); break;
    case StageKind::k6m: sent = Move6mTo(relative, kCalibrationSpeed6m); break;
  }
  if (!sent) {
    ShowMessage(QStringLiteral("The move to %1 mm was not sent: the stage did not answer").arg(position).toStdString());
  }
  return sent;
}

// Only the 6 m table steps; the 4 m and 2 m tables are sent to relative 0, the motor offset
// position, and no run starts.
void StageAutoTest(QTimer& timer4) {
  if (!TableFree()) return;
  const int32_t low = FieldInt(kLowPointField);
  const int32_t relative = low - stageSettings().motor_offset;
  switch (SelectedStageKind()) {
    // Move4mTo's result is ignored here.
    case StageKind::k4m: Move4mTo(0, kMoveToSpeed4m); return;
    case StageKind::k2m: procedureState().stage_port_2m.Send(AsciiMoveCommand(0)); return;
    case StageKind::k6m: break;
  }
  if (!Reachable(low, relative)) return;
  ProcedureState& state = procedureState();
  // Clearing autotest_started makes the first tick reload autotest_target from the Low Point
  // field.
  state.autotest_ticks = 0;
  state.autotest_started = false;
  // The start move to the Low Point runs at kAutoTestStartSpeed, before Timer4 starts.
  Move6mTo(relative, kAutoTestStartSpeed);
  StartSteppedRun(timer4);
}

// When the tick count passes Delay Time a step becomes due and the count restarts, so Delay 3
// gives a step every fourth tick; each due step adds Move To to the target while it stays below
// High Point minus offset.
void Timer4Timer(QTimer& timer4) {
  ProcedureState& state = procedureState();
  // A procedure that measures owns the table; starting one ends the run,
  // this catches a run that got going again under it.
  if (ProcedureRunning()) {
    StopSteppedRun(QStringLiteral("a calibration or QC test is running"));
    return;
  }
  // The fields are read on every tick, so edits made during a run take effect at once.
  int32_t delay = 0, low = 0, high = 0;
  try {
    delay = FieldInt(kDelayTimeField);
    low = FieldInt(kLowPointField);
    high = FieldInt(kHighPointField);
  } catch (...) {
    // Once: the next tick would raise the same error again.
    StopSteppedRun(QStringLiteral("a field does not convert"));
    // The exception is thrown again after the run stops, so the caller sees the conversion error
    // once.
    throw;
  }
  if (!state.autotest_started) {
    // Example: Low 500, offset 100 and Move To 250 give a starting target of 400, and the first
    // step moves to relative 650.
    state.autotest_target = low - stageSettings().motor_offset;
    state.autotest_started = true;
  }
  state.autotest_ticks += 1;
  if (state.autotest_ticks > delay) {
    state.autotest_due = 1;
    state.autotest_ticks = 0;
  }
  // With the 6 m port closed the due flag stays set and the step waits; this checks the 6 m port
  // whatever Table Type shows.
  if (state.autotest_due != 1 || !state.stage_port_6m.IsOpen()) return;
  state.autotest_due = 0;
  int32_t step = 0;
  try {
    step = FieldInt(kMoveToField);
  } catch (...) {
    StopSteppedRun(QStringLiteral("a field does not convert"));
    throw;
  }
  state.autotest_target += step;
  // The comparison is strict: Low 500, High 1000, offset 0 and step 250 move to 750, then target
  // 1000 ends the run without moving there.
  if (high - stageSettings().motor_offset > state.autotest_target) {
    // A step out of reach ends the run without moving the table.
    if (!WithinTravel(state.autotest_target, stageSettings().travel_limit)) {
      StopSteppedRun(QStringLiteral("the next step is out of the table's reach"));
      return;
    }
    Move6mTo(state.autotest_target, kStepSpeed);
  } else {
    // An empty reason logs "Auto Test End".
    StopSteppedRun(QString());
    timer4.stop();
    // The run ends at the Low Point value itself, no offset taken off.
    if (WithinTravel(low, stageSettings().travel_limit)) Move6mTo(low, kStepSpeed);
  }
}

// After the window is rebuilt, the buttons and the Auto Test caption are shown again for any open
// port and any running run.
void ShowStageState() {
  if (!AnyPortOpen()) return;
  EnableStageButtons(true);
  SetButtonCaption(kConnectButton, QStringLiteral("Stop"));
  ShowSteppedRun();
}

}  // namespace tavro
