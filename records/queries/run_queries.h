#pragma once
// The questions a production engineer asks of the records: the runs by time
// under a filter, a run whole, the QC error against the target position,
// and the yield per day. Pure SQL on one connection of the bench's
// database; the window and `tavro records` share them.
#include <QDate>
#include <QString>
#include <vector>

#include "records/model/run_record.h"
#include "records/queries/run_filter.h"
#include "records/store/sqlite_db.h"

namespace tavro {

struct RunSummary {
  QString id;
  RunKind kind = RunKind::kQcVerify;
  QDateTime startedAt;
  QDateTime endedAt;
  Outcome outcome = Outcome::kRunning;
  QString message;
  QString serial;  // the unit's model text (its serial on the transmitter)
  QString workOrder;
  QString unitName;
  QString host;
  QString operatorName;
  int measurements = 0;
};

// Newest first.
std::vector<RunSummary> ListRuns(SqliteDb& db, const RunFilter& filter);
int CountRuns(SqliteDb& db, RunFilter filter);

// The QC test's points of the runs the filter selects (QC runs only): one
// per point with its error and tolerance.
struct QcErrorPoint {
  QString runId;
  QString serial;
  double position = 0;  // mm
  double error = 0;     // mm
  std::optional<double> low, high;
};
std::vector<QcErrorPoint> QcErrors(SqliteDb& db, RunFilter filter);

// QC runs that passed and failed, per local day, oldest first.
struct DayYield {
  QDate day;
  int passed = 0;
  int failed = 0;
  double Yield() const { return passed + failed == 0 ? 0 : static_cast<double>(passed) / (passed + failed); }
};
std::vector<DayYield> YieldPerDay(SqliteDb& db, RunFilter filter);

}  // namespace tavro
