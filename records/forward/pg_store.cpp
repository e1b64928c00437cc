#include "records/forward/pg_store.h"

#include <QString>

#include "records/schema/schema.h"

namespace tavro {
namespace {

// Any number will do as long as every bench takes the same.
constexpr char kSchemaLock[] = "SELECT pg_advisory_xact_lock(74726563)";

std::optional<std::string> Text(const QString& text) { return text.toStdString(); }
std::optional<std::string> Time(const QDateTime& time) {
  if (!time.isValid()) return std::nullopt;
  return StoredTime(time).toStdString();
}
std::optional<std::string> Number(std::optional<double> value) {
  if (!value) return std::nullopt;
  return QString::number(*value, 'g', 17).toStdString();
}

template <typename Body>
void Transaction(PgConnection& server, Body&& body) {
  server.Exec("BEGIN");
  try {
    body();
    server.Exec("COMMIT");
  } catch (...) {
    try {
      server.Exec("ROLLBACK");
    } catch (const RecordsError&) {
    }
    throw;
  }
}

}  // namespace

void UpgradeServerSchema(PgConnection& server) {
  Transaction(server, [&] {
    server.Exec(kSchemaLock);
    server.Exec(VersionTableStatement());
    const PgRows rows = server.Query(VersionQuery());
    const int version = rows.empty() || !rows[0][0] ? 0 : std::stoi(*rows[0][0]);
    if (version > kSchemaVersion) {
      throw PgError("the records server has schema " + std::to_string(version) + ", newer than this program's " +
                    std::to_string(kSchemaVersion));
    }
    for (const std::string& statement : UpgradeStatements(Engine::kPostgres, version)) server.Exec(statement);
  });
}

void SendRun(PgConnection& server, const RunRecord& run) {
  Transaction(server, [&] {
    server.Query(
        "INSERT INTO runs (id, parent_id, kind, started_at, ended_at, outcome, message, unit_name, unit_model,"
        " unit_date, work_order, customer, device_firmware, device_name, device_serial, device_date, station_host,"
        " program_version, station_mode, operator_name, meter, stage_kind, stage_port, transmitter_line,"
        " forwarded_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, $16, $17, $18,"
        " $19, $20, $21, $22, $23, $24, now()) ON CONFLICT (id) DO NOTHING",
        {Text(run.id), Text(run.parentId), Text(KindText(run.kind)), Time(run.startedAt), Time(run.endedAt),
         Text(OutcomeText(run.outcome)), Text(run.message), Text(run.unit.name), Text(run.unit.model),
         Text(run.unit.date), Text(run.unit.workOrder), Text(run.unit.customer), Text(run.unit.firmware),
         Text(run.unit.deviceName), Text(run.unit.deviceSerial), Text(run.unit.deviceDate), Text(run.station.host),
         Text(run.station.version), Text(run.station.mode), Text(run.station.operatorName),
         Text(run.instruments.meter), Text(run.instruments.stageKind), Text(run.instruments.stagePort),
         Text(run.instruments.transmitterLine)});
    for (const RunField& field : run.fields) {
      server.Query("INSERT INTO run_fields (run_id, name, value) VALUES ($1, $2, $3) ON CONFLICT DO NOTHING",
                   {Text(run.id), Text(field.name), Text(field.value)});
    }
    for (const Measurement& m : run.measurements) {
      server.Query(
          "INSERT INTO measurements (run_id, seq, step, name, value, previous, unit, low, high, position, verdict,"
          " text, taken_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13) ON CONFLICT DO NOTHING",
          {Text(run.id), std::to_string(m.seq), Text(m.step), Text(m.name), Number(m.value), Number(m.previous),
           Text(m.unit), Number(m.low), Number(m.high), Number(m.position), Text(VerdictText(m.verdict)),
           Text(m.text), Time(m.takenAt)});
    }
    for (const Attachment& a : run.attachments) {
      server.Query(
          "INSERT INTO attachments (run_id, name, content_type, data) VALUES ($1, $2, $3, decode($4, 'base64'))"
          " ON CONFLICT DO NOTHING",
          {Text(run.id), Text(a.name), Text(a.contentType), a.data.toBase64().toStdString()});
    }
  });
}

}  // namespace tavro
