#include "records/forward/pg_db.h"

#include <libpq-fe.h>
#include <poll.h>

#include <chrono>
#include <memory>

namespace tavro {
namespace {

std::string ErrorOf(const PGconn* conn) {
  std::string text = conn != nullptr ? PQerrorMessage(conn) : "out of memory";
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

struct ResultDeleter {
  void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

void Check(const PGconn* conn, const Result& result, const std::string& sql) {
  const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return;
  std::string why = result ? PQresultErrorMessage(result.get()) : ErrorOf(conn);
  while (!why.empty() && why.back() == '\n') why.pop_back();
  throw PgError("the records server refused \"" + sql.substr(0, 60) + "\": " + why);
}

bool IsUri(const std::string& conninfo) {
  return conninfo.rfind("postgresql://", 0) == 0 || conninfo.rfind("postgres://", 0) == 0;
}

}  // namespace

std::string WithForwarderDefaults(const std::string& conninfo) {
  struct Default {
    const char* key;
    const char* value;
  };
  static constexpr Default kDefaults[] = {
      {"connect_timeout", "10"}, {"keepalives_idle", "10"}, {"tcp_user_timeout", "15000"},
      {"application_name", "tavro-records"}};
  std::string result = conninfo;
  for (const Default& d : kDefaults) {
    if (conninfo.find(d.key) != std::string::npos) continue;
    if (IsUri(result)) {
      result += (result.find('?') == std::string::npos ? "?" : "&") + std::string(d.key) + "=" + d.value;
    } else {
      result += " " + std::string(d.key) + "=" + d.value;
    }
  }
  return result;
}

PgConnection::PgConnection(const std::string& conninfo, const std::function<bool()>& cancelled, int timeoutMs) {
  conn_ = PQconnectStart(conninfo.c_str());
  if (conn_ == nullptr || PQstatus(conn_) == CONNECTION_BAD) {
    const std::string why = ErrorOf(conn_);
    PQfinish(conn_);
    throw PgError("cannot reach the records server: " + why);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  PostgresPollingStatusType state = PGRES_POLLING_WRITING;
  while (state != PGRES_POLLING_OK) {
    if (state == PGRES_POLLING_FAILED) {
      const std::string why = ErrorOf(conn_);
      PQfinish(conn_);
      throw PgError("cannot reach the records server: " + why);
    }
    pollfd fd{PQsocket(conn_), static_cast<short>(state == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
    for (;;) {
      if ((cancelled && cancelled()) || std::chrono::steady_clock::now() > deadline) {
        PQfinish(conn_);
        throw PgError("cannot reach the records server: no answer in time");
      }
      if (poll(&fd, 1, 100) != 0) break;
    }
    state = PQconnectPoll(conn_);
  }
  // The server's notices ("relation ... already exists, skipping") are not
  // the operator's business.
  PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
  // Times travel as UTC whatever the server's zone.
  Exec("SET TIME ZONE 'UTC'");
}

PgConnection::~PgConnection() { PQfinish(conn_); }

void PgConnection::Exec(const std::string& sql) {
  const Result result(PQexec(conn_, sql.c_str()));
  Check(conn_, result, sql);
}

PgRows PgConnection::Query(const std::string& sql, const PgParams& params) {
  std::vector<const char*> values;
  values.reserve(params.size());
  for (const auto& param : params) values.push_back(param ? param->c_str() : nullptr);
  const Result result(PQexecParams(conn_, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(),
                                   nullptr, nullptr, 0));
  Check(conn_, result, sql);
  PgRows rows;
  const int count = PQntuples(result.get());
  const int columns = PQnfields(result.get());
  for (int r = 0; r < count; ++r) {
    auto& row = rows.emplace_back();
    for (int c = 0; c < columns; ++c) {
      if (PQgetisnull(result.get(), r, c)) {
        row.emplace_back();
      } else {
        row.emplace_back(std::string(PQgetvalue(result.get(), r, c), PQgetlength(result.get(), r, c)));
      }
    }
  }
  return rows;
}

}  // namespace tavro
