#include "procedures/current_calibration.h"

#include "widgets/window_controls.h"
#include "link/register_map.h"
#include "link/shutdown.h"
#include "link/wait.h"
#include "procedures/current_cal_states.h"
#include "procedures/dac_step.h"
#include "procedures/log_number.h"
#include "procedures/meter_procedure.h"
#include "procedures/meter_reading.h"
#include "procedures/one_button_chain.h"
#include "procedures/procedure_controls.h"
#include "procedures/procedure_state.h"
#include "procedures/qc_verify.h"
#include "connection/control/transmitter_io.h"
#include "widgets/main_window_handles.h"

namespace tavro {
namespace {

constexpr int kCalibrationButton = 9;
constexpr int kAccuracyField = 63;
constexpr int kOutputSelectChoice = 17;
constexpr int kDacReadAttempts = 3;
constexpr uint16_t kForcedCurrent2 = reg::forcedCurrent + 2;

const QString kCalibration = QStringLiteral("Calibration");

bool Stopped() { return ButtonCaption(kCalibrationButton) == kCalibration || ShutdownRequested(); }

void SetCalibrationMode(uint16_t value) {
  for (uint16_t k = 0; k < 3; ++k) WriteWord(static_cast<uint16_t>(reg::currentCalMode + k), value);
}

void ForceCurrent(float milliamperes) {
  WriteFloat(reg::forcedCurrent, milliamperes);
  WriteFloat(kForcedCurrent2, milliamperes);
}

// One correction at `target`: the band DacStep gave, or -1 when the DAC
// value could not be read (a value computed from stale reply bytes must
// not be written).
int Trim(uint16_t dacRegister, float target, float reading) {
  uint16_t dac = 0;
  bool read = false;
  for (int attempt = 0; attempt < kDacReadAttempts && !read; ++attempt) read = ReadWord(dacRegister, dac);
  if (!read) {
    LogLine(QStringLiteral("DAC Value not read in %1 attempts").arg(kDacReadAttempts));
    return -1;
  }
  LogLine(QStringLiteral("DAC Value:%1").arg(dac));
  LogLine(QStringLiteral("HP meter measure value :") + LogNumber(reading) + QStringLiteral("  mA"));
  const auto accuracy = static_cast<float>(FieldFloat(kAccuracyField));
  const int band = DacStep(accuracy, target, reading, dac);
  if (band != 0) WriteWord(dacRegister, dac);
  return band;
}

}  // namespace

void CurrentCalibration() {
  if (!StartMeterProcedure(kCalibrationButton, kCalibration, "Device is not Connected!\n")) return;
  MeterPort& meter = procedureState().meter_port;
  MeterSetupCurrent(meter);
  SetButtonCaption(kCalibrationButton, QStringLiteral("Stop"));
  if (RunCurrentCalibration()) {
    SetButtonCaption(kCalibrationButton, kCalibration);
    if (OneButtonRunActive()) QcVerify();
  } else {
    SetButtonCaption(kCalibrationButton, kCalibration);
    LogLine(QStringLiteral("    =====current  calibration  ERROR!!!!!====="));
  }
}

bool RunCurrentCalibration() {
  ProcedureState& state = procedureState();
  const DacRegisters dac = DacRegistersFor(ChoiceIndex(kOutputSelectChoice));
  CurrentCalState calState = CurrentCalState::kEnterCalMode;
  state.cal_iterations = 0;
  while (state.cal_iterations < kMaxCalIterations) {
    if (Stopped()) {
      LogLine(QStringLiteral("Run Stop"));
      return false;
    }
    WaitWithProgress(1000);
    // A stop clicked during the wait closed the meter: a stop, not a
    // reading fault.
    if (Stopped()) {
      LogLine(QStringLiteral("Run Stop"));
      return false;
    }
    const auto reading = static_cast<float>(ParseMeterReading(MeterRead(state.meter_port)));
    if (reading == 0) {
      LogLine(QStringLiteral("!!!HP meter measure value Error:") + LogNumber(reading) + QStringLiteral("  mA"));
      return false;
    }
    int band = 0;
    switch (calState) {
      case CurrentCalState::kEnterCalMode: SetCalibrationMode(1); break;
      case CurrentCalState::kForce4mA:
        LogLine(QStringLiteral("==>current  calibration  START!!!"));
        LogLine(QStringLiteral("==>calibration 4mA output"));
        ForceCurrent(4.0f);
        break;
      case CurrentCalState::kTrim4mA: band = Trim(dac.at4mA, 4.0f, reading); break;
      case CurrentCalState::kForce20mA:
        LogLine(QStringLiteral("==>calibration 20mA output"));
        ForceCurrent(20.0f);
        break;
      case CurrentCalState::kTrim20mA: band = Trim(dac.at20mA, 20.0f, reading); break;
      case CurrentCalState::kFinish:
        SetCalibrationMode(0);
        WriteWord(reg::commitFlag1, 1);
        WriteWord(reg::commitFlag0, 1);
        LogLine(QStringLiteral("==>current  calibration  Finish!!!!"));
        return true;
    }
    if (band < 0) return false;
    calState = NextCurrentCalState(calState, band);
    state.cal_iterations += 1;
  }
  return false;
}

}  // namespace tavro
