/*
 * Turns a RunFilter into a WHERE clause of AND-joined terms with numbered placeholders. Each value
 * is pushed onto the clause's list in the order its number is given, so a caller binds values[i]
 * at index i + 1. Paging by `after` selects the runs that come strictly later in the (started_at,
 * id) newest-first order.
 */
#include "records/queries/run_filter.h"

#include <QStringList>
#include <QTimeZone>

namespace tavro {

// startOfDay is the day's first local instant, turned into the stored UTC text so it compares with
// started_at as stored.
QString DayStart(const QDate& day) { return StoredTime(day.startOfDay()); }

WhereClause BuildWhere(const RunFilter& filter) {
  WhereClause where;
  QStringList terms;
  const auto bind = [&](const QString& value) {
    where.values.push_back(value);
    // The number is the list's size after the push, so the first value becomes ?1 and the second
    // ?2.
    return QStringLiteral("?%1").arg(where.values.size());
  };
  if (!filter.serial.isEmpty()) {
    const QString p = bind(filter.serial);
    // One placeholder appears twice, so a single bound value is matched against both columns.
    terms << QStringLiteral("(unit_model = %1 OR device_serial = %1)").arg(p);
  }
  if (!filter.workOrder.isEmpty()) terms << QStringLiteral("work_order = ") + bind(filter.workOrder);
  if (filter.kind) terms << QStringLiteral("kind = ") + bind(KindText(*filter.kind));
  if (filter.outcome) terms << QStringLiteral("outcome = ") + bind(OutcomeText(*filter.outcome));
  if (filter.from.isValid()) terms << QStringLiteral("started_at >= ") + bind(DayStart(filter.from));
  // The bound is exclusive, at the start of the day after `to`, so the whole of day `to` is
  // included: for days D to D, the runs are those from the start of D up to the start of D + 1.
  if (filter.to.isValid()) terms << QStringLiteral("started_at < ") + bind(DayStart(filter.to.addDays(1)));
  if (filter.after) {
    const QString time = bind(StoredTime(filter.after->startedAt));
    const QString id = bind(filter.after->id);
    // Runs started in the same millisecond are told apart by a lower id, which matches the
    // tie-break of kRunOrder.
    terms << QStringLiteral("(started_at < %1 OR (started_at = %1 AND id < %2))").arg(time, id);
  }
  if (!terms.isEmpty()) where.sql = QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
  return where;
}

}  // namespace tavro
