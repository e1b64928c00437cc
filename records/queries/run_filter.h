#pragma once
// What the records window and `tavro records` select runs by, turned into
// the WHERE clause of a query on `runs`. Dates are the bench's local days,
// both ends included.
#include <QDate>
#include <QString>
#include <optional>
#include <vector>

#include "records/model/run_record.h"

namespace tavro {

struct RunFilter {
  QString serial{};     // the unit's "產品型號" or the serial the transmitter holds
  QString workOrder{};
  std::optional<RunKind> kind{};
  std::optional<Outcome> outcome{};
  QDate from{};         // invalid: no lower bound
  QDate to{};           // invalid: no upper bound
  int limit = 200;    // 0: all
  int offset = 0;
  // The next page after a run listed (newest first): the runs that come
  // after it in the order, however many runs were recorded since.
  struct Key {
    QDateTime startedAt;
    QString id;
  };
  std::optional<Key> after{};
};

struct WhereClause {
  QString sql;                  // "" or " WHERE ..." with ?1, ?2 ... placeholders
  std::vector<QString> values;  // bound in order
};

WhereClause BuildWhere(const RunFilter& filter);

// The order of a list of runs: newest first, the id apart those started in
// the same millisecond, so that a page ends at a key that the next starts after.
inline constexpr char kRunOrder[] = " ORDER BY started_at DESC, id DESC";

// The first instant of a local day, as stored (UTC).
QString DayStart(const QDate& day);

}  // namespace tavro
