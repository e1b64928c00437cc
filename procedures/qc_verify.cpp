/*
 * Runs the QC verify test. QcVerify refuses a click while a stopped test is still ending, prepares
 * the meter, opens a ProcedureRecord and hands the measuring loop to RunQcVerify. Afterwards it
 * ends the record from the result field and, inside a one-button chain, runs the echo check.
 * RunQcVerify reads the fields once and plans the targets. For each target it moves the stage,
 * waits, reads the meter current, converts it to a distance, then records and reports the error.
 * The Verify button's caption is both the running indicator and the stop signal that Stopped
 * polls.
 */
#include "procedures/qc_verify.h"

#include "link/shutdown.h"
#include "link/wait.h"
#include "procedures/echo_check_step.h"
#include "procedures/log_number.h"
#include "procedures/meter_procedure.h"
#include "procedures/meter_reading.h"
#include "procedures/one_button_chain.h"
#include "procedures/procedure_activity.h"
#include "procedures/procedure_state.h"
#include "procedures/qc_plan.h"
#include "procedures/run_recording.h"
#include "procedures/stage_operations.h"
#include "procedures/stepped_run.h"
#include "reports/qc_report.h"
#include "widgets/conversion.h"
#include "widgets/main_window_handles.h"
#include "widgets/window_controls.h"

namespace tavro {
namespace {

constexpr int kVerifyButton = 10;
constexpr int kStartField = 64;
constexpr int kIntervalField = 65;
constexpr int kToleranceField = 66;
constexpr int kEndField = 67;
constexpr int kDelayField = 68;
constexpr int kResultField = 69;
constexpr int kMaxLevelField = 33;
constexpr int kMinLevelField = 34;
constexpr int kMeterPortChoice = 18;

const QString kVerify = QStringLiteral("Verify");

// The fields as read once at the test's start; edits made during the run do not change the plan.
struct QcInputs {
  int32_t start;
  int32_t end;
  int32_t interval;
  int32_t delayMs;
  double tolerance;
  double maxLevel;
  double minLevel;
};

// An interval field that reads as 0 selects the five-point plan in QcTargets.
QcInputs ReadInputs() {
  return {StrToIntOrZero(FieldText(kStartField)),     StrToIntOrZero(FieldText(kEndField)),
          StrToIntOrZero(FieldText(kIntervalField)),  StrToIntOrZero(FieldText(kDelayField)),
          StrToFloatOrZero(FieldText(kToleranceField)), StrToFloatOrZero(FieldText(kMaxLevelField)),
          StrToFloatOrZero(FieldText(kMinLevelField))};
}

// A stop click sets the caption back to "Verify", so that caption seen mid-run means stop; a
// shutdown request stops the test too.
bool Stopped() { return ButtonCaption(kVerifyButton) == kVerify || ShutdownRequested(); }

void RecordQcInputs(const QcInputs& in) {
  RecordRunField(QStringLiteral("Start Position"), QString::number(in.start));
  RecordRunField(QStringLiteral("End Position"), QString::number(in.end));
  RecordRunField(QStringLiteral("Interval"), QString::number(in.interval));
  RecordRunField(QStringLiteral("Delay Time"), QString::number(in.delayMs));
  RecordRunField(QStringLiteral("Tolerance"), QString::number(in.tolerance, 'g', 15));
  RecordRunField(QStringLiteral("Max Level"), QString::number(in.maxLevel, 'g', 15));
  RecordRunField(QStringLiteral("Min Level"), QString::number(in.minLevel, 'g', 15));
}

}  // namespace

void QcVerify() {
  // A click while a stopped test is still ending is dropped before anything touches the meter.
  if (StillEnding(kVerifyButton, kVerify)) return;
  if (!StartMeterProcedure(kVerifyButton, kVerify, "Device is Pulse Calibratin!\n")) return;
  // From here until QcVerify returns, RunActive(10) is true whatever the caption shows.
  const ActiveRun run(kVerifyButton);
  MeterPort& meter = procedureState().meter_port;
  // Any stepped stage run is stopped first, so that it cannot move the table during the test.
  StopSteppedRun(QStringLiteral("the QC test started"));
  SetButtonCaption(kVerifyButton, QStringLiteral("TESTING."));
  MeterSetupCurrent(meter);
  IdentifyMeter(meter, ChoiceText(kMeterPortChoice));
  // The record takes the meter identity from the procedure state, so IdentifyMeter has to run
  // before it is built.
  ProcedureRecord record(RunKind::kQcVerify, true);
  bool completed = false;
  try {
    completed = RunQcVerify();
  } catch (...) {
    // A field that does not convert: its message comes from the top, and
    // the button must not stay in "TESTING.".
    SetButtonCaption(kVerifyButton, kVerify);
    if (meter.IsOpen()) meter.Close();
    throw;
  }
  // A completed test ends the record with the verdict in field 69. An incomplete one ends as
  // stopped when the caption or a shutdown says so; otherwise it ends as an error carrying the
  // last log line.
  if (completed) {
    const bool passed = FieldText(kResultField) == QLatin1String("PASS");
    record.End(passed ? Outcome::kPass : Outcome::kFail);
  } else {
    record.EndFailed(Stopped());
  }
  SetButtonCaption(kVerifyButton, kVerify);
  if (completed) {
    // Only a completed test inside a one-button run goes on to the echo check. The chain's record
    // combines that check's outcome with the QC verdict when the chain ends.
    if (OneButtonRunActive()) {
      // The chain's last step, after the QC test: the unit's curve.
      ProcedureState& state = procedureState();
      const EchoStepOutcome echo = RunEchoCheckStep(state.one_button_run);
      state.one_button_echo = echo.outcome;
      state.one_button_echo_message = echo.message;
      SetButtonCaption(kOneButton, QStringLiteral("懶人按鈕"));
    }
  } else {
    // A completed test already closed the meter in RunQcVerify; an incomplete one closes it below.
    LogLine(QStringLiteral("=======測試結束!!======="));
    // The next test opens the meter again from "HP Port".
    if (meter.IsOpen()) meter.Close();
  }
}

bool RunQcVerify() {
  const QcInputs in = ReadInputs();
  const std::vector<int32_t> targets = QcTargets(in.start, in.end, in.interval);
  // The report template is sized to the number of targets. If it cannot be opened, the test counts
  // as not completed and QcVerify closes the meter.
  if (!OpenReportTemplate(static_cast<int>(targets.size()))) return false;
  WriteReportHeader();
  LogLine(QStringLiteral("=======QC Verify Test!!======="));
  LogLine(QStringLiteral("誤差範圍(mm):==>>+/- ") + LogNumber(in.tolerance));
  MeterPort& meter = procedureState().meter_port;
  RecordQcInputs(in);
  // A test that measured nothing has shown nothing to pass.
  bool failed = targets.empty();
  for (size_t k = 0; k < targets.size(); ++k) {
    // Checked before each point, so a stop takes effect before the next move and never in the
    // middle of a point.
    if (Stopped()) {
      LogLine(QStringLiteral("Run Stop"));
      return false;
    }
    const int32_t target = targets[k];
    // A failed move ends the test as not completed; the points already taken stay in the record.
    if (!MoveTarget(target)) return false;
    WaitWithProgress(in.delayMs);
    const auto current = static_cast<float>(ParseMeterReading(MeterRead(meter)));
    const double distance = CurrentToDistance(current, in.minLevel, in.maxLevel);
    // Example: levels of 5000 mm at 4 mA and 500 mm at 20 mA turn a 12 mA reading into 2750 mm,
    // which at target 2750 is an error of 0.
    const double error = distance - target;
    LogLine(QStringLiteral(" 量測電流:") + LogNumber(current) + QStringLiteral(" 量測距離:") + LogNumber(distance) +
            QStringLiteral("  誤差(mm):") + LogNumber(error));
    // The point is in the record before the report holds it.
    SetRecordStep(QStringLiteral("point %1").arg(k + 1), target);
    RecordStep(Reading({}, QStringLiteral("current"), current, QStringLiteral("mA")));
    RecordStep(Reading({}, QStringLiteral("distance"), distance, QStringLiteral("mm")));
    // The error reading carries the tolerance as its limits on both sides, and its verdict uses
    // the same rule that decides the overall result.
    Measurement errorReading =
        Reading({}, QStringLiteral("error"), error, QStringLiteral("mm"), -in.tolerance, in.tolerance);
    errorReading.verdict = QcPointPasses(error, in.tolerance) ? Verdict::kPass : Verdict::kFail;
    RecordStep(errorReading);
    // The report's point k gets the target and the raw current, not the computed distance.
    WriteReportPoint(static_cast<int>(k), target, current);
    if (!QcPointPasses(error, in.tolerance)) failed = true;
  }
  // FAIL if any point failed or there were no targets at all; QcVerify reads this text back to
  // choose the record's outcome.
  SetFieldText(kResultField, failed ? QStringLiteral("FAIL") : QStringLiteral("PASS"));
  FinishReport();
  if (meter.IsOpen()) meter.Close();
  return true;
}

}  // namespace tavro
