/*
 * Runs the multi-point distance calibration. AutoCalibration handles the button click, checks the
 * fields and the link, opens the run record and calls RunDistanceCalibration under a guard that
 * restores the caption on error. RunDistanceCalibration builds the table positions, moves the
 * target to each one, takes a peak median and writes it with its distance into entry i, reading
 * both back. It then checks the table and commits it with two flags. ProcedureState carries
 * low_reference and low_position from the table pass into SecondPass, which in the one-button run
 * writes the two-point result. Every step polls Stopped, so a click or a shutdown ends the run at
 * the next check.
 */
#include "procedures/distance_calibration.h"

#include "connection/control/link_objects.h"
#include "link/clock.h"
#include "link/message_box.h"
#include "link/register_map.h"
#include "link/shutdown.h"
#include "link/wait.h"
#include "procedures/calibration_table.h"
#include "procedures/checked_writes.h"
#include "procedures/current_calibration.h"
#include "procedures/one_button_chain.h"
#include "procedures/procedure_activity.h"
#include "procedures/peak_readings.h"
#include "procedures/position_curves.h"
#include "procedures/procedure_controls.h"
#include "procedures/procedure_state.h"
#include "procedures/recipe_write.h"
#include "procedures/run_guard.h"
#include "procedures/run_recording.h"
#include "procedures/stage_operations.h"
#include "procedures/stepped_run.h"
#include "connection/control/transmitter_io.h"
#include "procedures/two_point_calibration.h"
#include "procedures/two_point_result.h"
#include "widgets/main_window_handles.h"

namespace tavro {
namespace {

constexpr int kAutoButton = 8;
constexpr int kProbeLengthField = 54;
constexpr int kLowPointField = 55;
constexpr int kHighPointField = 56;
constexpr int kDelayTimeField = 57;
constexpr int kCountField = 59;
constexpr int kDistanceField = 60;
constexpr int kIntervalField = 61;
constexpr int kSettleField = 62;
constexpr int kStartPositionField = 64;
constexpr int32_t kLastPosition = 4999;
constexpr int kWriteAttempts = 4;
constexpr int kWriteSleepMs = 100;

const QString kAuto = QStringLiteral("Auto");
const QString kRunStop = QStringLiteral("Run Stop");

// During a run the caption reads "Stop". The stop click in AutoCalibration sets it back to "Auto",
// so the caption itself serves as the stop flag that each step polls.
bool Stopped() { return ButtonCaption(kAutoButton) == kAuto || ShutdownRequested(); }

// False when the run must end: stopped (logged "Run Stop") or a reading
// that kept failing (logged by the readings).
bool Usable(const PeakMedian& peak) {
  if (peak.outcome == PeakOutcome::kStopped) LogLine(kRunStop);
  return peak.outcome == PeakOutcome::kDone;
}

// Entry i addresses calPeakCount + i and calDistance + i, so the point-count checks keep it inside
// the table. The result is true only when both read-backs succeed and match what was written.
bool WriteAndVerify(int entry, uint16_t count, uint16_t distance) {
  const auto countReg = static_cast<uint16_t>(reg::calPeakCount + entry);
  const auto distanceReg = static_cast<uint16_t>(reg::calDistance + entry);
  WriteWord(countReg, count);
  clock::Sleep(kWriteSleepMs);
  WriteWord(distanceReg, distance);
  clock::Sleep(kWriteSleepMs);
  uint16_t countBack = 0, distanceBack = 0;
  const bool countRead = ReadWord(countReg, countBack);
  const bool distanceRead = ReadWord(distanceReg, distanceBack);
  return countRead && distanceRead && countBack == count && distanceBack == distance;
}

// One commit flag of the table; a stop closed the link, anything else
// leaves the table unsaved and says so.
bool Commit(uint16_t flag) {
  if (WriteWordChecked(flag, 1)) return true;
  if (Stopped()) {
    LogLine(kRunStop);
  } else {
    ShowNotWritten(flag, QStringLiteral("commit"), QStringLiteral("the calibration table is not saved in the transmitter"));
  }
  return false;
}

// The one-button run's second pass: the two reference points.
bool SecondPass(int32_t high) {
  ProcedureState& state = procedureState();
  LogLine(QStringLiteral("//====二次校正開始====================================//"));
  const int32_t delay = FieldInt(kDelayTimeField);
  // A low_reference of 0 means the table pass never reached a position at or beyond low_position,
  // so the low point is measured now. Otherwise the table pass's reading is reused.
  if (state.low_reference == 0) {
    SetRecordStep(QStringLiteral("second pass low"), state.low_position);
    const PeakMedian low = MeasurePeakAt(state.low_position, delay, Stopped);
    if (!Usable(low)) return false;
    state.low_reference = low.median;
  }
  SetRecordStep(QStringLiteral("second pass high"), high);
  const PeakMedian highPeak = MeasurePeakAt(high, delay, Stopped);
  if (!Usable(highPeak)) return false;
  // The slope is the distance span over the count span. For example, low 700 at median 1200 and
  // high 3200 at median 6200 give 2500 / 5000 = 0.5 distance units per count.
  const float slope = static_cast<float>(high - state.low_position) / (highPeak.median - state.low_reference);
  RecordSlope(slope);
  if (!SlopeAcceptable(slope)) {
    LogLine(QStringLiteral("二次校正錯誤!!"));
    return false;
  }
  if (!WriteTwoPointResult(static_cast<float>(high), static_cast<float>(state.low_position), highPeak.median,
                           state.low_reference)) {
    return false;
  }
  LogLine(QStringLiteral("Distance Calibration End!!"));
  // The target returns to the start-position field's value. The pass reports success without
  // checking this move.
  MoveTarget(FieldInt(kStartPositionField));
  return true;
}

}  // namespace

void AutoCalibration() {
  const int32_t distance = FieldInt(kDistanceField);
  const int32_t interval = FieldInt(kIntervalField);
  if (ButtonCaption(kAutoButton) != kAuto) {
    if (transmitterLink().IsOpen()) transmitterLink().Close();
    SetButtonCaption(kAutoButton, kAuto);
    return;
  }
  if (StillEnding(kAutoButton, kAuto)) return;
  // A zero distance puts the first point at 0, and a zero interval stacks every point on the same
  // position.
  if (distance == 0 || interval == 0) {
    ShowMessage("start_distance or interval value error !\n");
    return;
  }
  // More points than the table holds would write past its end.
  if (FieldInt(kCountField) > kCalibrationEntries) {
    ShowMessage("Point count must not exceed 20!\n");
    return;
  }
  if (!transmitterLink().IsOpen()) {
    ShowMessage("Device is not Connected!\n");
    return;
  }
  StopSteppedRun(QStringLiteral("a calibration started"));
  const ActiveRun run(kAutoButton);
  const OneButtonRecord chain;
  // In the one-button run the line recipe is written first. If that fails, button 11 gets its idle
  // caption back, and OneButtonRunActive then reports the chain as ended.
  if (OneButtonRunActive() && !WriteLineRecipe()) {
    SetButtonCaption(kOneButton, QStringLiteral("懶人按鈕"));
    return;
  }
  ProcedureRecord record(RunKind::kDistanceCalibration, false);
  SetButtonCaption(kAutoButton, QStringLiteral("Stop"));
  // The curves are cleared so the position map holds only this run's positions. FinishPositionMap
  // runs whether the run passed or failed.
  procedureState().position_curves.clear();
  const bool calibrated = RestoringCaptionOnError(kAutoButton, kAuto, {}, RunDistanceCalibration);
  FinishPositionMap(record.id());
  if (calibrated) {
    SetButtonCaption(kAutoButton, kAuto);
    record.End(Outcome::kPass);
    // OneButtonRunActive looks at button 11, not button 8, so resetting the Auto caption first
    // does not break the chain into the current calibration.
    if (OneButtonRunActive()) CurrentCalibration();
  } else {
    // EndFailed is told whether the failure came from a stop, as opposed to an error.
    record.EndFailed(Stopped());
    LogLine(QStringLiteral("校正異常"));
    SetButtonCaption(kAutoButton, kAuto);
  }
}

// The point count is checked again because this function is declared for callers other than
// AutoCalibration.
bool RunDistanceCalibration() {
  ProcedureState& state = procedureState();
  const int32_t distance = FieldInt(kDistanceField);
  const int32_t interval = FieldInt(kIntervalField);
  const int32_t probeLength = FieldInt(kProbeLengthField);
  const int32_t high = FieldInt(kHighPointField);
  const int32_t low = FieldInt(kLowPointField);
  const int32_t count = FieldInt(kCountField);
  if (count > kCalibrationEntries) {
    LogLine(QStringLiteral("Point count above 20"));
    return false;
  }
  // A low_reference of 0 marks "not yet found". low_position starts at the Low Point field and is
  // replaced by the first table position at or beyond it.
  state.low_reference = 0;
  state.low_position = low;
  state.calib_positions = {};
  // Position i is distance + interval * i. For example, distance 200, interval 250 and count 4
  // give 200, 450, 700 and 950. Entries beyond count stay 0.
  for (int i = 0; i < count; ++i) state.calib_positions[static_cast<size_t>(i)] = interval * i + distance;

  int i = 0;
  for (; i < count; ++i) {
    const int32_t position = state.calib_positions[static_cast<size_t>(i)];
    // The loop stops at the first position at or past the probe length or past 4999. From then on
    // i is the number of entries written, and that is what the table check receives.
    if (position >= probeLength || position > kLastPosition) break;
    if (Stopped()) {
      LogLine(kRunStop);
      return false;
    }
    SetRecordStep(QStringLiteral("position %1").arg(i + 1), position);
    if (!MoveTarget(position)) return false;
    WaitWithProgress(FieldInt(kSettleField));
    const PeakMedian peak = ReadPeakMedian(500, QStringLiteral("Average Peak="), Stopped);
    if (!Usable(peak)) return false;
    CapturePositionCurve(position);
    // With a Low Point of 600 and the positions above, 700 is the first position reaching it, so
    // it becomes low_position and its median the reference.
    if (state.low_reference == 0 && position >= state.low_position) {
      state.low_reference = peak.median;
      state.low_position = position;
    }
    // The median is truncated toward zero. ReadPeakMedian has already rejected anything outside 0
    // to below 65536, so the value fits 16 bits.
    const auto entryCount = static_cast<uint16_t>(static_cast<int32_t>(peak.median));
    bool written = false;
    for (int attempt = 0; attempt < kWriteAttempts && !written; ++attempt) {
      written = WriteAndVerify(i, entryCount, static_cast<uint16_t>(position));
    }
    // The table is logged after every entry, including one whose writes all failed, before the run
    // returns.
    LogCalibrationTable();
    if (!written) return false;
  }
  SetRecordStep(QStringLiteral("table check"));
  // Only the first i entries are checked, the ones this pass wrote.
  const bool tableSound = CheckCalibrationTable(i);
  Measurement check = Reading(QStringLiteral("table check"), QStringLiteral("entries"), i, QString());
  check.verdict = tableSound ? Verdict::kPass : Verdict::kFail;
  RecordStep(check);
  if (!tableSound) return false;
  SetRecordStep(QStringLiteral("commit"));
  // The flags are written in order with settling waits. The second flag is written only once the
  // first has been accepted.
  if (!Commit(reg::commitFlag0)) return false;
  WaitWithProgress(1000);
  if (!Commit(reg::commitFlag1)) return false;
  WaitWithProgress(500);
  LogLine(QStringLiteral("校正完成!!!!!"));
  if (!OneButtonRunActive()) return true;
  return SecondPass(high);
}

}  // namespace tavro
