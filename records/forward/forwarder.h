#pragma once
// The outbox's thread: it sends the bench's ended runs to the line's
// PostgreSQL server, oldest first, each in one transaction, and marks each
// as forwarded in the bench's database once the server has committed it.
// It has its own connections to both databases. A server that is down or
// unreachable only makes it wait (longer each time, up to a ceiling) and try
// again; a run is never held up by it, since the run is committed locally
// first. A reply lost after the server's commit sends the run again, which
// the server stores once. A run the server refuses for what it holds (a
// text its encoding cannot take, a constraint) is set aside on the bench
// with the server's reason, and the runs behind it go on.
#include <QString>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace tavro {

class Forwarder {
 public:
  struct Options {
    QString databasePath{};
    std::string server{};  // libpq connection string
    int retryMs = 2000;
    int maxRetryMs = 30000;
    int idleCheckMs = 10000;  // looks at the outbox at least this often
    int batch = 50;
    int statementTimeoutMs = 30000;  // a server that stops answering is left after this
  };

  explicit Forwarder(Options options);
  ~Forwarder();  // ends the thread (a connection attempt gives up) and joins it
  Forwarder(const Forwarder&) = delete;
  Forwarder& operator=(const Forwarder&) = delete;

  // A run has ended: look at the outbox now.
  void Wake();
  // Runs waiting in the outbox (-1 until the thread has counted them).
  int Waiting() const { return waiting_.load(); }
  // Runs the server refused, set aside on the bench (-1 until counted).
  int Refused() const { return refused_.load(); }
  uint64_t Sent() const { return sent_.load(); }
  // Why runs are waiting (the server unreachable...); empty when they go.
  QString Problem() const;

 private:
  void Loop();
  void Pause(int ms);

  Options options_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  bool woken_ = false;
  QString problem_;
  std::atomic<int> waiting_{-1};
  std::atomic<int> refused_{-1};
  std::atomic<uint64_t> sent_{0};
  std::thread thread_;
};

}  // namespace tavro
