/*
 * Answers the record queries on one SQLite connection. Each query joins fixed SQL text with
 * BuildWhere's clause, prepares it, and binds the clause's values through Prepared. The rows are
 * then read into plain structs. The filters taken by value are adjusted first (kind forced to QC,
 * paging dropped), so the caller's filter is left as it was.
 */
#include "records/queries/run_queries.h"

#include <map>

namespace tavro {
namespace {

std::unique_ptr<SqliteStatement> Prepared(SqliteDb& db, const QString& sql, const WhereClause& where) {
  auto statement = db.Prepare(sql.toStdString());
  // The clause numbers its placeholders ?1 to ?N in the order of `values`, so value i is bound at
  // i + 1.
  for (size_t i = 0; i < where.values.size(); ++i) statement->Bind(static_cast<int>(i) + 1, where.values[i]);
  return statement;
}

QString Paging(const RunFilter& filter) {
  // A limit of 0 or below gives no LIMIT, so every matching row is returned and `offset` is not
  // applied either.
  if (filter.limit <= 0) return {};
  return QStringLiteral(" LIMIT %1 OFFSET %2").arg(filter.limit).arg(filter.offset);
}

}  // namespace

std::vector<RunSummary> ListRuns(SqliteDb& db, const RunFilter& filter) {
  const WhereClause where = BuildWhere(filter);
  // The measurement count comes from a correlated subquery per run. kRunOrder comes before LIMIT,
  // so each page is cut from the newest-first order.
  auto rows = Prepared(db,
                       QStringLiteral("SELECT id, kind, started_at, ended_at, outcome, message, unit_model, work_order,"
                                      " unit_name, station_host, operator_name,"
                                      " (SELECT COUNT(*) FROM measurements m WHERE m.run_id = runs.id)"
                                      " FROM runs") +
                           where.sql + QString::fromLatin1(kRunOrder) + Paging(filter),
                       where);
  std::vector<RunSummary> runs;
  while (rows->Step()) {
    RunSummary& run = runs.emplace_back();
    run.id = rows->Text(0);
    // A stored kind or outcome that is not recognised still lists, as kQcVerify or kError.
    run.kind = KindFromText(rows->Text(1)).value_or(RunKind::kQcVerify);
    run.startedAt = TimeFromStored(rows->Text(2));
    run.endedAt = TimeFromStored(rows->Text(3));
    run.outcome = OutcomeFromText(rows->Text(4)).value_or(Outcome::kError);
    run.message = rows->Text(5);
    run.serial = rows->Text(6);
    run.workOrder = rows->Text(7);
    run.unitName = rows->Text(8);
    run.host = rows->Text(9);
    run.operatorName = rows->Text(10);
    run.measurements = static_cast<int>(rows->Int(11));
  }
  return runs;
}

int CountRuns(SqliteDb& db, RunFilter filter) {
  // The count covers every matching run, not one page.
  filter.limit = 0;
  const WhereClause where = BuildWhere(filter);
  auto row = Prepared(db, QStringLiteral("SELECT COUNT(*) FROM runs") + where.sql, where);
  // A query that yields no row gives 0.
  return row->Step() ? static_cast<int>(row->Int(0)) : 0;
}

std::vector<QcErrorPoint> QcErrors(SqliteDb& db, RunFilter filter) {
  // Only QC runs are searched, whatever kind the filter named.
  filter.kind = RunKind::kQcVerify;
  const WhereClause where = BuildWhere(filter);
  // Paging applies to the inner select of runs, newest first. With a limit of 200, the result is
  // the points of the newest 200 QC runs. These are then listed oldest run first and in seq order
  // within a run. Only measurements named 'error' that have a position are kept.
  auto rows = Prepared(db,
                       QStringLiteral("SELECT r.id, r.unit_model, m.position, m.value, m.low, m.high FROM"
                                      " (SELECT id, unit_model, started_at FROM runs") +
                           where.sql + QStringLiteral(" ORDER BY started_at DESC") + Paging(filter) +
                           QStringLiteral(") r JOIN measurements m ON m.run_id = r.id"
                                          " WHERE m.name = 'error' AND m.position IS NOT NULL"
                                          " ORDER BY r.started_at, m.seq"),
                       where);
  std::vector<QcErrorPoint> points;
  while (rows->Step()) {
    // A NULL error value is read as 0. The tolerance limits stay optional.
    points.push_back({rows->Text(0), rows->Text(1), rows->Real(2).value_or(0), rows->Real(3).value_or(0),
                      rows->Real(4), rows->Real(5)});
  }
  return points;
}

std::vector<DayYield> YieldPerDay(SqliteDb& db, RunFilter filter) {
  filter.kind = RunKind::kQcVerify;
  // The outcome filter is cleared because passes and fails are counted side by side.
  filter.outcome.reset();
  filter.limit = 0;
  const WhereClause where = BuildWhere(filter);
  // The outcome test joins the clause with WHERE when the clause is empty and with AND otherwise.
  // This keeps running, stopped, error and interrupted runs out of the yield.
  const QString outcomes = where.sql.isEmpty() ? QStringLiteral(" WHERE outcome IN ('pass', 'fail')")
                                               : QStringLiteral(" AND outcome IN ('pass', 'fail')");
  // date(started_at, 'localtime') groups by the bench's local day. Each SUM of a comparison counts
  // the rows where it is true.
  auto rows = Prepared(db,
                       QStringLiteral("SELECT date(started_at, 'localtime') AS day,"
                                      " SUM(outcome = 'pass'), SUM(outcome = 'fail') FROM runs") +
                           where.sql + outcomes + QStringLiteral(" GROUP BY day ORDER BY day"),
                       where);
  std::vector<DayYield> days;
  while (rows->Step()) {
    days.push_back({QDate::fromString(rows->Text(0), Qt::ISODate), static_cast<int>(rows->Int(1)),
                    static_cast<int>(rows->Int(2))});
  }
  return days;
}

}  // namespace tavro
