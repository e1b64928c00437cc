#pragma once
// The bench's run database: SQLite in WAL mode beside the settings, the
// schema created or upgraded when it opens. Every call is one transaction,
// so each measurement is on disk when the call returns (synchronous FULL: a
// power loss keeps it too). One object is one connection and belongs to the
// thread that made it; the writer, the forwarder and the readers each have
// their own.
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "records/model/run_record.h"
#include "records/store/sqlite_db.h"

namespace tavro {

inline constexpr char kRecordsFileName[] = "records.sqlite3";

class LocalStore {
 public:
  enum class Access {
    kWrite,  // creates the database when absent, brings its schema up to date
    kRead,   // an existing database of a schema this program knows
  };
  // Opens the database at `path`. Throws RecordsError: a file that is not a
  // database, a folder that cannot be written, a schema newer than this
  // program's, a missing database to read.
  explicit LocalStore(const QString& path, Access access = Access::kWrite, int busyTimeoutMs = 2000);

  void InsertRun(const RunRecord& run, int64_t ownerPid);  // the header, as it starts
  void InsertMeasurement(const QString& runId, const Measurement& measurement);
  void SetField(const QString& runId, const RunField& field);
  // Replaces an attachment of the same name; the run goes to the server again.
  void AddAttachment(const QString& runId, const Attachment& attachment);
  void EndRun(const QString& runId, const QDateTime& endedAt, Outcome outcome, const QString& message);

  // Runs still marked running whose process is gone (`alive` says no)
  // become interrupted, ended at their last measurement. How many.
  int MarkInterrupted(const std::function<bool(int64_t pid)>& alive);

  std::optional<RunRecord> LoadRun(const QString& id);

  // The outbox: ended runs the server has not taken, oldest first.
  std::vector<QString> PendingRuns(int limit);
  int PendingCount();
  void MarkForwarded(const QString& id, const QDateTime& at);

  int SchemaVersion();
  SqliteDb& db() { return *db_; }

 private:
  std::unique_ptr<SqliteDb> db_;
};

// True when the process `pid` of this host may still be running (and is not
// this one, which has only just started).
bool ProcessAlive(int64_t pid);

}  // namespace tavro
