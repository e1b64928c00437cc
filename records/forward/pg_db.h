#pragma once
// One connection to the line's PostgreSQL server through libpq. The
// connection string is libpq's ("host=... port=... dbname=... user=...", or
// a postgresql:// URI) as "Setting.ini" names it. Connecting and every
// statement poll, so a thread that is asked to end waits out neither an
// unreachable host nor a server that stopped answering; a statement has a
// time limit of its own. Texts travel as UTF-8 whatever the server's
// default. Every failure throws PgError with the server's or libpq's own
// words and, when the server refused a statement, its SQLSTATE.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "records/model/run_record.h"

struct pg_conn;

namespace tavro {

class PgError : public RecordsError {
 public:
  explicit PgError(const std::string& what, std::string sqlState = {})
      : RecordsError(what), sqlState_(std::move(sqlState)) {}
  // The server's SQLSTATE; empty when the connection failed.
  const std::string& sqlState() const { return sqlState_; }
  // The server refused the data itself (a text its encoding cannot hold, a
  // value out of range, a constraint): sending it again fails again.
  bool RefusesTheData() const;

 private:
  std::string sqlState_;
};

using PgParams = std::vector<std::optional<std::string>>;
using PgRows = std::vector<std::vector<std::optional<std::string>>>;

class PgConnection {
 public:
  // `cancelled` is asked every 100 ms while connecting and while a
  // statement runs; true gives up. `timeoutMs` bounds the connection's
  // set-up; `statementTimeoutMs` each statement.
  PgConnection(const std::string& conninfo, std::function<bool()> cancelled, int timeoutMs = 10000,
               int statementTimeoutMs = 30000);
  ~PgConnection();
  PgConnection(const PgConnection&) = delete;
  PgConnection& operator=(const PgConnection&) = delete;

  void Exec(const std::string& sql);
  // Parameters as text ($1, $2, ...; nullopt is NULL); the rows as text.
  PgRows Query(const std::string& sql, const PgParams& params = {});

 private:
  // Waits for the socket to be ready for `events`, asking `cancelled_` and
  // the deadline every 100 ms; throws when either ends the wait.
  void WaitForSocket(short events, std::chrono::steady_clock::time_point deadline, const std::string& what);
  pg_conn* conn_ = nullptr;
  std::function<bool()> cancelled_;
  int statementTimeoutMs_;
};

// The connection string with the settings every forwarder connection needs
// (a time-out for a silent peer, keepalives) where it does not name them.
std::string WithForwarderDefaults(const std::string& conninfo);

}  // namespace tavro
