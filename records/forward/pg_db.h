#pragma once
// One connection to the line's PostgreSQL server through libpq. The
// connection string is libpq's ("host=... port=... dbname=... user=...", or
// a postgresql:// URI) as "Setting.ini" names it. Connecting polls, so a
// thread that is asked to end does not wait out an unreachable host. Every
// failure throws PgError with the server's or libpq's own words.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "records/model/run_record.h"

struct pg_conn;

namespace tavro {

class PgError : public RecordsError {
 public:
  using RecordsError::RecordsError;
};

using PgParams = std::vector<std::optional<std::string>>;
using PgRows = std::vector<std::vector<std::optional<std::string>>>;

class PgConnection {
 public:
  // `cancelled` is asked every 100 ms while connecting; true gives up.
  // `timeoutMs` bounds the connection's set-up.
  PgConnection(const std::string& conninfo, const std::function<bool()>& cancelled, int timeoutMs = 10000);
  ~PgConnection();
  PgConnection(const PgConnection&) = delete;
  PgConnection& operator=(const PgConnection&) = delete;

  void Exec(const std::string& sql);
  // Parameters as text ($1, $2, ...; nullopt is NULL); the rows as text.
  PgRows Query(const std::string& sql, const PgParams& params = {});

 private:
  pg_conn* conn_ = nullptr;
};

// The connection string with the settings every forwarder connection needs
// (a time-out for a silent peer, keepalives) where it does not name them.
std::string WithForwarderDefaults(const std::string& conninfo);

}  // namespace tavro
