/*
 * Writes the bench's runs to the line's server. UpgradeServerSchema and SendRun each run their
 * whole body inside Transaction, so a failure part way leaves the server as it was. The schema
 * upgrade takes a transaction-scoped advisory lock first, reads the server's version and applies
 * only the statements past it. SendRun locks the run's row, compares revisions and then upserts
 * the run, its fields, its measurements and its attachments. Every parameter goes as text through
 * the Text, Time and Number helpers, where an absent time or number becomes NULL.
 */
#include "records/forward/pg_store.h"

#include <QString>

#include "records/schema/schema.h"

namespace tavro {
namespace {

// Any number will do as long as every bench takes the same.
constexpr char kSchemaLock[] = "SELECT pg_advisory_xact_lock(74726563)";

// Always engaged, so an empty QString goes as an empty text, never as NULL.
std::optional<std::string> Text(const QString& text) { return text.toStdString(); }
// An invalid time goes as NULL; a valid one in the same UTC text the bench stores.
std::optional<std::string> Time(const QDateTime& time) {
  if (!time.isValid()) return std::nullopt;
  return StoredTime(time).toStdString();
}
std::optional<std::string> Number(std::optional<double> value) {
  if (!value) return std::nullopt;
  // Seventeen significant digits are enough for a double to read back as the same value on the
  // server.
  return QString::number(*value, 'g', 17).toStdString();
}

template <typename Body>
void Transaction(PgConnection& server, Body&& body) {
  // Every Exec and Query inside the body runs on this one connection, so they all share the
  // transaction opened here.
  server.Exec("BEGIN");
  try {
    body();
    server.Exec("COMMIT");
  } catch (...) {
    try {
      // A failing ROLLBACK is swallowed so that the body's own error, not the rollback's, is the
      // one rethrown; only RecordsError (PgError among them) is caught.
      server.Exec("ROLLBACK");
    } catch (const RecordsError&) {
    }
    throw;
  }
}

}  // namespace

void UpgradeServerSchema(PgConnection& server) {
  Transaction(server, [&] {
    // The lock is released at COMMIT or ROLLBACK; a second bench starting at the same moment waits
    // here and then reads the version the first one left, running no statement twice.
    server.Exec(kSchemaLock);
    server.Exec(VersionTableStatement());
    const PgRows rows = server.Query(VersionQuery());
    // No row, or a NULL version, counts as 0: every upgrade statement runs.
    const int version = rows.empty() || !rows[0][0] ? 0 : std::stoi(*rows[0][0]);
    if (version > kSchemaVersion) {
      // Thrown inside the transaction, so it rolls back; as a PgError it reaches the forwarder,
      // which then waits its longest retry.
      throw ServerSchemaNewer("the records server has schema " + std::to_string(version) + ", this program writes " +
                              std::to_string(kSchemaVersion) + ": upgrade the program");
    }
    for (const std::string& statement : UpgradeStatements(Engine::kPostgres, version)) server.Exec(statement);
  });
}

void SendRun(PgConnection& server, const RunRecord& run, int64_t revision) {
  Transaction(server, [&] {
    // FOR UPDATE makes two senders of the same run wait on each other, so the revision check below
    // sees the other's committed revision.
    const PgRows held = server.Query("SELECT revision FROM runs WHERE id = $1 FOR UPDATE", {Text(run.id)});
    // With revision 3 held, sending 3 returns and commits nothing new; sending 4 goes on and
    // replaces it. A run the server lacks is inserted.
    if (!held.empty() && held[0][0] && std::stoll(*held[0][0]) >= revision) return;
    // The 26 parameters follow the column list in order; forwarded_at is the server's own clock.
    server.Query(
        "INSERT INTO runs (id, parent_id, kind, started_at, ended_at, outcome, message, unit_name, unit_model,"
        " unit_date, work_order, customer, device_firmware, device_name, device_serial, device_date, station_host,"
        " program_version, station_mode, operator_name, meter, stage_kind, stage_port, transmitter_line,"
        " station_name, revision, forwarded_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13,"
        " $14, $15, $16, $17, $18, $19, $20, $21, $22, $23, $24, $25, $26, now())"
        " ON CONFLICT (id) DO UPDATE SET parent_id = excluded.parent_id, kind = excluded.kind,"
        " started_at = excluded.started_at, ended_at = excluded.ended_at, outcome = excluded.outcome,"
        " message = excluded.message, unit_name = excluded.unit_name, unit_model = excluded.unit_model,"
        " unit_date = excluded.unit_date, work_order = excluded.work_order, customer = excluded.customer,"
        " device_firmware = excluded.device_firmware, device_name = excluded.device_name,"
        " device_serial = excluded.device_serial, device_date = excluded.device_date,"
        " station_host = excluded.station_host, program_version = excluded.program_version,"
        " station_mode = excluded.station_mode, operator_name = excluded.operator_name, meter = excluded.meter,"
        " stage_kind = excluded.stage_kind, stage_port = excluded.stage_port,"
        " transmitter_line = excluded.transmitter_line, station_name = excluded.station_name,"
        " revision = excluded.revision, forwarded_at = excluded.forwarded_at",
        {Text(run.id), Text(run.parentId), Text(KindText(run.kind)), Time(run.startedAt), Time(run.endedAt),
         Text(OutcomeText(run.outcome)), Text(run.message), Text(run.unit.name), Text(run.unit.model),
         Text(run.unit.date), Text(run.unit.workOrder), Text(run.unit.customer), Text(run.unit.firmware),
         Text(run.unit.deviceName), Text(run.unit.deviceSerial), Text(run.unit.deviceDate), Text(run.station.host),
         Text(run.station.version), Text(run.station.mode), Text(run.station.operatorName),
         Text(run.instruments.meter), Text(run.instruments.stageKind), Text(run.instruments.stagePort),
         Text(run.instruments.transmitterLine), Text(run.station.name), std::to_string(revision)});
    // A run's measurements never change once taken; its fields and
    // attachments may be replaced by name.
    for (const RunField& field : run.fields) {
      // Only upserted: a field name the run no longer has keeps its stored value on the server.
      server.Query(
          "INSERT INTO run_fields (run_id, name, value) VALUES ($1, $2, $3)"
          " ON CONFLICT (run_id, name) DO UPDATE SET value = excluded.value",
          {Text(run.id), Text(field.name), Text(field.value)});
    }
    for (const Measurement& m : run.measurements) {
      // A seq already stored keeps its first value; a resent run adds only the measurements the
      // server lacks.
      server.Query(
          "INSERT INTO measurements (run_id, seq, step, name, value, previous, unit, low, high, position, verdict,"
          " text, taken_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13)"
          " ON CONFLICT (run_id, seq) DO NOTHING",
          {Text(run.id), std::to_string(m.seq), Text(m.step), Text(m.name), Number(m.value), Number(m.previous),
           Text(m.unit), Number(m.low), Number(m.high), Number(m.position), Text(VerdictText(m.verdict)),
           Text(m.text), Time(m.takenAt)});
    }
    for (const Attachment& a : run.attachments) {
      // Parameters travel as text, so the bytes go as base64 and decode() turns them back into
      // bytes on the server.
      server.Query(
          "INSERT INTO attachments (run_id, name, content_type, data) VALUES ($1, $2, $3, decode($4, 'base64'))"
          " ON CONFLICT (run_id, name) DO UPDATE SET content_type = excluded.content_type, data = excluded.data",
          {Text(run.id), Text(a.name), Text(a.contentType), a.data.toBase64().toStdString()});
    }
  });
}

}  // namespace tavro
