#pragma once
// The records' program-wide state: the writer thread of the bench's
// database, the forwarder thread when a server is named, and the runs
// going on (kept in memory as well, so that a run's report can be made from
// its record even when the database takes nothing). Used from the
// user-interface thread; Reset() ends both threads (the writer first, after
// it has committed what it can, so that its last wake-up of the forwarder
// finds it) and forgets the runs.
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "records/forward/forwarder.h"
#include "records/model/run_record.h"
#include "records/store/run_writer.h"

namespace tavro {

struct RecordsOptions {
  QString folder{};        // the database goes here (beside the settings)
  std::string server{};    // libpq connection string; empty: no forwarding
  QString station{};       // the station's name; empty: the host's
  int retryMs = 1000;    // the writer's and the forwarder's first retry
  int maxRetryMs = 30000;  // the forwarder's longest wait between tries
  int giveUpAfterMs = 5000;  // at the end, the writer's longest wait without a commit
  int statementTimeoutMs = 30000;  // the forwarder's longest wait for the server
  std::function<void(const QString&)> onCommitted{};  // tests watching commits
};

struct RecordsState {
  std::unique_ptr<RunWriter> writer;
  std::unique_ptr<Forwarder> forwarder;
  QString databasePath;  // empty until the records are open
  std::map<QString, RunRecord> openRuns;
  std::vector<QString> runStack;  // the runs going on, the innermost last
  struct Step {
    QString name;
    std::optional<double> position;
  };
  std::map<QString, Step> steps;  // each open run's step of the moment
  std::optional<RunRecord> lastEnded;

  // Ends the threads and forgets the runs; what the writer could not
  // commit (kept for the next start) is named in the text returned.
  QString Reset(const std::function<void(size_t left)>& progress = {});
};

RecordsState& recordsState();

// Starts the writer (and the forwarder) on `options.folder`'s database. The
// database is opened by the writer thread, so start-up never waits for it;
// a database that cannot be opened shows in RecordsProblem().
void OpenRecords(const RecordsOptions& options);
// Commits what is queued while the database takes it (`progress` is told
// the steps left about every 100 ms) and ends the threads. Empty when every
// run was recorded; else what was not and where it is kept.
QString CloseRecords(const std::function<void(size_t left)>& progress = {});

QString RecordsDatabasePath();
// Why runs are not written, or not forwarded; empty when all is well.
QString RecordsProblem();
// Why the runs are not reaching the bench's database; empty while they are.
QString RecordsWriteProblem();
// Runs waiting for the server: -1 without a server (or not counted yet).
int RunsWaiting();
// Runs the server refused, set aside on the bench: -1 without a server.
int RunsRefused();
// Once: what the start took over from an earlier end that could not record
// all its runs; empty when nothing.
QString TakeRecordsNotice();

}  // namespace tavro
