#pragma once
// The records' schema, one for both engines (SQLite on the bench,
// PostgreSQL for the line), versioned: each version's statements bring a
// database from the version before. The engines differ only in their types
// (times as ISO 8601 text or timestamptz, blobs or bytea). Runs carry the
// columns of the outbox: the process that records a run (`owner`, and
// `owner_pid` of the first version, to tell a run cut off by a crash from
// one still going), its `revision`, when the server took it
// (`forwarded_at`; on the server, when it arrived) and why the server
// refused it (`forward_refused`).
#include <string>
#include <vector>

namespace tavro {

enum class Engine { kSqlite, kPostgres };

inline constexpr int kSchemaVersion = 2;

// The statements from `from` (0: an empty database) to kSchemaVersion, the
// version row included; nothing when the database is current. The caller
// runs them in one transaction after reading the version under a lock.
std::vector<std::string> UpgradeStatements(Engine engine, int from);

// Creates the version table when absent; then `SELECT version` gives the
// version (no row: 0).
std::string VersionTableStatement();
std::string VersionQuery();

// The columns of `runs` in the order the store writes and reads them.
const std::vector<std::string>& RunColumns();
const std::vector<std::string>& MeasurementColumns();

}  // namespace tavro
