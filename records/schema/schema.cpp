/*
 * Produces the statements that bring a database from a stored schema version up to kSchemaVersion,
 * for SQLite or for PostgreSQL. Each version's statements are written once with the type words
 * TIME, REAL, INT and BLOB, which are replaced by the engine's own types. An upgrade is
 * cumulative: every version above the stored one is appended in order, and then schema_info is
 * rewritten. Fixed lists of the run and measurement columns are kept here too.
 */
#include "records/schema/schema.h"


namespace tavro {
namespace {

struct Types {
  const char* time;
  const char* real;
  const char* integer;
  const char* blob;
};

Types TypesOf(Engine engine) {
  // SQLite keeps times as TEXT, the stored ISO strings. Every other engine gets PostgreSQL types.
  if (engine == Engine::kSqlite) return {"TEXT", "REAL", "INTEGER", "BLOB"};
  return {"timestamptz", "double precision", "bigint", "bytea"};
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  // The search resumes after the inserted text. Replacing " INT" with " INTEGER" puts " INT" back
  // at the same place, and searching from there would match it again without end.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Version 1, with the engine's types put in for TIME, REAL, INT and BLOB.
const char* const kVersion1[] = {
    "CREATE TABLE runs ("
    " id TEXT PRIMARY KEY,"
    " parent_id TEXT NOT NULL DEFAULT '',"
    " kind TEXT NOT NULL,"
    " started_at TIME NOT NULL,"
    " ended_at TIME,"
    " outcome TEXT NOT NULL,"
    " message TEXT NOT NULL DEFAULT '',"
    " unit_name TEXT NOT NULL DEFAULT '',"
    " unit_model TEXT NOT NULL DEFAULT '',"
    " unit_date TEXT NOT NULL DEFAULT '',"
    " work_order TEXT NOT NULL DEFAULT '',"
    " customer TEXT NOT NULL DEFAULT '',"
    " device_firmware TEXT NOT NULL DEFAULT '',"
    " device_name TEXT NOT NULL DEFAULT '',"
    " device_serial TEXT NOT NULL DEFAULT '',"
    " device_date TEXT NOT NULL DEFAULT '',"
    " station_host TEXT NOT NULL DEFAULT '',"
    " program_version TEXT NOT NULL DEFAULT '',"
    " station_mode TEXT NOT NULL DEFAULT '',"
    " operator_name TEXT NOT NULL DEFAULT '',"
    " meter TEXT NOT NULL DEFAULT '',"
    " stage_kind TEXT NOT NULL DEFAULT '',"
    " stage_port TEXT NOT NULL DEFAULT '',"
    " transmitter_line TEXT NOT NULL DEFAULT '',"
    " owner_pid INT,"
    " forwarded_at TIME)",
    "CREATE INDEX runs_started ON runs (started_at)",
    "CREATE INDEX runs_unit_model ON runs (unit_model)",
    "CREATE INDEX runs_device_serial ON runs (device_serial)",
    "CREATE INDEX runs_work_order ON runs (work_order)",
    "CREATE INDEX runs_outbox ON runs (started_at) WHERE forwarded_at IS NULL",
    "CREATE TABLE measurements ("
    " run_id TEXT NOT NULL REFERENCES runs (id),"
    " seq INT NOT NULL,"
    " step TEXT NOT NULL DEFAULT '',"
    " name TEXT NOT NULL DEFAULT '',"
    " value REAL,"
    " previous REAL,"
    " unit TEXT NOT NULL DEFAULT '',"
    " low REAL,"
    " high REAL,"
    " position REAL,"
    " verdict TEXT NOT NULL DEFAULT '',"
    " text TEXT NOT NULL DEFAULT '',"
    " taken_at TIME NOT NULL,"
    " PRIMARY KEY (run_id, seq))",
    "CREATE TABLE run_fields ("
    " run_id TEXT NOT NULL REFERENCES runs (id),"
    " name TEXT NOT NULL,"
    " value TEXT NOT NULL DEFAULT '',"
    " PRIMARY KEY (run_id, name))",
    "CREATE TABLE attachments ("
    " run_id TEXT NOT NULL REFERENCES runs (id),"
    " name TEXT NOT NULL,"
    " content_type TEXT NOT NULL DEFAULT '',"
    " data BLOB NOT NULL,"
    " PRIMARY KEY (run_id, name))",
};

// Version 2: the station's own name (several benches may share a host);
// the run's revision, raised by every change after its start, so that the
// server keeps the bench's latest and the outbox marks forwarded only what
// was sent; the process that owns a running run (host, boot, pid, start
// time), so that a reused pid or another bench on a shared folder is not
// taken for it; and why the server refused a run that retrying cannot mend.
const char* const kVersion2[] = {
    "ALTER TABLE runs ADD COLUMN station_name TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE runs ADD COLUMN revision INT NOT NULL DEFAULT 1",
    "ALTER TABLE runs ADD COLUMN owner TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE runs ADD COLUMN forward_refused TEXT NOT NULL DEFAULT ''",
    "CREATE INDEX runs_station_name ON runs (station_name)",
};

template <size_t N>
void AddStatements(std::vector<std::string>& statements, const char* const (&version)[N], const Types& types) {
  for (const char* statement : version) {
    std::string text = statement;
    // The match is case-sensitive and also hits a longer upper-case word beginning with the type
    // word after a space. Lower-case column names are untouched, but new statements must avoid
    // such words.
    text = Replace(text, " TIME", std::string(" ") + types.time);
    text = Replace(text, " REAL", std::string(" ") + types.real);
    text = Replace(text, " INT", std::string(" ") + types.integer);
    text = Replace(text, " BLOB", std::string(" ") + types.blob);
    statements.push_back(text);
  }
}

}  // namespace

std::vector<std::string> UpgradeStatements(Engine engine, int from) {
  std::vector<std::string> statements;
  // A database already at the current version or above gets no statements, not even the
  // schema_info rewrite.
  if (from >= kSchemaVersion) return statements;
  const Types types = TypesOf(engine);
  // A version of 0 gets versions 1 and 2. A version of 1 gets only version 2.
  if (from < 1) AddStatements(statements, kVersion1, types);
  if (from < 2) AddStatements(statements, kVersion2, types);
  // schema_info holds a single row, cleared and then written with the new version.
  statements.push_back("DELETE FROM schema_info");
  statements.push_back("INSERT INTO schema_info (version) VALUES (" + std::to_string(kSchemaVersion) + ")");
  return statements;
}

// IF NOT EXISTS lets this run on a database that already has the table.
std::string VersionTableStatement() { return "CREATE TABLE IF NOT EXISTS schema_info (version INTEGER NOT NULL)"; }
std::string VersionQuery() { return "SELECT version FROM schema_info"; }

// Lists 25 run columns. It leaves out owner_pid, forwarded_at, revision, owner and
// forward_refused.
const std::vector<std::string>& RunColumns() {
  static const std::vector<std::string> columns{
      "id",          "parent_id",       "kind",          "started_at",    "ended_at",        "outcome",
      "message",     "unit_name",       "unit_model",    "unit_date",     "work_order",      "customer",
      "device_firmware", "device_name", "device_serial", "device_date",   "station_host",    "program_version",
      "station_mode", "operator_name",  "meter",         "stage_kind",    "stage_port",      "transmitter_line", "station_name"};
  return columns;
}

// Lists all 13 measurement columns in the table's order.
const std::vector<std::string>& MeasurementColumns() {
  static const std::vector<std::string> columns{"run_id", "seq",  "step",     "name",    "value",
                                                "previous", "unit", "low",     "high",    "position",
                                                "verdict", "text", "taken_at"};
  return columns;
}

}  // namespace tavro
