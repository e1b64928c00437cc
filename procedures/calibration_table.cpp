/*
 * Reads, checks, writes and clears the transmitter's calibration table through single-register
 * reads and writes on the transmitter link. Counts and distances are read as two separate tables,
 * with a half-second pumped pause between them. An operation that changes entries runs under a
 * ProcedureRecord, ends with CommitConfiguration and then dumps the whole table to the log.
 */
#include "procedures/calibration_table.h"

#include "connection/control/link_objects.h"
#include "link/message_box.h"
#include "link/register_map.h"
#include "link/shutdown.h"
#include "link/wait.h"
#include "procedures/peak_readings.h"
#include "procedures/procedure_controls.h"
#include "procedures/run_recording.h"
#include "procedures/stepped_run.h"
#include "procedures/table_fault.h"
#include "connection/control/transmitter_io.h"
#include "widgets/main_window_handles.h"

namespace tavro {
namespace {

constexpr int kSlotField = 59;
constexpr int kDistanceField = 60;
constexpr int kIntervalField = 61;

// Counts are read first; if that read fails, both the pause and the distance read are skipped.
bool ReadWholeTable(TableColumn& counts, TableColumn& distances) {
  if (!ReadTable(reg::calPeakCount, counts.data())) return false;
  WaitWithProgress(500);
  return ReadTable(reg::calDistance, distances.data());
}

}  // namespace

void CommitConfiguration() {
  WriteWord(reg::commitFlag0, 1);
  WriteWord(reg::commitFlag1, 1);
}

void LogCalibrationTable() {
  TableColumn counts{}, distances{};
  if (!ReadWholeTable(counts, distances)) {
    LogLine(QStringLiteral("Calibration table not read"));
    return;
  }
  // Four rows of five cover indexes 0 to 19; for example, row 2 shows entries 10 to 14.
  for (int row = 0; row < 4; ++row) {
    QString line;
    for (int i = row * 5; i < row * 5 + 5; ++i) {
      line += QStringLiteral("[%1] %2,%3  ").arg(i).arg(counts[static_cast<size_t>(i)]).arg(distances[static_cast<size_t>(i)]);
    }
    LogLine(line);
  }
}

bool CheckCalibrationTable(int n) {
  const int32_t interval = FieldInt(kIntervalField);
  TableColumn counts{}, distances{};
  if (!ReadWholeTable(counts, distances)) {
    LogLine(QStringLiteral("Calibration table not read"));
    return false;
  }
  // A result equal to n means none of the first n entries was found faulty; any other value is the
  // index that is logged below.
  const int fault = FirstTableFault(counts, distances, n, interval);
  if (fault == n) return true;
  LogLine(QStringLiteral("異常位置:[%1]%2mm").arg(fault).arg(counts[static_cast<size_t>(fault)]));
  return false;
}

void WriteCalibrationPoint() {
  if (!transmitterLink().IsOpen()) {
    ShowMessage("Device is not Connected!\n");
    return;
  }
  const int32_t distance = FieldInt(kDistanceField);
  const int32_t slot = FieldInt(kSlotField);
  // When both fields are zero, nothing is measured or written, and the button only logs the table.
  if (distance != 0 || slot != 0) {
    // A slot outside the table would address the registers after it.
    if (slot < 0 || slot >= kCalibrationEntries) {
      ShowMessage("Table slot must be 0 to 19!\n");
      return;
    }
    StopSteppedRun(QStringLiteral("a calibration started"));
    ProcedureRecord record(RunKind::kTableWrite, false);
    SetRecordStep(QStringLiteral("slot %1").arg(slot), distance);
    // The peak read can be cut short only by a program shutdown; a stop ends the record as
    // stopped, and any other outcome ends it as failed.
    const PeakMedian peak = ReadPeakMedian(100, QStringLiteral("Average Peak="), [] { return ShutdownRequested(); });
    if (peak.outcome != PeakOutcome::kDone) {
      if (peak.outcome == PeakOutcome::kStopped) LogLine(QStringLiteral("Run Stop"));
      LogLine(QStringLiteral("校正異常"));
      record.EndFailed(peak.outcome == PeakOutcome::kStopped);
      return;
    }
    // The median is truncated to an integer and stored as a 16-bit word in the slot's count
    // register. Each write's result is kept, so the record reports an error if either write was
    // not confirmed.
    const bool count =
        WriteWord(static_cast<uint16_t>(reg::calPeakCount + slot), static_cast<uint16_t>(static_cast<int32_t>(peak.median)));
    const bool place = WriteWord(static_cast<uint16_t>(reg::calDistance + slot), static_cast<uint16_t>(distance));
    SetRecordStep(QStringLiteral("commit"));
    // The commit runs even after a failed entry write, and it returns nothing, so the outcome
    // rests on the two entry writes alone.
    CommitConfiguration();
    record.End(count && place ? Outcome::kPass : Outcome::kError,
               count && place ? QString() : QStringLiteral("the transmitter did not confirm the entry"));
  }
  LogCalibrationTable();
}

void ClearCalibrationTable() {
  if (!transmitterLink().IsOpen()) {
    ShowMessage("Device is not Connected!\n");
    return;
  }
  ProcedureRecord record(RunKind::kTableWrite, false);
  SetRecordStep(QStringLiteral("clear"));
  bool confirmed = true;
  // Writing before the && keeps each entry's writes going after a failure: one missed write leaves
  // confirmed false, but the remaining entries are still cleared.
  for (uint16_t i = 0; i < kCalibrationEntries; ++i) {
    // This is checked once per entry, before its writes; ending here skips the commit and the log
    // dump.
    if (ShutdownRequested()) {
      record.End(Outcome::kStopped, QStringLiteral("the program ended"));
      return;
    }
    confirmed = WriteWord(static_cast<uint16_t>(reg::calPeakCount + i), 0) && confirmed;
    confirmed = WriteWord(static_cast<uint16_t>(reg::calDistance + i), 0) && confirmed;
  }
  SetRecordStep(QStringLiteral("commit"));
  CommitConfiguration();
  record.End(confirmed ? Outcome::kPass : Outcome::kError,
             confirmed ? QString() : QStringLiteral("the transmitter did not confirm every entry"));
  LogCalibrationTable();
}

}  // namespace tavro
