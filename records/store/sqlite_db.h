#pragma once
// A thin hold on one SQLite connection and its prepared statements. A
// connection belongs to one thread. Every failure throws RecordsError with
// SQLite's own words; a database another process keeps locked past the busy
// time-out throws RecordsBusy, which a caller may try again.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

#include "records/model/run_record.h"

struct sqlite3;
struct sqlite3_stmt;

namespace tavro {

class RecordsBusy : public RecordsError {
 public:
  using RecordsError::RecordsError;
};

class SqliteStatement {
 public:
  SqliteStatement(sqlite3* db, const char* sql);
  ~SqliteStatement();
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  // Parameters from 1, as SQLite counts them.
  SqliteStatement& Bind(int index, const QString& text);
  SqliteStatement& Bind(int index, std::optional<double> value);
  SqliteStatement& BindInt(int index, int64_t value);
  SqliteStatement& BindBlob(int index, const QByteArray& data);
  SqliteStatement& BindNull(int index);

  // True while a row is there; false when the statement is done.
  bool Step();
  // Runs a statement that returns no row.
  void Run();
  void Reset();

  // Columns from 0.
  QString Text(int column) const;
  std::optional<double> Real(int column) const;
  int64_t Int(int column) const;
  QByteArray Blob(int column) const;
  bool IsNull(int column) const;

 private:
  void Check(int code, const char* what) const;
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

class SqliteDb {
 public:
  // Opens (creating when `create`) the database at `path`, with a busy
  // time-out, foreign keys on. Throws RecordsError.
  SqliteDb(const QString& path, bool create, int busyTimeoutMs = 2000);
  ~SqliteDb();
  SqliteDb(const SqliteDb&) = delete;
  SqliteDb& operator=(const SqliteDb&) = delete;

  void Exec(const char* sql);
  void Exec(const std::string& sql) { Exec(sql.c_str()); }
  std::unique_ptr<SqliteStatement> Prepare(const char* sql);
  std::unique_ptr<SqliteStatement> Prepare(const std::string& sql) { return Prepare(sql.c_str()); }
  // A single value of a query, empty without a row.
  std::optional<int64_t> QueryInt(const char* sql);
  // Rows the last statement changed.
  int Changes() const;
  // The file was removed or renamed since it was opened: what is written
  // through this connection goes to a file nobody will read.
  bool FileMoved() const;

  const QString& path() const { return path_; }

 private:
  QString path_;
  sqlite3* db_ = nullptr;
};

// Throws RecordsBusy for SQLITE_BUSY and SQLITE_LOCKED, else RecordsError.
[[noreturn]] void ThrowSqlite(sqlite3* db, int code, const QString& what);

}  // namespace tavro
