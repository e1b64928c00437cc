#include "procedures/stage_operations.h"

#include <QTimer>

#include "widgets/window_controls.h"
#include "link/message_box.h"
#include "link/clock.h"
#include "widgets/conversion.h"
#include "procedures/procedure_controls.h"
#include "procedures/procedure_state.h"
#include "procedures/servo_sequences.h"
#include "procedures/stage_settings.h"
#include "widgets/main_window_handles.h"

namespace tavro {
namespace {

constexpr int kTableTypeChoice = 15;
constexpr int kMotorPortChoice = 16;
constexpr int kLowPointField = 55;
constexpr int kHighPointField = 56;
constexpr int kDelayTimeField = 57;
constexpr int kMoveToField = 58;
constexpr int kConnectButton = 2;

constexpr uint16_t kMoveToMaxSpeed6m = 200;
constexpr uint16_t kMoveToSpeed4m = 1000;
constexpr uint16_t kCalibrationSpeed6m = 150;
constexpr uint16_t kCalibrationSpeed4m = 100;
constexpr uint16_t kAutoTestStartSpeed = 200;
constexpr uint16_t kStepSpeed = 1000;
constexpr int kAsciiPauseMs = 100;

bool PortOpen(StageKind kind) {
  ProcedureState& state = procedureState();
  switch (kind) {
    case StageKind::k4m: return state.stage_port_4m.IsOpen();
    case StageKind::k2m: return state.stage_port_2m.IsOpen();
    case StageKind::k6m: break;
  }
  return state.stage_port_6m.IsOpen();
}

void Move6mTo(int32_t relative, uint16_t speed) {
  Move6m(procedureState().stage_port_6m, TargetWords6m(relative), speed);
}

void Move4mTo(int32_t relative, uint16_t speed) {
  ProcedureState& state = procedureState();
  Move4m(state.stage_port_4m, state.drive_slave, TargetWords4m(relative), speed);
}

void Move2mTo(int32_t relative) { procedureState().stage_port_2m.Send(AsciiMoveCommand(StepsFor2m(relative))); }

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
    case StageKind::k4m: Initialise4m(state.stage_port_4m, state.drive_slave); break;
    case StageKind::k2m: InitialiseAscii(); break;
  }
}

void EnableStageButtons(bool enabled) {
  for (int k = 0; k <= 5; ++k) EnableButton(k, enabled);
}

}  // namespace

StageKind SelectedStageKind() { return StageKindFromSelection(ChoiceIndex(kTableTypeChoice)); }

void StageConnect() {
  ProcedureState& state = procedureState();
  const StageKind kind = SelectedStageKind();
  if (PortOpen(kind)) {
    switch (kind) {
      case StageKind::k6m:
        ServoOff6m(state.stage_port_6m);
        state.stage_port_6m.Close();
        break;
      case StageKind::k4m: state.stage_port_4m.Close(); break;
      case StageKind::k2m: state.stage_port_2m.Close(); break;
    }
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
  if (!opened) return;
  EnableStageButtons(true);
  SetButtonCaption(kConnectButton, QStringLiteral("Stop"));
  Initialise(kind);
}

void StageInitial() { Initialise(SelectedStageKind()); }

void StageOrigin() {
  ProcedureState& state = procedureState();
  switch (SelectedStageKind()) {
    case StageKind::k6m: Home6m(state.stage_port_6m); break;
    case StageKind::k4m: Home4m(state.stage_port_4m, state.drive_slave); break;
    case StageKind::k2m: state.stage_port_2m.Send("@01H-"); break;
  }
}

void StageMoveTo() {
  const int32_t delay = FieldInt(kDelayTimeField);
  const auto speed = static_cast<uint16_t>(delay > kMoveToMaxSpeed6m ? kMoveToMaxSpeed6m : delay);
  const QString text = FieldText(kMoveToField);
  if (text.isEmpty()) {
    ShowMessage("請輸入移動距離");
    return;
  }
  if (StrToFloat(text) >= stageSettings().travel_limit) {
    ShowMessage("超過可移動距離,請重新輸入");
    return;
  }
  const int32_t relative = StrToInt(text) - stageSettings().motor_offset;
  const StageKind kind = SelectedStageKind();
  if (!PortOpen(kind)) return;
  switch (kind) {
    case StageKind::k6m: Move6mTo(relative, speed); break;
    case StageKind::k4m: Move4mTo(relative, kMoveToSpeed4m); break;
    case StageKind::k2m: Move2mTo(relative); break;
  }
}

void MoveTarget(int32_t position) {
  LogLine(QStringLiteral("Move to %1mm").arg(position));
  const int32_t relative = position - stageSettings().motor_offset;
  switch (SelectedStageKind()) {
    case StageKind::k4m: Move4mTo(relative, kCalibrationSpeed4m); break;
    case StageKind::k2m: Move2mTo(relative); break;
    case StageKind::k6m: Move6mTo(relative, kCalibrationSpeed6m); break;
  }
}

void StageAutoTest(QTimer& timer4) {
  const int32_t low = FieldInt(kLowPointField);
  switch (SelectedStageKind()) {
    case StageKind::k4m: Move4mTo(0, kMoveToSpeed4m); return;
    case StageKind::k2m: procedureState().stage_port_2m.Send(AsciiMoveCommand(0)); return;
    case StageKind::k6m: break;
  }
  ProcedureState& state = procedureState();
  state.autotest_ticks = 0;
  state.autotest_started = false;
  Move6mTo(low - stageSettings().motor_offset, kAutoTestStartSpeed);
  timer4.start();
}

void Timer4Timer(QTimer& timer4) {
  ProcedureState& state = procedureState();
  const int32_t delay = FieldInt(kDelayTimeField);
  const int32_t low = FieldInt(kLowPointField);
  const int32_t high = FieldInt(kHighPointField);
  if (!state.autotest_started) {
    state.autotest_target = low - stageSettings().motor_offset;
    state.autotest_started = true;
  }
  state.autotest_ticks += 1;
  if (state.autotest_ticks > delay) {
    state.autotest_due = 1;
    state.autotest_ticks = 0;
  }
  if (state.autotest_due != 1 || !state.stage_port_6m.IsOpen()) return;
  state.autotest_due = 0;
  state.autotest_target += FieldInt(kMoveToField);
  if (high - stageSettings().motor_offset > state.autotest_target) {
    Move6mTo(state.autotest_target, kStepSpeed);
  } else {
    timer4.stop();
    // The run ends at the Low Point value itself, no offset taken off.
    Move6mTo(low, kStepSpeed);
  }
}

}  // namespace tavro
