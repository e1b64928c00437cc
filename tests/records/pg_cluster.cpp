/*
 * Runs the server tools for a throwaway cluster. The constructor chowns the temporary folder when
 * running as root, runs initdb into its "data" subfolder, then Start. Each tool goes through Run,
 * which switches to the unprivileged user under root. Freeze and Resume locate the postmaster and
 * its direct children through postmaster.pid and /proc, and signal them. The destructor resumes a
 * frozen server before it stops the cluster.
 */
#include "tests/records/pg_cluster.h"

#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <QFile>
#include <vector>

#include <QDir>

#include <gtest/gtest.h>

#include "tests/records/tool_process.h"

namespace tavro::test {
namespace {

const QString kBin = QStringLiteral("/usr/lib/postgresql/15/bin/");
constexpr char kUser[] = "nobody";

bool AsRoot() { return geteuid() == 0; }

}  // namespace

// The first entry is the program. As root the whole command becomes "runuser -u nobody -- program
// args". `output` gets the trimmed stdout even when the tool fails. A crash or non-zero exit adds
// a test failure with stderr and returns false.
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
    // initdb, running as that user, must be able to create "data" inside the folder. On failure
    // ok_ stays false and no tool runs.
    if (user == nullptr || chown(dir_.path().toLocal8Bit().constData(), user->pw_uid, user->pw_gid) != 0) {
      ADD_FAILURE() << "cannot hand the cluster's folder to " << kUser;
      return;
    }
  }
  ok_ = Run({kBin + "initdb", "-D", data_, "-A", "trust", "-U", "tavro", "-E", "UTF8", "--no-sync", "--no-locale"});
  if (ok_) Start();
}

PgCluster::~PgCluster() {
  // Resume comes first because a stopped postmaster cannot act on the fast shutdown that pg_ctl -w
  // waits for. Stop runs only if Start succeeded.
  if (frozen_) Resume();
  if (running_) Stop();
}

namespace {

// The postmaster's pid (the first line of postmaster.pid) and its children's.
std::vector<pid_t> ServerProcesses(const QString& data) {
  // Returns an empty list when postmaster.pid is missing or its first line is not a positive
  // number. Only direct children of the postmaster are collected.
  std::vector<pid_t> pids;
  QFile file(data + QStringLiteral("/postmaster.pid"));
  if (!file.open(QIODevice::ReadOnly)) return pids;
  const pid_t postmaster = static_cast<pid_t>(file.readLine().trimmed().toInt());
  if (postmaster <= 0) return pids;
  pids.push_back(postmaster);
  for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    bool number = false;
    const int pid = entry.toInt(&number);
    if (!number) continue;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) continue;
    const QByteArray text = stat.readAll();
    // The parent is the second field after the command name's ')'.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() > 1 && fields[1].toInt() == postmaster) pids.push_back(pid);
  }
  return pids;
}

}  // namespace

void PgCluster::Freeze() {
  const std::vector<pid_t> pids = ServerProcesses(data_);
  // On failure the assertion returns from Freeze, so frozen_ stays false.
  ASSERT_FALSE(pids.empty()) << "no postmaster.pid in " << data_.toStdString();
  // The postmaster first, so that it starts no child meanwhile.
  for (pid_t pid : pids) kill(pid, SIGSTOP);
  frozen_ = true;
}

void PgCluster::Resume() {
  for (pid_t pid : ServerProcesses(data_)) kill(pid, SIGCONT);
  frozen_ = false;
}

void PgCluster::Start() {
  // The -w -t 30 options make pg_ctl wait up to 30 s for the start. The server options set the
  // socket folder to the temporary one, disable TCP and turn off fsync.
  ok_ = Run({kBin + "pg_ctl", "-D", data_, "-l", dir_.path() + "/server.log", "-w", "-t", "30", "-o",
             "-k " + dir_.path() + " -c listen_addresses='' -F", "start"});
  running_ = ok_;
}

void PgCluster::Stop() {
  // The result is ignored; running_ is cleared either way.
  Run({kBin + "pg_ctl", "-D", data_, "-m", "fast", "-w", "stop"});
  running_ = false;
}

std::string PgCluster::ConnInfo() const { return ConnInfo(QStringLiteral("postgres")); }

std::string PgCluster::ConnInfo(const QString& database) const {
  // A host that is a folder makes libpq use the Unix socket in it, and the port names that
  // socket's file.
  return ("host=" + dir_.path() + " port=5432 dbname=" + database + " user=tavro").toStdString();
}

QString PgCluster::Psql(const QString& sql, const QString& database) const {
  // -X skips psqlrc, -A gives unaligned output, -t keeps only tuples and -q is quiet. Output is
  // returned even if psql failed.
  const ToolResult psql = RunTool({"psql", QString::fromStdString(ConnInfo(database)), "-XAtq", "-c", sql}, 30000);
  EXPECT_EQ(psql.exitCode, 0) << psql.err.toStdString();
  return psql.out.trimmed();
}

}  // namespace tavro::test
