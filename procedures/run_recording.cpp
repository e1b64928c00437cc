/*
 * Connects the procedures to the run records. Each ProcedureRecord begins a run when built and
 * becomes the innermost record; when destroyed it gives that place back to the record outside it.
 * RecordStep and its siblings write into the innermost live record, if there is one.
 * OneButtonRecord spans a one-button chain: its run id in the procedure state becomes the parent
 * of each ProcedureRecord, and each End copies its outcome back. On destruction it derives the
 * chain's outcome from those copies. IdentifyMeter keeps the meter's identity for each port name.
 */
#include "procedures/run_recording.h"

#include <algorithm>
#include <array>

#include "connection/recording/run_context.h"
#include "link/clock.h"
#include "procedures/one_button_chain.h"
#include "procedures/procedure_state.h"
#include "procedures/stage_operations.h"
#include "procedures/two_point_result.h"
#include "records/recorder/recorder.h"
#include "widgets/main_window_handles.h"
#include "widgets/window_controls.h"

namespace tavro {
namespace {

constexpr int kMotorPortChoice = 16;
constexpr int kMeterPortChoice = 18;
constexpr int kIdentityPauseMs = 300;

// Top of the chain of live ProcedureRecords, each holding the next one out in outer_. Records must
// be destroyed in the reverse order of their creation, as stack objects are.
ProcedureRecord* innermost = nullptr;

QString StageKindText(StageKind kind) {
  switch (kind) {
    case StageKind::k6m: return QStringLiteral("6m");
    case StageKind::k4m: return QStringLiteral("4m");
    case StageKind::k2m: return QStringLiteral("2m");
  }
  // Reached only for a value outside the three kinds, and gives empty text.
  return {};
}

// Used as the message of a run that failed or ended by an error; it is empty when the log box is
// gone or holds no lines.
QString LastLogLine() {
  const vx_richedit* log = mainWindow().log_box;
  if (log == nullptr) return {};
  const QStringList lines = log->lines();
  return lines.isEmpty() ? QString() : lines.last();
}

}  // namespace

// The meter identity is filled in only for runs that use the meter. The one-button run's id
// becomes the parent, and may be empty.
ProcedureRecord::ProcedureRecord(RunKind kind, bool usesMeter) : kind_(kind), outer_(innermost) {
  ProcedureState& state = procedureState();
  Instruments instruments;
  if (usesMeter) instruments.meter = state.meter_identity;
  instruments.stageKind = StageKindText(SelectedStageKind());
  instruments.stagePort = ChoiceText(kMotorPortChoice);
  instruments.transmitterLine = TransmitterLineText();
  id_ = BeginRun({kind, ConnectedUnit(), instruments, state.one_button_run});
  if (usesMeter) RecordField(id_, QStringLiteral("HP Port"), ChoiceText(kMeterPortChoice));
  innermost = this;
}

ProcedureRecord::~ProcedureRecord() {
  // A record destroyed without End, as when an exception unwinds the run, ends as an error naming
  // the last log line.
  if (!ended_) End(Outcome::kError, QStringLiteral("ended by an error: ") + LastLogLine());
  innermost = outer_;
}

void ProcedureRecord::End(Outcome outcome, const QString& message) {
  // A run ends once; any later End or EndFailed call is ignored.
  if (ended_) return;
  ended_ = true;
  EndRun(id_, outcome, message);
  ProcedureState& state = procedureState();
  // Inside a one-button chain each ending run overwrites the chain's last outcome, so the chain
  // sees the procedure that ended last.
  if (!state.one_button_run.isEmpty()) {
    state.one_button_last = outcome;
    state.one_button_last_kind = kind_;
    state.one_button_message = message;
  }
}

void ProcedureRecord::EndFailed(bool stopped) {
  End(stopped ? Outcome::kStopped : Outcome::kError, LastLogLine());
}

ProcedureRecord* ProcedureRecord::Innermost() { return innermost; }

OneButtonRecord::OneButtonRecord() {
  ProcedureState& state = procedureState();
  // Outside a one-button run, or when the chain already has a record, nothing begins and the
  // destructor then finds an empty id.
  if (!OneButtonRunActive() || !state.one_button_run.isEmpty()) return;
  Instruments instruments;
  instruments.stageKind = StageKindText(SelectedStageKind());
  instruments.stagePort = ChoiceText(kMotorPortChoice);
  instruments.transmitterLine = TransmitterLineText();
  id_ = BeginRun({RunKind::kOneButton, ConnectedUnit(), instruments, {}});
  state.one_button_run = id_;
  // The last outcome and the echo result are cleared so that values from an earlier chain cannot
  // decide this one.
  state.one_button_last.reset();
  state.one_button_echo.reset();
  state.one_button_echo_message.clear();
}

OneButtonRecord::~OneButtonRecord() {
  if (id_.isEmpty()) return;
  ProcedureState& state = procedureState();
  // The chain passes or fails with its QC test; a chain that ended before
  // the test ends with what ended it.
  Outcome outcome = state.one_button_last.value_or(Outcome::kError);
  QString message = state.one_button_message;
  // Example: a chain whose last run of another kind passed still ends as an error, because only a
  // QC verdict may pass or fail the chain. A stopped or error outcome from any run passes through
  // unchanged.
  if (state.one_button_last_kind != RunKind::kQcVerify && (outcome == Outcome::kPass || outcome == Outcome::kFail)) {
    outcome = Outcome::kError;
    message = QStringLiteral("the chain ended before the QC test");
  } else if (state.one_button_echo && *state.one_button_echo != Outcome::kPass) {
    // A unit that passed its QC test still fails on its curve; a failed
    // one says both.
    if (outcome == Outcome::kPass) {
      outcome = *state.one_button_echo;
      message = state.one_button_echo_message;
    } else if (outcome == Outcome::kFail) {
      // A failing unit keeps kFail and gets the echo message appended after "; ", or on its own
      // when the QC message is empty. A stopped or error outcome ignores the echo result.
      message = message.isEmpty() ? state.one_button_echo_message
                                  : message + QStringLiteral("; ") + state.one_button_echo_message;
    }
  }
  EndRun(id_, outcome, message);
  // With the chain's state cleared, later ProcedureRecords have no parent and End no longer copies
  // outcomes.
  state.one_button_run.clear();
  state.one_button_last.reset();
  state.one_button_echo.reset();
  state.one_button_echo_message.clear();
}

void RecordStep(Measurement measurement) {
  if (ProcedureRecord* record = ProcedureRecord::Innermost()) RecordMeasurement(record->id(), std::move(measurement));
}

void SetRecordStep(const QString& step, std::optional<double> position) {
  if (ProcedureRecord* record = ProcedureRecord::Innermost()) SetStep(record->id(), step, position);
}

void RecordRunField(const QString& name, const QString& value) {
  if (ProcedureRecord* record = ProcedureRecord::Innermost()) RecordField(record->id(), name, value);
}

void RecordSlope(float slope) {
  // The limits 0.5 and 1.5 are stored with the reading, but the verdict comes from
  // SlopeAcceptable; the step name that Reading sets is cleared afterwards.
  Measurement m = Reading(QStringLiteral("slope"), QStringLiteral("slope"), slope, QStringLiteral("mm/count"), 0.5, 1.5);
  m.step.clear();
  m.verdict = SlopeAcceptable(slope) ? Verdict::kPass : Verdict::kFail;
  RecordStep(m);
}

void IdentifyMeter(MeterPort& meter, const QString& portName) {
  ProcedureState& state = procedureState();
  // The meter is asked again only when no identity is stored or the port name has changed. An
  // empty reply leaves the identity empty, so the next call asks again.
  if (!state.meter_identity.isEmpty() && state.meter_identity_port == portName) return;
  static constexpr char kQuery[] = "*IDN?\n";
  meter.count = 0;
  // sizeof counts the terminating zero, so one is taken off and only "*IDN?" and the newline are
  // sent.
  meter.Write(reinterpret_cast<const uint8_t*>(kQuery), sizeof kQuery - 1, &meter.count);
  clock::Sleep(kIdentityPauseMs);
  std::array<char, 128> reply{};
  uint32_t received = 0;
  // Read is asked for 100 bytes into a zeroed 128-byte buffer, and a failed read counts as nothing
  // received. The length is clamped to 100 again before the text is built.
  if (!meter.Read(reinterpret_cast<uint8_t*>(reply.data()), 100, &received)) received = 0;
  state.meter_identity = QString::fromLatin1(reply.data(), static_cast<qsizetype>(std::min<uint32_t>(received, 100)))
                             .trimmed();
  state.meter_identity_port = portName;
}

}  // namespace tavro
