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
#include "records/store/run_owner.h"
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

  // Each step may be given again (a step kept for the next start after a
  // commit whose answer was lost): what is there already stays, once.
  // Every change after the start raises the run's revision and puts the run
  // back in the outbox.
  void InsertRun(const RunRecord& run, const RunOwner& owner);  // the header, as it starts
  void InsertMeasurement(const QString& runId, const Measurement& measurement);
  void SetField(const QString& runId, const RunField& field);
  // Replaces an attachment of the same name.
  void AddAttachment(const QString& runId, const Attachment& attachment);
  // A later end replaces "interrupted" (another bench on a shared folder
  // took the run for cut off).
  void EndRun(const QString& runId, const QDateTime& endedAt, Outcome outcome, const QString& message);

  // Runs still marked running whose process is gone (`alive` says no)
  // become interrupted, ended at their last measurement. How many.
  int MarkInterrupted(const std::function<bool(const RunOwner&)>& alive = OwnerAlive);

  // The run as one read of the database; its revision in `revision`.
  std::optional<RunRecord> LoadRun(const QString& id, int64_t* revision = nullptr);

  // The outbox: ended runs the server has not taken and not refused,
  // oldest first.
  std::vector<QString> PendingRuns(int limit);
  int PendingCount();
  // Marks the run forwarded if it is still at `revision`: a change
  // committed while it was being sent sends it again. True when marked.
  bool MarkForwarded(const QString& id, int64_t revision, const QDateTime& at);
  // Sets the run aside with the server's reason (a text or a value the
  // server cannot take: sending it again would fail again). It stays on the
  // bench and goes again once it changes.
  void MarkRefused(const QString& id, int64_t revision, const QString& why);
  struct RefusedRun {
    QString id;
    QString why;
  };
  std::vector<RefusedRun> RefusedRuns(int limit);
  int RefusedCount();

  int SchemaVersion();
  SqliteDb& db() { return *db_; }

 private:
  void Touch(const QString& runId);
  void UpsertField(const QString& runId, const RunField& field);
  std::optional<RunRecord> ReadRun(const QString& id, int64_t* revision);
  std::unique_ptr<SqliteDb> db_;
};


}  // namespace tavro
