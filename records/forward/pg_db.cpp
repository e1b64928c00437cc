#include "records/forward/pg_db.h"

#include <libpq-fe.h>
#include <poll.h>

#include <cerrno>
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
  // One line (the server adds its context on lines of their own): it goes
  // to the strip's tooltip and the records window's status line.
  for (size_t at = why.find('\n'); at != std::string::npos; at = why.find('\n', at)) why.replace(at, 1, "; ");
  const char* state = result ? PQresultErrorField(result.get(), PG_DIAG_SQLSTATE) : nullptr;
  throw PgError("the records server refused \"" + sql.substr(0, 60) + "\": " + why, state != nullptr ? state : "");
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

bool PgError::RefusesTheData() const {
  // 22: a data exception (a text the database's encoding cannot hold, a
  // number out of range); 23: a constraint; 54: a value past a limit.
  const std::string kind = sqlState_.substr(0, 2);
  return kind == "22" || kind == "23" || kind == "54";
}

PgConnection::PgConnection(const std::string& conninfo, std::function<bool()> cancelled, int timeoutMs,
                           int statementTimeoutMs)
    : cancelled_(std::move(cancelled)), statementTimeoutMs_(statementTimeoutMs) {
  const std::function<bool()>& isCancelled = cancelled_;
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
      if ((isCancelled && isCancelled()) || std::chrono::steady_clock::now() > deadline) {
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
  // Statements are sent and answered without blocking, so that a server
  // that stops answering holds the thread no longer than a statement's
  // time limit, and one that is asked to end not at all.
  if (PQsetnonblocking(conn_, 1) != 0) {
    const std::string why = ErrorOf(conn_);
    PQfinish(conn_);
    throw PgError("cannot reach the records server: " + why);
  }
  try {
    // Times travel as UTC whatever the server's zone; texts as UTF-8
    // whatever its default, so a Chinese text is never mangled on the way.
    Exec("SET TIME ZONE 'UTC'");
    Exec("SET client_encoding TO 'UTF8'");
    Exec("SET statement_timeout = " + std::to_string(statementTimeoutMs_));
  } catch (...) {
    PQfinish(conn_);
    throw;
  }
}

PgConnection::~PgConnection() { PQfinish(conn_); }

void PgConnection::WaitForSocket(short events, std::chrono::steady_clock::time_point deadline,
                                 const std::string& what) {
  pollfd fd{PQsocket(conn_), events, 0};
  for (;;) {
    if (cancelled_ && cancelled_()) throw PgError("the records server was left: the program is ending");
    if (std::chrono::steady_clock::now() > deadline) {
      throw PgError("the records server did not answer \"" + what.substr(0, 60) + "\" in " +
                    std::to_string(statementTimeoutMs_ / 1000) + " s");
    }
    const int ready = poll(&fd, 1, 100);
    if (ready > 0) return;
    if (ready < 0 && errno != EINTR) throw PgError("the records server's connection failed: " + ErrorOf(conn_));
  }
}

void PgConnection::Exec(const std::string& sql) { Query(sql); }

PgRows PgConnection::Query(const std::string& sql, const PgParams& params) {
  std::vector<const char*> values;
  values.reserve(params.size());
  for (const auto& param : params) values.push_back(param ? param->c_str() : nullptr);
  if (PQsendQueryParams(conn_, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                        nullptr, 0) == 0) {
    throw PgError("the records server's connection failed: " + ErrorOf(conn_));
  }
  // A little over the server's own limit, so that the server's answer
  // ("canceling statement due to statement timeout") comes first when it can.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(statementTimeoutMs_ + 2000);
  for (;;) {
    const int flushed = PQflush(conn_);
    if (flushed == 0) break;
    if (flushed < 0) throw PgError("the records server's connection failed: " + ErrorOf(conn_));
    WaitForSocket(POLLOUT | POLLIN, deadline, sql);
    if (PQconsumeInput(conn_) == 0) throw PgError("the records server's connection failed: " + ErrorOf(conn_));
  }
  // Every result is read, so the connection is ready for the next
  // statement; the first failure is the one reported.
  Result result;
  Result failure;
  for (;;) {
    while (PQisBusy(conn_) != 0) {
      WaitForSocket(POLLIN, deadline, sql);
      if (PQconsumeInput(conn_) == 0) throw PgError("the records server's connection failed: " + ErrorOf(conn_));
    }
    Result next(PQgetResult(conn_));
    if (!next) break;
    const ExecStatusType status = PQresultStatus(next.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
      if (!failure) failure = std::move(next);
    } else {
      result = std::move(next);
    }
  }
  if (failure) Check(conn_, failure, sql);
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
