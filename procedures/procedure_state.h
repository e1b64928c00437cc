#pragma once
// The program-wide state of the production procedures: the instrument
// ports (all closed at start), the stepped stage run and the runs' working
// values. Used on the user-interface thread only.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include <QPointer>
#include <QString>
#include <QTimer>

#include "link/modbus_master.h"
#include "analysis/view/position_map.h"
#include "procedures/ascii_stage_port.h"
#include "procedures/meter_port.h"
#include "procedures/table_fault.h"
#include "records/model/run_record.h"

namespace tavro {

struct ProcedureState {
  // Motion stage, one port per table kind.
  ModbusMaster stage_port_6m;
  ModbusMaster stage_port_4m;
  uint8_t drive_slave = 1;  // the 4 m drive's address
  AsciiStagePort stage_port_2m;

  // Stepped stage run (Timer4).
  int32_t autotest_target = 0;  // table position, mm
  int32_t autotest_ticks = 0;
  int32_t autotest_due = 0;
  bool autotest_started = false;
  QPointer<QTimer> autotest_timer;  // the window's Timer4 once a run has started

  MeterPort meter_port;

  // Distance calibration.
  std::array<int32_t, kCalibrationEntries> calib_positions{};
  float low_reference = 0;
  int32_t low_position = 0;

  // Current calibration.
  uint8_t cal_iterations = 0;

  // The meter's answer to "*IDN?" and the port it came from.
  QString meter_identity;
  QString meter_identity_port;
  // The one-button run's record while its chain runs, and how the last
  // procedure of the chain ended.
  QString one_button_run;
  std::optional<Outcome> one_button_last;
  RunKind one_button_last_kind = RunKind::kOneButton;
  QString one_button_message;
  // The echo check after the chain's QC test: nothing when skipped or not
  // reached.
  std::optional<Outcome> one_button_echo;
  QString one_button_echo_message;

  // "Auto" reads a curve at each table position ("[ECHO]
  // CurvePerPosition=ON"); the curves of the run going on.
  bool curve_per_position = false;
  std::vector<PositionCurve> position_curves;

  // Closes every port and returns to the state at start.
  void Reset();
};

ProcedureState& procedureState();

}  // namespace tavro
