#pragma once
// The records' test helpers: a scratch folder for a bench's database, runs
// made to order, and the sqlite3 command-line tool as an independent reader
// of what the program wrote.
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "records/model/run_record.h"

namespace tavro::test {

// A QC run of `points` points on unit `serial`; the last point off by
// `lastError` mm (tolerance 5).
RunRecord MakeQcRun(const QString& serial, int points, double lastError = 1.0,
                    const QDateTime& started = QDateTime::currentDateTimeUtc());

// Rows of `sql` on the database at `path` as the sqlite3 tool prints them
// (fields separated by '|'); fails the test when the tool fails.
QStringList Sqlite3(const QString& path, const QString& sql);

// The sqlite3 tool holding the database's write lock (BEGIN EXCLUSIVE) as
// another program would, until Release() or its end.
class Sqlite3Lock {
 public:
  explicit Sqlite3Lock(const QString& path);  // returns once the lock is held; a failure fails the test
  ~Sqlite3Lock();
  void Release();

 private:
  void Take(const QString& path);
  std::unique_ptr<class ToolProcess> tool_;
};

}  // namespace tavro::test
