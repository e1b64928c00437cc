/*
 * Wraps one SQLite connection (SqliteDb) and its prepared statements (SqliteStatement), turning
 * every failing result code into an exception through ThrowSqlite. A statement is bound by index,
 * run with Step or Run, then Reset for the next use. The connection turns on extended result
 * codes, a busy time-out and foreign keys. A RecordsBusy exception marks lock contention that a
 * caller can retry.
 */
#include "records/store/sqlite_db.h"

#include <sqlite3.h>

namespace tavro {

// With a connection, sqlite3_errmsg gives the detailed message; without one, only the code's
// generic text from sqlite3_errstr is available.
void ThrowSqlite(sqlite3* db, int code, const QString& what) {
  const QString why = db != nullptr ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(code));
  const std::string text = (what + QStringLiteral(": ") + why).toStdString();
  // Extended result codes are on, so the low byte holds the primary code. For example,
  // SQLITE_BUSY_SNAPSHOT still counts as busy.
  const int primary = code & 0xff;
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) throw RecordsBusy(text);
  throw RecordsError(text);
}

SqliteStatement::SqliteStatement(sqlite3* db, const char* sql) : db_(db) {
  // A length of -1 makes SQLite read the SQL up to its terminating NUL.
  const int code = sqlite3_prepare_v2(db_, sql, -1, &stmt_, nullptr);
  if (code != SQLITE_OK) ThrowSqlite(db_, code, QStringLiteral("cannot prepare \"%1\"").arg(QString::fromUtf8(sql)));
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(stmt_); }

void SqliteStatement::Check(int code, const char* what) const {
  if (code != SQLITE_OK) ThrowSqlite(db_, code, QString::fromLatin1(what));
}

SqliteStatement& SqliteStatement::Bind(int index, const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  // SQLITE_TRANSIENT makes SQLite copy the bytes, since the local utf8 array is gone once this
  // returns.
  Check(sqlite3_bind_text(stmt_, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT),
        "cannot bind a text");
  return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, std::optional<double> value) {
  // An empty optional stores NULL rather than a number.
  Check(value ? sqlite3_bind_double(stmt_, index, *value) : sqlite3_bind_null(stmt_, index), "cannot bind a number");
  return *this;
}

SqliteStatement& SqliteStatement::BindInt(int index, int64_t value) {
  Check(sqlite3_bind_int64(stmt_, index, value), "cannot bind an integer");
  return *this;
}

SqliteStatement& SqliteStatement::BindBlob(int index, const QByteArray& data) {
  Check(sqlite3_bind_blob(stmt_, index, data.constData(), static_cast<int>(data.size()), SQLITE_TRANSIENT),
        "cannot bind a blob");
  return *this;
}

SqliteStatement& SqliteStatement::BindNull(int index) {
  Check(sqlite3_bind_null(stmt_, index), "cannot bind a null");
  return *this;
}

bool SqliteStatement::Step() {
  const int code = sqlite3_step(stmt_);
  if (code == SQLITE_ROW) return true;
  if (code == SQLITE_DONE) return false;
  // Returns the statement to its start before throwing, so the same prepared statement can run
  // again after a retry.
  sqlite3_reset(stmt_);
  ThrowSqlite(db_, code, QStringLiteral("cannot run \"%1\"").arg(QString::fromUtf8(sqlite3_sql(stmt_))));
}

void SqliteStatement::Run() {
  // Any row is ignored, and Reset also clears the bindings, so every parameter must be bound again
  // before the next Run.
  Step();
  Reset();
}

void SqliteStatement::Reset() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

QString SqliteStatement::Text(int column) const {
  // A NULL column gives an empty QString. The byte count is taken after the text, so it measures
  // the UTF-8 form that was just returned.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  if (text == nullptr) return {};
  return QString::fromUtf8(text, sqlite3_column_bytes(stmt_, column));
}

std::optional<double> SqliteStatement::Real(int column) const {
  if (IsNull(column)) return std::nullopt;
  return sqlite3_column_double(stmt_, column);
}

int64_t SqliteStatement::Int(int column) const { return sqlite3_column_int64(stmt_, column); }

QByteArray SqliteStatement::Blob(int column) const {
  // A NULL or empty blob gives an empty QByteArray.
  const void* data = sqlite3_column_blob(stmt_, column);
  return QByteArray(static_cast<const char*>(data), sqlite3_column_bytes(stmt_, column));
}

bool SqliteStatement::IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

SqliteDb::SqliteDb(const QString& path, bool create, int busyTimeoutMs) : path_(path) {
  // NOMUTEX drops SQLite's own locking on the connection, which is why a connection must stay on
  // one thread. Without `create`, a missing file fails to open.
  const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
  const int code = sqlite3_open_v2(path.toUtf8().constData(), &db_, flags, nullptr);
  if (code != SQLITE_OK) {
    // sqlite3_open_v2 can hand back a connection even on failure; its message is read before that
    // connection is closed.
    const QString why = db_ != nullptr ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(code));
    sqlite3_close(db_);
    db_ = nullptr;
    throw RecordsError(QStringLiteral("cannot open the records database %1: %2").arg(path, why).toStdString());
  }
  // Must come before any statement runs, because ThrowSqlite and Exec rely on extended codes when
  // they mask down to the primary code.
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, busyTimeoutMs);
  try {
    // Foreign keys are a per-connection setting in SQLite, so each new connection turns them on
    // again.
    Exec("PRAGMA foreign_keys = ON");
  } catch (...) {
    // A throwing constructor never runs the destructor, so the connection is closed here or it
    // would stay open.
    sqlite3_close(db_);
    throw;
  }
}

SqliteDb::~SqliteDb() { sqlite3_close(db_); }

void SqliteDb::Exec(const char* sql) {
  char* error = nullptr;
  const int code = sqlite3_exec(db_, sql, nullptr, nullptr, &error);
  if (code == SQLITE_OK) return;
  // The message from sqlite3_exec belongs to the caller and is released with sqlite3_free once it
  // has been copied.
  const QString why = error != nullptr ? QString::fromUtf8(error) : QString::fromUtf8(sqlite3_errstr(code));
  sqlite3_free(error);
  const std::string text = QStringLiteral("%1 (%2): %3").arg(QString::fromUtf8(sql), path_, why).toStdString();
  const int primary = code & 0xff;
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) throw RecordsBusy(text);
  throw RecordsError(text);
}

std::unique_ptr<SqliteStatement> SqliteDb::Prepare(const char* sql) {
  return std::make_unique<SqliteStatement>(db_, sql);
}

int SqliteDb::Changes() const { return sqlite3_changes(db_); }

bool SqliteDb::FileMoved() const {
  int moved = 0;
  // Reports a move only when the file control itself succeeded; if SQLite cannot tell, it counts
  // as not moved.
  return sqlite3_file_control(db_, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved != 0;
}

std::optional<int64_t> SqliteDb::QueryInt(const char* sql) {
  SqliteStatement statement(db_, sql);
  // A query with no row gives an empty optional; the statement is finalized when it leaves scope.
  if (!statement.Step()) return std::nullopt;
  return statement.Int(0);
}

}  // namespace tavro
