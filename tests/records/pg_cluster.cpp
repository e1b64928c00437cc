#include "tests/records/pg_cluster.h"

#include <pwd.h>
#include <unistd.h>

#include <QDir>

#include <gtest/gtest.h>

#include "tests/records/tool_process.h"

namespace tavro::test {
namespace {

const QString kBin = QStringLiteral("/usr/lib/postgresql/15/bin/");
constexpr char kUser[] = "nobody";

bool AsRoot() { return geteuid() == 0; }

}  // namespace

bool PgCluster::Run(const QStringList& command, QString* output) const {
  QStringList arguments = command;
  QString program = arguments.takeFirst();
  if (AsRoot()) {
    arguments = QStringList{QStringLiteral("-u"), QString::fromLatin1(kUser), QStringLiteral("--"), program} + arguments;
    program = QStringLiteral("runuser");
  }
  const ToolResult result = RunTool(QStringList{program} + arguments);
  if (output != nullptr) *output = result.out.trimmed();
  if (!result.exited || result.exitCode != 0) {
    ADD_FAILURE() << program.toStdString() << " " << arguments.join(' ').toStdString() << ": "
                  << result.err.toStdString();
    return false;
  }
  return true;
}

PgCluster::PgCluster() {
  data_ = dir_.path() + QStringLiteral("/data");
  if (AsRoot()) {
    const passwd* user = getpwnam(kUser);
    if (user == nullptr || chown(dir_.path().toLocal8Bit().constData(), user->pw_uid, user->pw_gid) != 0) {
      ADD_FAILURE() << "cannot hand the cluster's folder to " << kUser;
      return;
    }
  }
  ok_ = Run({kBin + "initdb", "-D", data_, "-A", "trust", "-U", "tavro", "-E", "UTF8", "--no-sync", "--no-locale"});
  if (ok_) Start();
}

PgCluster::~PgCluster() {
  if (running_) Stop();
}

void PgCluster::Start() {
  ok_ = Run({kBin + "pg_ctl", "-D", data_, "-l", dir_.path() + "/server.log", "-w", "-t", "30", "-o",
             "-k " + dir_.path() + " -c listen_addresses='' -F", "start"});
  running_ = ok_;
}

void PgCluster::Stop() {
  Run({kBin + "pg_ctl", "-D", data_, "-m", "fast", "-w", "stop"});
  running_ = false;
}

std::string PgCluster::ConnInfo() const {
  return ("host=" + dir_.path() + " port=5432 dbname=postgres user=tavro").toStdString();
}

QString PgCluster::Psql(const QString& sql) const {
  const ToolResult psql = RunTool({"psql", QString::fromStdString(ConnInfo()), "-XAtq", "-c", sql}, 30000);
  EXPECT_EQ(psql.exitCode, 0) << psql.err.toStdString();
  return psql.out.trimmed();
}

}  // namespace tavro::test
