/*
 * Keeps run records in SQLite: a header row in `runs`, plus rows in `run_fields`, `measurements`
 * and `attachments`, plus the outbox columns that decide what is forwarded. Opening for writing
 * sets WAL and FULL sync and upgrades the schema; opening for reading only checks the version.
 * Each write runs in an immediate transaction. Every write after the run's insert calls Touch,
 * which raises `revision` and clears the forward marks, so the run rejoins the outbox. A forwarder
 * reads a run and its revision with LoadRun; MarkForwarded and MarkRefused apply only while that
 * revision still stands.
 */
#include "records/store/local_store.h"

#include <signal.h>
#include <unistd.h>

#include <QSysInfo>
#include <cerrno>

#include "records/schema/schema.h"

namespace tavro {
namespace {

// Runs a transaction that takes the write lock at once, so two writers
// never deadlock upgrading a read lock.
template <typename Body>
void Transaction(SqliteDb& db, Body&& body) {
  // IMMEDIATE takes the write lock before the body runs. A second writer waits up to the busy
  // timeout instead of failing midway.
  db.Exec("BEGIN IMMEDIATE");
  try {
    body();
    db.Exec("COMMIT");
  } catch (...) {
    // A failing ROLLBACK is swallowed, so the body's own exception is the one that reaches the
    // caller.
    try {
      db.Exec("ROLLBACK");
    } catch (const RecordsError&) {
    }
    throw;
  }
}

// Creating the version table, reading the version and running the upgrade share one write
// transaction. Two programs opening at once cannot both upgrade: the second waits, then reads the
// new version and gets no statements.
void Upgrade(SqliteDb& db) {
  Transaction(db, [&] {
    db.Exec(VersionTableStatement());
    // No row means an empty database; version 0 makes UpgradeStatements build every table.
    const int version = static_cast<int>(db.QueryInt(VersionQuery().c_str()).value_or(0));
    // A newer schema throws before any statement runs, and Transaction rolls back the
    // version-table creation with it.
    if (version > kSchemaVersion) {
      throw RecordsError(QStringLiteral("the records database %1 has schema %2, newer than this program's %3")
                             .arg(db.path())
                             .arg(version)
                             .arg(kSchemaVersion)
                             .toStdString());
    }
    for (const std::string& statement : UpgradeStatements(Engine::kSqlite, version)) db.Exec(statement);
  });
}

// The indexes follow ReadRun's measurement SELECT: seq at 0 through taken_at at 11.
Measurement ReadMeasurement(const SqliteStatement& row) {
  Measurement m;
  m.seq = static_cast<int>(row.Int(0));
  m.step = row.Text(1);
  m.name = row.Text(2);
  m.value = row.Real(3);
  m.previous = row.Real(4);
  m.unit = row.Text(5);
  m.low = row.Real(6);
  m.high = row.Real(7);
  m.position = row.Real(8);
  m.verdict = VerdictFromText(row.Text(9));
  m.text = row.Text(10);
  m.takenAt = TimeFromStored(row.Text(11));
  return m;
}

// A run recorded before the owner was kept whole: its pid on this host (a
// run of this very pid belongs to a process before this one, which no start
// time matches).
RunOwner LegacyOwner(int64_t pid) {
  return {QSysInfo::machineHostName(), QString(), pid, pid == static_cast<int64_t>(getpid()) ? -1 : 0};
}

}  // namespace

LocalStore::LocalStore(const QString& path, Access access, int busyTimeoutMs)
    : db_(std::make_unique<SqliteDb>(path, access == Access::kWrite, busyTimeoutMs)) {
  // query_only makes this connection refuse every write. The schema is not upgraded, so an older
  // version is read as it stands.
  if (access == Access::kRead) {
    db_->Exec("PRAGMA query_only = ON");
    const int version = static_cast<int>(db_->QueryInt(VersionQuery().c_str()).value_or(0));
    if (version > kSchemaVersion) {
      throw RecordsError(QStringLiteral("the records database %1 has schema %2, newer than this program's %3")
                             .arg(path)
                             .arg(version)
                             .arg(kSchemaVersion)
                             .toStdString());
    }
    return;
  }
  // WAL: readers (the records window, the forwarder) never wait for the
  // writer. FULL: a commit is on the disk before the call returns.
  db_->Exec("PRAGMA journal_mode = WAL");
  db_->Exec("PRAGMA synchronous = FULL");
  Upgrade(*db_);
}

int LocalStore::SchemaVersion() { return static_cast<int>(db_->QueryInt(VersionQuery().c_str()).value_or(0)); }

void LocalStore::InsertRun(const RunRecord& run, const RunOwner& owner) {
  // Prepared outside the transaction; a throw here leaves nothing begun.
  auto insert = db_->Prepare(
      "INSERT INTO runs (id, parent_id, kind, started_at, ended_at, outcome, message, unit_name, unit_model,"
      " unit_date, work_order, customer, device_firmware, device_name, device_serial, device_date, station_host,"
      " program_version, station_mode, operator_name, meter, stage_kind, stage_port, transmitter_line,"
      " station_name, owner_pid, owner)"
      " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22,"
      " ?23, ?24, ?25, ?26, ?27) ON CONFLICT (id) DO NOTHING");
  const QString texts[] = {run.id,
                           run.parentId,
                           KindText(run.kind),
                           StoredTime(run.startedAt),
                           StoredTime(run.endedAt),
                           OutcomeText(run.outcome),
                           run.message,
                           run.unit.name,
                           run.unit.model,
                           run.unit.date,
                           run.unit.workOrder,
                           run.unit.customer,
                           run.unit.firmware,
                           run.unit.deviceName,
                           run.unit.deviceSerial,
                           run.unit.deviceDate,
                           run.station.host,
                           run.station.version,
                           run.station.mode,
                           run.station.operatorName,
                           run.instruments.meter,
                           run.instruments.stageKind,
                           run.instruments.stagePort,
                           run.instruments.transmitterLine,
                           run.station.name};
  // 25 is the size of `texts`. Its order follows the column list, with station.name last at ?25.
  for (int i = 0; i < 25; ++i) insert->Bind(i + 1, texts[i]);
  // A run that has not ended stores NULL in ended_at, replacing the text bound just above.
  if (!run.endedAt.isValid()) insert->BindNull(5);
  // owner_pid keeps the bare pid too; MarkInterrupted falls back to it when the owner text does
  // not parse.
  insert->BindInt(26, owner.pid);
  insert->Bind(27, owner.Text());
  // No Touch here, because the insert is the start. A replayed header hits the conflict and leaves
  // the row and its revision alone, while its fields are upserted again.
  Transaction(*db_, [&] {
    insert->Run();
    for (const RunField& field : run.fields) UpsertField(run.id, field);
  });
}

void LocalStore::InsertMeasurement(const QString& runId, const Measurement& m) {
  auto insert = db_->Prepare(
      "INSERT INTO measurements (run_id, seq, step, name, value, previous, unit, low, high, position, verdict,"
      " text, taken_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)"
      " ON CONFLICT (run_id, seq) DO NOTHING");
  insert->Bind(1, runId).BindInt(2, m.seq).Bind(3, m.step).Bind(4, m.name).Bind(5, m.value).Bind(6, m.previous);
  insert->Bind(7, m.unit).Bind(8, m.low).Bind(9, m.high).Bind(10, m.position).Bind(11, VerdictText(m.verdict));
  insert->Bind(12, m.text).Bind(13, StoredTime(m.takenAt));
  // Touch runs even when the measurement was already stored, so a replayed step still raises the
  // revision.
  Transaction(*db_, [&] {
    insert->Run();
    Touch(runId);
  });
}

void LocalStore::SetField(const QString& runId, const RunField& field) {
  Transaction(*db_, [&] {
    UpsertField(runId, field);
    Touch(runId);
  });
}

// Has no transaction of its own; every caller wraps it in one. DO UPDATE changes the row in place
// and keeps its rowid, so ReadRun's ORDER BY rowid keeps the order in which names were first set.
void LocalStore::UpsertField(const QString& runId, const RunField& field) {
  auto upsert = db_->Prepare(
      "INSERT INTO run_fields (run_id, name, value) VALUES (?1, ?2, ?3)"
      " ON CONFLICT (run_id, name) DO UPDATE SET value = excluded.value");
  upsert->Bind(1, runId).Bind(2, field.name).Bind(3, field.value).Run();
}

void LocalStore::AddAttachment(const QString& runId, const Attachment& attachment) {
  auto upsert = db_->Prepare(
      "INSERT INTO attachments (run_id, name, content_type, data) VALUES (?1, ?2, ?3, ?4)"
      " ON CONFLICT (run_id, name) DO UPDATE SET content_type = excluded.content_type, data = excluded.data");
  Transaction(*db_, [&] {
    upsert->Bind(1, runId).Bind(2, attachment.name).Bind(3, attachment.contentType).BindBlob(4, attachment.data).Run();
    // A run the server has already taken goes again, with its attachment.
    Touch(runId);
  });
}

void LocalStore::EndRun(const QString& runId, const QDateTime& endedAt, Outcome outcome, const QString& message) {
  // An unknown id updates no row, and Touch then changes nothing either; no error is raised.
  auto update = db_->Prepare("UPDATE runs SET ended_at = ?2, outcome = ?3, message = ?4 WHERE id = ?1");
  Transaction(*db_, [&] {
    update->Bind(1, runId).Bind(2, StoredTime(endedAt)).Bind(3, OutcomeText(outcome)).Bind(4, message).Run();
    Touch(runId);
  });
}

// For example, revision 3 becomes 4, and a MarkForwarded still holding 3 then matches no row.
void LocalStore::Touch(const QString& runId) {
  auto touch = db_->Prepare(
      "UPDATE runs SET revision = revision + 1, forwarded_at = NULL, forward_refused = '' WHERE id = ?1");
  touch->Bind(1, runId).Run();
}

// The scan runs first, and its statement closes at the end of the block before the write
// transaction begins. `alive` is asked once per running run; an owner text that does not parse
// falls back to LegacyOwner from owner_pid.
int LocalStore::MarkInterrupted(const std::function<bool(const RunOwner&)>& alive) {
  std::vector<QString> cutOff;
  {
    auto running = db_->Prepare("SELECT id, owner, owner_pid FROM runs WHERE outcome = 'running'");
    while (running->Step()) {
      const std::optional<RunOwner> owner = RunOwner::FromText(running->Text(1));
      if (!alive(owner.value_or(LegacyOwner(running->Int(2))))) cutOff.push_back(running->Text(0));
    }
  }
  if (cutOff.empty()) return 0;
  // Repeating `outcome = 'running'` leaves alone a run that its owner ended between the scan and
  // this update. ended_at becomes the run's latest measurement time, or its start when it has
  // none.
  auto mark = db_->Prepare(
      "UPDATE runs SET outcome = 'interrupted',"
      " message = 'the program ended before the run (a crash, a kill or a power loss)',"
      " ended_at = COALESCE((SELECT MAX(taken_at) FROM measurements WHERE run_id = runs.id), started_at)"
      " WHERE id = ?1 AND outcome = 'running'");
  Transaction(*db_, [&] {
    for (const QString& id : cutOff) {
      mark->Bind(1, id).Run();
      Touch(id);
    }
  });
  // Counts the runs found cut off during the scan, including any that the guard above then left
  // unchanged.
  return static_cast<int>(cutOff.size());
}

std::optional<RunRecord> LocalStore::LoadRun(const QString& id, int64_t* revision) {
  // One read transaction: the header, its revision and its rows as of one
  // moment, whatever the writer commits meanwhile.
  db_->Exec("BEGIN");
  try {
    std::optional<RunRecord> run = ReadRun(id, revision);
    db_->Exec("COMMIT");
    return run;
  } catch (...) {
    try {
      db_->Exec("ROLLBACK");
    } catch (const RecordsError&) {
    }
    throw;
  }
}

// Expects to run inside LoadRun's transaction, so the four queries see one moment. Unknown kind or
// outcome text reads as kQcVerify or kError instead of failing.
std::optional<RunRecord> LocalStore::ReadRun(const QString& id, int64_t* revision) {
  auto head = db_->Prepare(
      "SELECT id, parent_id, kind, started_at, ended_at, outcome, message, unit_name, unit_model, unit_date,"
      " work_order, customer, device_firmware, device_name, device_serial, device_date, station_host,"
      " program_version, station_mode, operator_name, meter, stage_kind, stage_port, transmitter_line,"
      " station_name, revision FROM runs WHERE id = ?1");
  head->Bind(1, id);
  if (!head->Step()) return std::nullopt;
  // revision is column 25, the last in the SELECT.
  if (revision != nullptr) *revision = head->Int(25);
  RunRecord run;
  run.id = head->Text(0);
  run.parentId = head->Text(1);
  run.kind = KindFromText(head->Text(2)).value_or(RunKind::kQcVerify);
  run.startedAt = TimeFromStored(head->Text(3));
  run.endedAt = TimeFromStored(head->Text(4));
  run.outcome = OutcomeFromText(head->Text(5)).value_or(Outcome::kError);
  run.message = head->Text(6);
  run.unit = {head->Text(7),  head->Text(8),  head->Text(9),  head->Text(10), head->Text(11),
              head->Text(12), head->Text(13), head->Text(14), head->Text(15)};
  // station_name is column 24 but goes last in `station`, matching the order InsertRun binds.
  run.station = {head->Text(16), head->Text(17), head->Text(18), head->Text(19), head->Text(24)};
  run.instruments = {head->Text(20), head->Text(21), head->Text(22), head->Text(23)};

  auto fields = db_->Prepare("SELECT name, value FROM run_fields WHERE run_id = ?1 ORDER BY rowid");
  fields->Bind(1, id);
  while (fields->Step()) run.fields.push_back({fields->Text(0), fields->Text(1)});
  auto measurements = db_->Prepare(
      "SELECT seq, step, name, value, previous, unit, low, high, position, verdict, text, taken_at"
      " FROM measurements WHERE run_id = ?1 ORDER BY seq");
  measurements->Bind(1, id);
  while (measurements->Step()) run.measurements.push_back(ReadMeasurement(*measurements));
  auto attachments = db_->Prepare("SELECT name, content_type, data FROM attachments WHERE run_id = ?1 ORDER BY rowid");
  attachments->Bind(1, id);
  while (attachments->Step()) run.attachments.push_back({attachments->Text(0), attachments->Text(1), attachments->Blob(2)});
  return run;
}

// Runs still going are excluded, and refused ones wait until a change clears their reason. The
// oldest by started_at come first.
std::vector<QString> LocalStore::PendingRuns(int limit) {
  auto pending = db_->Prepare(
      "SELECT id FROM runs WHERE forwarded_at IS NULL AND outcome <> 'running' AND forward_refused = ''"
      " ORDER BY started_at LIMIT ?1");
  pending->BindInt(1, limit);
  std::vector<QString> ids;
  while (pending->Step()) ids.push_back(pending->Text(0));
  return ids;
}

int LocalStore::PendingCount() {
  return static_cast<int>(db_->QueryInt("SELECT COUNT(*) FROM runs WHERE forwarded_at IS NULL AND outcome <> 'running'"
                                        " AND forward_refused = ''")
                              .value_or(0));
}

bool LocalStore::MarkForwarded(const QString& id, int64_t revision, const QDateTime& at) {
  auto mark = db_->Prepare("UPDATE runs SET forwarded_at = ?2 WHERE id = ?1 AND revision = ?3");
  mark->Bind(1, id).Bind(2, StoredTime(at)).BindInt(3, revision).Run();
  // Changes counts the rows of the last statement: 0 when the id is gone or Touch has moved the
  // revision on.
  return db_->Changes() > 0;
}

void LocalStore::MarkRefused(const QString& id, int64_t revision, const QString& why) {
  auto mark = db_->Prepare("UPDATE runs SET forward_refused = ?2 WHERE id = ?1 AND revision = ?3");
  // An empty reason is stored as "refused", because empty text is what marks a run as not refused
  // in PendingRuns.
  mark->Bind(1, id).Bind(2, why.isEmpty() ? QStringLiteral("refused") : why).BindInt(3, revision).Run();
}

// Touch clears forward_refused, so a refused run that changes leaves this list and returns to the
// outbox.
std::vector<LocalStore::RefusedRun> LocalStore::RefusedRuns(int limit) {
  auto refused = db_->Prepare(
      "SELECT id, forward_refused FROM runs WHERE forward_refused <> '' AND forwarded_at IS NULL"
      " ORDER BY started_at LIMIT ?1");
  refused->BindInt(1, limit);
  std::vector<RefusedRun> runs;
  while (refused->Step()) runs.push_back({refused->Text(0), refused->Text(1)});
  return runs;
}

int LocalStore::RefusedCount() {
  return static_cast<int>(
      db_->QueryInt("SELECT COUNT(*) FROM runs WHERE forward_refused <> '' AND forwarded_at IS NULL").value_or(0));
}

}  // namespace tavro
