/*
 * Runs the current-output calibration as a meter-driven state machine: each iteration waits a
 * second, reads the external meter, performs the step for the current state, then moves on with
 * NextCurrentCalState. The calibration button doubles as the stop control: its caption reads
 * "Stop" during a run, and Stopped() treats the original caption, or a shutdown, as a stop. Writes
 * that must land go through the checked writes, and a failed one ends the run with a message
 * naming the register. Trim steps read the DAC value, record the meter reading against the target
 * and write back a corrected DAC value.
 */
#include "procedures/current_calibration.h"

#include <cmath>

#include "widgets/window_controls.h"
#include "link/register_map.h"
#include "link/shutdown.h"
#include "link/wait.h"
#include "procedures/checked_writes.h"
#include "procedures/current_cal_states.h"
#include "procedures/dac_step.h"
#include "procedures/log_number.h"
#include "procedures/meter_procedure.h"
#include "procedures/meter_reading.h"
#include "procedures/one_button_chain.h"
#include "procedures/procedure_activity.h"
#include "procedures/procedure_controls.h"
#include "procedures/procedure_state.h"
#include "procedures/qc_verify.h"
#include "procedures/run_guard.h"
#include "procedures/run_recording.h"
#include "procedures/stepped_run.h"
#include "connection/control/transmitter_io.h"
#include "widgets/main_window_handles.h"

namespace tavro {
namespace {

constexpr int kCalibrationButton = 9;
constexpr int kAccuracyField = 63;
constexpr int kOutputSelectChoice = 17;
constexpr int kMeterPortChoice = 18;
constexpr int kDacReadAttempts = 3;
constexpr uint16_t kForcedCurrent2 = reg::forcedCurrent + 2;

const QString kCalibration = QStringLiteral("Calibration");

// This relies on the caption being "Stop" while a run is active; once it is set back to
// "Calibration", every later call reports a stop.
bool Stopped() { return ButtonCaption(kCalibrationButton) == kCalibration || ShutdownRequested(); }

QString CurrentCalStepName(CurrentCalState state) {
  switch (state) {
    case CurrentCalState::kEnterCalMode: return QStringLiteral("calibration mode");
    case CurrentCalState::kForce4mA: return QStringLiteral("force 4 mA");
    case CurrentCalState::kTrim4mA: return QStringLiteral("4 mA trim");
    case CurrentCalState::kForce20mA: return QStringLiteral("force 20 mA");
    case CurrentCalState::kTrim20mA: return QStringLiteral("20 mA trim");
    case CurrentCalState::kFinish: return QStringLiteral("finish");
  }
  return {};
}

// False, after a message naming the register (or "Run Stop" when the
// operator's stop closed the meter and the link), when a write stayed
// unanswered: an output that was never forced, or a calibration never left
// or saved, must not be reported as calibrated.
bool Written(bool written, uint16_t reg, const char* what, const char* consequence) {
  if (written) return true;
  if (Stopped()) {
    LogLine(QStringLiteral("Run Stop"));
  } else {
    ShowNotWritten(reg, QString::fromLatin1(what), QString::fromLatin1(consequence));
  }
  return false;
}

bool SetCalibrationMode(uint16_t value, const char* consequence) {
  // Writes three consecutive registers starting at currentCalMode; the first one left unconfirmed
  // ends the loop and leaves the later ones unwritten.
  for (uint16_t k = 0; k < 3; ++k) {
    const auto reg = static_cast<uint16_t>(reg::currentCalMode + k);
    if (!Written(WriteWordChecked(reg, value), reg, "calibration mode", consequence)) return false;
  }
  return true;
}

bool ForceCurrent(float milliamperes) {
  const char* consequence = "the output was not forced, the current calibration ended";
  // Both forcedCurrent and the register two above it receive the value; the second is written only
  // after the first is confirmed.
  return Written(WriteFloatChecked(reg::forcedCurrent, milliamperes), reg::forcedCurrent, "forced current",
                 consequence) &&
         Written(WriteFloatChecked(kForcedCurrent2, milliamperes), kForcedCurrent2, "forced current", consequence);
}

// Leaves calibration mode and commits the DAC values.
bool Finish() {
  // Calibration mode is left before the commit flags are set, flag 1 before flag 0; any failure
  // stops the sequence at that point.
  if (!SetCalibrationMode(0, "the transmitter is still in calibration mode")) return false;
  for (uint16_t flag : {reg::commitFlag1, reg::commitFlag0}) {
    if (!Written(WriteWordChecked(flag, 1), flag, "commit", "the calibrated DAC values are not saved")) return false;
  }
  return true;
}

// One correction at `target`: the band DacStep gave, or -1 when the DAC
// value could not be read (a value computed from stale reply bytes must
// not be written).
int Trim(uint16_t dacRegister, float target, float reading) {
  uint16_t dac = 0;
  bool read = false;
  // Up to kDacReadAttempts reads, stopping at the first success.
  for (int attempt = 0; attempt < kDacReadAttempts && !read; ++attempt) read = ReadWord(dacRegister, dac);
  if (!read) {
    LogLine(QStringLiteral("DAC Value not read in %1 attempts").arg(kDacReadAttempts));
    return -1;
  }
  LogLine(QStringLiteral("DAC Value:%1").arg(dac));
  LogLine(QStringLiteral("HP meter measure value :") + LogNumber(reading) + QStringLiteral("  mA"));
  const auto accuracy = static_cast<float>(FieldFloat(kAccuracyField));
  RecordStep(Reading({}, QStringLiteral("DAC value"), dac, QStringLiteral("code")));
  // The sign of the reading is the leads' (reversed leads read negative):
  // the magnitude is what is held against the target.
  Measurement current = Reading({}, QStringLiteral("current"), std::fabs(reading), QStringLiteral("mA"),
                                target - accuracy, target + accuracy);
  // For a negative reading, the recorded value is the magnitude and the text shows the signed
  // reading after "read as ".
  if (reading < 0) current.text = QStringLiteral("read as ") + LogNumber(reading);
  // The limits are target ± Accuracy: with Accuracy 0.01 at 4 mA, the magnitude must lie between
  // 3.99 and 4.01.
  RecordStep(current);
  const int band = DacStep(accuracy, target, reading, dac);
  // Band 0 leaves the DAC register alone; otherwise dac, as it stands after DacStep, is written
  // back, and that write's result does not change the band returned.
  if (band != 0) WriteWord(dacRegister, dac);
  return band;
}

}  // namespace

void CurrentCalibration() {
  if (StillEnding(kCalibrationButton, kCalibration)) return;
  if (!StartMeterProcedure(kCalibrationButton, kCalibration, "Device is not Connected!\n")) return;
  const ActiveRun run(kCalibrationButton);
  MeterPort& meter = procedureState().meter_port;
  StopSteppedRun(QStringLiteral("a calibration started"));
  MeterSetupCurrent(meter);
  IdentifyMeter(meter, ChoiceText(kMeterPortChoice));
  ProcedureRecord record(RunKind::kCurrentCalibration, true);
  RecordRunField(QStringLiteral("Accuracy"), FieldText(kAccuracyField));
  RecordRunField(QStringLiteral("Output Select"), ChoiceText(kOutputSelectChoice));
  SetButtonCaption(kCalibrationButton, QStringLiteral("Stop"));
  // This closes the meter in the error branch below and is also passed to RestoringCaptionOnError.
  const auto closeMeter = [] {
    MeterPort& port = procedureState().meter_port;
    if (port.IsOpen()) port.Close();
  };
  if (RestoringCaptionOnError(kCalibrationButton, kCalibration, closeMeter, RunCurrentCalibration)) {
    SetButtonCaption(kCalibrationButton, kCalibration);
    record.End(Outcome::kPass);
    if (OneButtonRunActive()) QcVerify();
  } else {
    // EndFailed must come before the caption is restored: once "Calibration" is back on the
    // button, Stopped() would report every failure as a stop.
    record.EndFailed(Stopped());
    SetButtonCaption(kCalibrationButton, kCalibration);
    LogLine(QStringLiteral("    =====current  calibration  ERROR!!!!!====="));
    // The next run opens the meter again from "HP Port", which the
    // operator may have corrected meanwhile.
    closeMeter();
  }
}

bool RunCurrentCalibration() {
  ProcedureState& state = procedureState();
  const DacRegisters dac = DacRegistersFor(ChoiceIndex(kOutputSelectChoice));
  CurrentCalState calState = CurrentCalState::kEnterCalMode;
  // The counter lives in the shared procedure state and is reset at the start of each run.
  state.cal_iterations = 0;
  // The limit counts iterations, not trims: the shortest run takes six (mode, force 4 mA, one
  // trim, force 20 mA, one trim, finish), leaving 54 for repeated trims.
  while (state.cal_iterations < kMaxCalIterations) {
    if (Stopped()) {
      LogLine(QStringLiteral("Run Stop"));
      return false;
    }
    // A one-second pause in 10 ms steps that pumps events and steps the progress bar; during a
    // shutdown it returns at once.
    WaitWithProgress(1000);
    // A stop clicked during the wait closed the meter: a stop, not a
    // reading fault.
    if (Stopped()) {
      LogLine(QStringLiteral("Run Stop"));
      return false;
    }
    // The meter is read in every state, including those that only write, and a reading of exactly
    // 0 ends the run in any state.
    const auto reading = static_cast<float>(ParseMeterReading(MeterRead(state.meter_port)));
    if (reading == 0) {
      LogLine(QStringLiteral("!!!HP meter measure value Error:") + LogNumber(reading) + QStringLiteral("  mA"));
      return false;
    }
    int band = 0;
    // Names the step in the run record before it runs, so a failure inside it is recorded under
    // this state.
    SetRecordStep(CurrentCalStepName(calState));
    switch (calState) {
      case CurrentCalState::kEnterCalMode:
        if (!SetCalibrationMode(1, "the output cannot be forced, the current calibration ended")) return false;
        break;
      case CurrentCalState::kForce4mA:
        LogLine(QStringLiteral("==>current  calibration  START!!!"));
        LogLine(QStringLiteral("==>calibration 4mA output"));
        if (!ForceCurrent(4.0f)) return false;
        break;
      case CurrentCalState::kTrim4mA: band = Trim(dac.at4mA, 4.0f, reading); break;
      case CurrentCalState::kForce20mA:
        LogLine(QStringLiteral("==>calibration 20mA output"));
        if (!ForceCurrent(20.0f)) return false;
        break;
      case CurrentCalState::kTrim20mA: band = Trim(dac.at20mA, 20.0f, reading); break;
      case CurrentCalState::kFinish:
        if (!Finish()) return false;
        LogLine(QStringLiteral("==>current  calibration  Finish!!!!"));
        // This is the only successful exit; it returns before the counter advances.
        return true;
    }
    // A band of -1 means Trim could not read the DAC value, so nothing was written and the run
    // ends.
    if (band < 0) return false;
    calState = NextCurrentCalState(calState, band);
    state.cal_iterations += 1;
  }
  // Reaching kMaxCalIterations without arriving at kFinish fails the run.
  return false;
}

}  // namespace tavro
