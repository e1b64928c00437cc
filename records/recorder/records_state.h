#pragma once
// The records' program-wide state: the writer thread of the bench's
// database, the forwarder thread when a server is named, and the runs
// going on (kept in memory as well, so that a run's report can be made from
// its record even when the database takes nothing). Used from the
// user-interface thread; Reset() ends both threads (after the writer has
// committed what is queued) and forgets the runs.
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
  int retryMs = 1000;    // the writer's and the forwarder's first retry
  int maxRetryMs = 30000;  // the forwarder's longest wait between tries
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

  void Reset();
};

RecordsState& recordsState();

// Starts the writer (and the forwarder) on `options.folder`'s database. The
// database is opened by the writer thread, so start-up never waits for it;
// a database that cannot be opened shows in RecordsProblem().
void OpenRecords(const RecordsOptions& options);
void CloseRecords();

QString RecordsDatabasePath();
// Why runs are not written, or not forwarded; empty when all is well.
QString RecordsProblem();
// Why the runs are not reaching the bench's database; empty while they are.
QString RecordsWriteProblem();
// Runs waiting for the server: -1 without a server (or not counted yet).
int RunsWaiting();

}  // namespace tavro
