/*
 * Runs the two-point span calibration behind button 5, whose caption serves as the run state:
 * "Calibration" means idle, and any other caption means a run that the next press stops.
 * TwoPointCalibration checks the High Point limit and the link, ends any stepped run, then calls
 * RunTwoPointCalibration inside an ActiveRun and a ProcedureRecord. The run measures peak medians
 * at the Low and High Points and accepts the slope only strictly between 0.5 and 1.5.
 * WriteTwoPointResult then writes the result register by register, commits it and refreshes the
 * page; a rejected slope writes a default probe end count instead.
 */
#include "procedures/two_point_calibration.h"

#include <cstring>

#include "connection/control/link_objects.h"
#include "connection/parameters/parameter_fields.h"
#include "connection/control/slave_address.h"
#include "widgets/window_controls.h"
#include "link/live_readings.h"
#include "link/message_box.h"
#include "link/register_map.h"
#include "link/shutdown.h"
#include "procedures/calibration_table.h"
#include "procedures/checked_writes.h"
#include "procedures/log_number.h"
#include "procedures/peak_readings.h"
#include "procedures/procedure_activity.h"
#include "procedures/procedure_controls.h"
#include "procedures/run_guard.h"
#include "procedures/run_recording.h"
#include "procedures/stage_operations.h"
#include "procedures/stepped_run.h"
#include "connection/control/transmitter_io.h"
#include "procedures/two_point_result.h"
#include "widgets/main_window_handles.h"

namespace tavro {
namespace {

constexpr int kCalibrationButton = 5;
constexpr int kProbeLengthField = 54;
constexpr int kLowPointField = 55;
constexpr int kHighPointField = 56;
constexpr int kDelayTimeField = 57;
constexpr int kTableTypeChoice = 15;

const QString kCalibration = QStringLiteral("Calibration");

// Polled by MeasurePeakAt: true once the caption reads "Calibration" again because of a Stop
// press, or once shutdown is requested.
bool Stopped() { return ButtonCaption(kCalibrationButton) == kCalibration || ShutdownRequested(); }

// The High Point limit of each table, with its message; none without a
// selection.
bool HighPointTooFar(int32_t high) {
  // Selections 0, 1 and 2 index limits of 5800, 3800 and 1800 mm: on selection 0, High 5900 is
  // refused and 5800 passes.
  struct Limit {
    int32_t mm;
    const char* message;
  };
  static constexpr Limit kLimits[] = {
      {5800, "校正量程超過五米八"}, {3800, "校正量程超過三米八"}, {1800, "校正量程超過一米八"}};
  const int selection = ChoiceIndex(kTableTypeChoice);
  // With no selection or any other index no limit is checked, even though StageKindFromSelection
  // sends such selections to the 6 m table.
  if (selection < 0 || selection > 2) return false;
  const Limit& limit = kLimits[selection];
  if (high <= limit.mm) return false;
  ShowMessage(limit.message);
  return true;
}

}  // namespace

// Writes the six ranges from the liveReadings mirror in table order and stops at the first
// unanswered write; ranges written before it keep their new values, and the commit is not sent.
bool WriteTwoPointResult(float high, float low, float highReading, float lowReading) {
  const auto probeLength = static_cast<float>(FieldInt(kProbeLengthField));
  const TwoPointResult result = ComputeTwoPointResult(high, low, highReading, lowReading, probeLength);
  LogLine(QStringLiteral("Span :") + LogNumber(result.span));
  LogLine(QStringLiteral("Probe_end_cnt :") + LogNumber(result.probeEnd));
  LogLine(QStringLiteral("Probe Length :") + LogNumber(probeLength));
  LogLine(QStringLiteral("Probe Max level :") + LogNumber(probeLength));

  LiveReadings& mirror = liveReadings();
  // A copy taken before staging, so each record step can show the old value beside the new one.
  const LiveReadings before = mirror;
  mirror.lowCount = lowReading;
  // Low Point and probe end are truncated through int32 into 16-bit words: a probe end of 3456.8
  // is written as 3456.
  mirror.lowPosition = static_cast<uint16_t>(static_cast<int32_t>(low));
  mirror.probeEndCount = static_cast<uint16_t>(static_cast<int32_t>(result.probeEnd));
  mirror.spanValue = result.span;
  mirror.probeLength = probeLength;
  mirror.minLevel = probeLength;
  struct Written {
    uint16_t first;
    uint16_t count;
    const char* what;
  };
  // Count 2 is a float over two registers, count 1 a single word; value() picks Float or Word by
  // the same count.
  static constexpr Written kResult[] = {{reg::lowCount, 2, "Low Count"},     {reg::lowPosition, 1, "Low Position"},
                                        {reg::probeEndCount, 1, "Probe End Count"}, {reg::spanValue, 2, "Span Value"},
                                        {reg::probeLength, 2, "Probe Length"}, {reg::minLevel, 2, "Min Level"}};
  const QString notSaved = QStringLiteral("the two-point result is not complete in the transmitter");
  SetRecordStep(QStringLiteral("two-point result"));
  RecordStep(Reading({}, QStringLiteral("span"), result.span, QStringLiteral("mm/count")));
  RecordStep(Reading({}, QStringLiteral("probe end count"), result.probeEnd, QStringLiteral("count")));
  for (const Written& w : kResult) {
    const bool written = WriteMirrorChecked(w.first, w.count);
    const auto value = [&](const LiveReadings& image) {
      return w.count == 2 ? static_cast<double>(image.Float(w.first)) : image.Word(w.first);
    };
    // Each write is recorded before its result is judged, so a failed write still appears in the
    // record marked as not written.
    RecordStep(RegisterWritten({}, w.first, value(before), value(mirror), written));
    if (!written) {
      ShowNotWritten(w.first, QString::fromLatin1(w.what), notSaved);
      return false;
    }
  }
  // The two commit flags are written only after all six ranges succeed, and each must be answered.
  for (uint16_t flag : {reg::commitFlag0, reg::commitFlag1}) {
    if (!WriteWordChecked(flag, 1)) {
      ShowNotWritten(flag, QStringLiteral("commit"), QStringLiteral("the two-point result is not saved in the transmitter"));
      return false;
    }
  }
  // The page shows what the transmitter now holds: the QC test that follows
  // in the one-button run reads "Min Level" (4 mA) from it, and a stale
  // value there fails a good unit.
  for (const ParameterField& parameter : kParameterFields) {
    for (const Written& w : kResult) {
      if (parameter.reg == w.first) SetFieldText(parameter.field, ShowParameter(mirror, parameter));
    }
  }
  return true;
}

void TwoPointCalibration() {
  // A press while the caption is not "Calibration" is the Stop: it closes the transmitter link and
  // resets the caption, which Stopped then sees.
  if (ButtonCaption(kCalibrationButton) != kCalibration) {
    if (transmitterLink().IsOpen()) transmitterLink().Close();
    SetButtonCaption(kCalibrationButton, kCalibration);
    return;
  }
  if (StillEnding(kCalibrationButton, kCalibration)) return;
  if (HighPointTooFar(FieldInt(kHighPointField))) return;
  if (!transmitterLink().IsOpen()) {
    ShowMessage("Device is not Connected!\n");
    return;
  }
  // The stepped run ends first so that Timer4 cannot move the table while readings are taken.
  StopSteppedRun(QStringLiteral("a calibration started"));
  const ActiveRun run(kCalibrationButton);
  ProcedureRecord record(RunKind::kTwoPointCalibration, false);
  // The caption changes from "Calibration" before the run starts, so Stopped reads false until the
  // next press.
  SetButtonCaption(kCalibrationButton, QStringLiteral("Stop"));
  RestoringCaptionOnError(kCalibrationButton, kCalibration, {}, RunTwoPointCalibration);
}

void RunTwoPointCalibration() {
  // The fields are read once, so edits made during the run do not affect it.
  const int32_t probeLength = FieldInt(kProbeLengthField);
  const int32_t low = FieldInt(kLowPointField);
  const int32_t high = FieldInt(kHighPointField);
  const int32_t delay = FieldInt(kDelayTimeField);

  // The record of the run, when the operation keeps one.
  ProcedureRecord* record = ProcedureRecord::Innermost();
  // When there is no record, end does nothing.
  const auto end = [record](Outcome outcome, const QString& message) {
    if (record != nullptr) record->End(outcome, message);
  };
  SetRecordStep(QStringLiteral("low point"), low);
  const PeakMedian lowPeak = MeasurePeakAt(low, delay, Stopped);
  SetRecordStep(QStringLiteral("high point"), high);
  // The High Point is measured only if the low measurement finished; otherwise the low outcome is
  // carried over, so the checks below cover both points.
  const PeakMedian highPeak =
      lowPeak.outcome == PeakOutcome::kDone ? MeasurePeakAt(high, delay, Stopped) : lowPeak;
  // A stopped run leaves the caption as it is and does not send the table back.
  if (highPeak.outcome == PeakOutcome::kStopped || Stopped()) {
    end(Outcome::kStopped, QStringLiteral("Run Stop"));
    LogLine(QStringLiteral("Run Stop"));
    return;
  }
  // This path resets the caption but skips the final move back to the Low Point.
  if (highPeak.outcome == PeakOutcome::kNotMoved) {
    // The move has said why; the table goes nowhere else.
    end(Outcome::kError, QStringLiteral("the target was not moved"));
    SetButtonCaption(kCalibrationButton, kCalibration);
    return;
  }
  if (highPeak.outcome == PeakOutcome::kReadFailed) {
    // Nothing is written from readings that were not taken.
    end(Outcome::kError, QStringLiteral("Peak1 Count not read"));
    ShowMessage("校正異常");
  } else {
    // Slope is millimetres per count: Low 500 and High 1500 with medians 1000 and 2000 give 1.0,
    // which is accepted.
    const float slope = static_cast<float>(high - low) / (highPeak.median - lowPeak.median);
    SetRecordStep(QStringLiteral("slope"));
    RecordSlope(slope);
    if (SlopeAcceptable(slope)) {
      if (WriteTwoPointResult(static_cast<float>(high), static_cast<float>(low), highPeak.median, lowPeak.median)) {
        end(Outcome::kPass, {});
        LogLine(QStringLiteral("Distance Calibration End!!"));
      } else {
        end(Outcome::kError, QStringLiteral("the two-point result was not written"));
      }
    } else {
      SetRecordStep(QStringLiteral("default probe end count"));
      // A rejected slope writes the default probe end count; if that write fails it is only
      // logged, and the outcome is still kFail.
      if (!WriteWordChecked(reg::probeEndCount, DefaultProbeEndCount(probeLength))) {
        LogLine(QStringLiteral("Probe End Count not written"));
      }
      end(Outcome::kFail, QStringLiteral("校正異常"));
      ShowMessage("校正異常");
    }
  }
  // The read-failed, pass, write-failed and rejected-slope paths all reach this point;
  // MoveTarget's result is ignored.
  SetButtonCaption(kCalibrationButton, kCalibration);
  MoveTarget(low);
}

}  // namespace tavro
