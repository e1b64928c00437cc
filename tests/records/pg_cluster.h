#pragma once
// A private PostgreSQL server for a test: a cluster made by initdb in a
// temporary folder, run by pg_ctl as an unprivileged user when the tests
// run as root (the server refuses root), listening only on a Unix socket in
// that folder. Stopped and removed at the end.
#include <QString>
#include <QTemporaryDir>
#include <string>

namespace tavro::test {

class PgCluster {
 public:
  PgCluster();   // initdb and start; a failure fails the test
  ~PgCluster();  // stop (fast) and remove
  PgCluster(const PgCluster&) = delete;
  PgCluster& operator=(const PgCluster&) = delete;

  void Start();
  void Stop();
  bool ok() const { return ok_; }
  // The libpq connection string of the cluster's "postgres" database.
  std::string ConnInfo() const;
  // One value per row of `sql`, through psql (on `database`, default the
  // "postgres" one).
  QString Psql(const QString& sql, const QString& database = QStringLiteral("postgres")) const;
  // The connection string of another database of the cluster.
  std::string ConnInfo(const QString& database) const;
  // Every process of the server stops answering (SIGSTOP to the postmaster
  // and its children: connections made and to be made alike) until Resume().
  void Freeze();
  void Resume();

 private:
  bool Run(const QStringList& command, QString* output = nullptr) const;
  QTemporaryDir dir_;
  QString data_;
  bool ok_ = false;
  bool running_ = false;
  bool frozen_ = false;
};

}  // namespace tavro::test
