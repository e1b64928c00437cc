/*
 * Routes a page button's tag (0 to 22) to its entry in operations(), but only after the operation
 * gate admits that tag. The Scope held across the switch keeps the tag marked as running until the
 * handler returns. Unset operations are skipped. Choice and field changes go to the material,
 * table-type and probe-length rules or to the field_changed hook. StartMoveTo runs the stage move
 * through the gate under tag 4.
 */
#include "app/dispatch/dispatcher.h"

#include <QTimer>

#include "app/dispatch/operation_gate.h"
#include "app/dispatch/operations.h"
#include "app/rules/material_rule.h"
#include "app/rules/probe_length_rule.h"
#include "app/rules/table_type_rule.h"
#include "procedures/stage_settings.h"
#include "widgets/conversion.h"
#include "widgets/main_window_handles.h"
#include "widgets/window_controls.h"

namespace tavro {
namespace {

// The field whose text sets the stage's motor offset before connecting.
constexpr int kMotorOffsetField = 53;
const QString kRunning = QStringLiteral("Running....");

// Skips an operation that is unset.
void Run(const Operation& op) {
  if (op) op();
}

// Button 11 starts the automatic calibration in one-button mode; a second
// click restores the captions that the running procedures watch, and they
// stop at their next check.
void OneButtonRun() {
  const auto& autoCalibration = operations().auto_calibration;
  if (!autoCalibration) return;
  // The caption itself holds the state: any other caption starts the run, and "Running...." means
  // this is the second click, which calls nothing.
  if (ButtonCaption(11) != kRunning) {
    SetButtonCaption(11, kRunning);
    EnableButtons(13, 19, false);
    autoCalibration(true);
  } else {
    SetButtonCaption(8, QStringLiteral("Auto"));
    SetButtonCaption(9, QStringLiteral("Calibration"));
    SetButtonCaption(10, QStringLiteral("Verify"));
    SetButtonCaption(11, QStringLiteral("懶人按鈕"));
  }
}

// Button 19: the export runs in Timer1's tick.
void ExcelSave(QTimer& timer1) {
  if (!operations().timer1_tick) return;
  // Only starts timer1 and disables buttons 13 to 20; the export happens in the tick, so without
  // timer1_tick nothing starts.
  timer1.start();
  SetButtonCaption(19, QStringLiteral("....."));
  EnableButtons(13, 20, false);
}

}  // namespace

void DispatchButton(int tag, const FormTimers& timers) {
  if (tag < 0 || tag > 22) return;
  OperationGate& gate = operationGate();
  if (!gate.Admits(tag)) return;
  const OperationGate::Scope running(gate, tag);
  Operations& ops = operations();
  switch (tag) {
    case 0: Run(ops.stage_initial); break;
    case 1: Run(ops.stage_origin); break;
    case 2:
      // The offset is taken from the field at each click, before the connect that uses it.
      stageSettings().motor_offset = StrToInt(FieldText(kMotorOffsetField));
      Run(ops.stage_connect);
      break;
    case 3:
      if (ops.stage_auto_test) ops.stage_auto_test(*timers.timer4);
      break;
    case 4: Run(ops.stage_move_to); break;
    case 5: Run(ops.two_point_calibration); break;
    case 6: Run(ops.write_calibration_point); break;
    case 7: Run(ops.clear_calibration_table); break;
    case 8:
      if (ops.auto_calibration) ops.auto_calibration(false);
      break;
    case 9: Run(ops.current_calibration); break;
    case 10: Run(ops.qc_verify); break;
    case 11: OneButtonRun(); break;
    case 12: Run(ops.write_product_data); break;
    case 13:
    case 15:
    case 17:
      // The three "Get ADC" buttons map to indexes 0, 1 and 2; for example, tag 17 gives (17 - 13)
      // / 2 = 2.
      if (ops.get_adc) ops.get_adc((tag - 13) / 2, *timers.timer2);
      break;
    case 14:
    case 16:
    case 18:
      // Tags 14, 16 and 18 likewise give curve indexes 0, 1 and 2.
      if (ops.cycle_echo_view) ops.cycle_echo_view((tag - 14) / 2);
      break;
    case 19: ExcelSave(*timers.timer1); break;
    case 20:
      if (ops.echo_monitor) ops.echo_monitor(*timers.timer5);
      break;
    case 21: Run(ops.reset_transmitter); break;
    case 22: Run(ops.research_transmitter); break;
    default: break;
  }
}

void DispatchChoiceChange(int choice) {
  if (choice == 9) ApplyMaterial();
  if (choice == 15) ApplyTableType();
}

void DispatchFieldChange(int field) {
  // The probe length goes only to its rule; field_changed is not called for it.
  if (field == kProbeLengthField) {
    ApplyProbeLength();
    return;
  }
  if (operations().field_changed) operations().field_changed(field);
}

void StartMoveTo() {
  OperationGate& gate = operationGate();
  if (!gate.Admits(4)) return;
  const OperationGate::Scope running(gate, 4);
  Run(operations().stage_move_to);
}

}  // namespace tavro
