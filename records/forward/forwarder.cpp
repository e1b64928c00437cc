#include "records/forward/forwarder.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include "records/forward/pg_store.h"
#include "records/store/local_store.h"

namespace tavro {

Forwarder::Forwarder(Options options) : options_(std::move(options)) {
  options_.server = WithForwarderDefaults(options_.server);
  thread_ = std::thread([this] { Loop(); });
}

Forwarder::~Forwarder() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void Forwarder::Wake() {
  {
    std::lock_guard lock(mutex_);
    woken_ = true;
  }
  wake_.notify_all();
}

QString Forwarder::Problem() const {
  std::lock_guard lock(mutex_);
  return problem_;
}

void Forwarder::Pause(int ms) {
  std::unique_lock lock(mutex_);
  wake_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return stopping_ || woken_; });
  woken_ = false;
}

void Forwarder::Loop() {
  std::unique_ptr<LocalStore> local;
  std::unique_ptr<PgConnection> server;
  int retryMs = options_.retryMs;
  const auto stopping = [this] {
    std::lock_guard lock(mutex_);
    return stopping_;
  };
  const auto count = [&] {
    waiting_ = local->PendingCount();
    refused_ = local->RefusedCount();
  };
  while (!stopping()) {
    bool serverFailed = false;
    try {
      if (!local) local = std::make_unique<LocalStore>(options_.databasePath);
      count();
      const std::vector<QString> ids = local->PendingRuns(options_.batch);
      if (ids.empty()) {
        {
          std::lock_guard lock(mutex_);
          problem_.clear();
        }
        Pause(options_.idleCheckMs);
        continue;
      }
      try {
        if (!server) {
          server = std::make_unique<PgConnection>(options_.server, stopping, 10000, options_.statementTimeoutMs);
          UpgradeServerSchema(*server);
        }
        for (const QString& id : ids) {
          if (stopping()) break;
          int64_t revision = 0;
          const std::optional<RunRecord> run = local->LoadRun(id, &revision);
          if (!run) continue;
          try {
            SendRun(*server, *run, revision);
          } catch (const PgError& error) {
            if (!error.RefusesTheData()) throw;
            // Sending it again would fail again: it waits on the bench,
            // named, and the runs behind it go on.
            local->MarkRefused(id, revision, QString::fromStdString(error.what()));
            count();
            continue;
          }
          // A change committed while the run was on its way sends it again.
          if (local->MarkForwarded(id, revision, QDateTime::currentDateTimeUtc())) ++sent_;
          count();
        }
      } catch (const PgError&) {
        serverFailed = true;
        throw;
      }
      std::lock_guard lock(mutex_);
      problem_.clear();
      retryMs = options_.retryMs;
    } catch (const RecordsError& error) {
      // The server's connection is made again; the bench's too when it was
      // the one that failed.
      server.reset();
      if (!serverFailed) local.reset();
      {
        std::lock_guard lock(mutex_);
        problem_ = QString::fromStdString(error.what());
      }
      // Nothing goes until the program is upgraded: no need to knock often.
      if (dynamic_cast<const ServerSchemaNewer*>(&error) != nullptr) retryMs = options_.maxRetryMs;
      Pause(retryMs);
      retryMs = std::min(retryMs * 2, options_.maxRetryMs);
    }
  }
}

}  // namespace tavro
