#pragma once
// Other programs for the records' tests (the sqlite3 tool, psql, pg_ctl,
// the bench processes), started with fork and exec. Not QProcess: its
// clone shares the test's memory with the child, which ThreadSanitizer
// cannot follow, and the records' threads run in these tests.
#include <sys/types.h>

#include <QString>
#include <QStringList>

namespace tavro::test {

struct ToolResult {
  bool started = false;
  bool exited = false;  // by itself, not by a signal
  int exitCode = -1;
  QString out;
  QString err;
};

class ToolProcess {
 public:
  // Starts `command` (a program and its arguments, found on PATH), with
  // `environment` ("NAME=value") added to this process's.
  // `withInput`: its standard input is a pipe that WriteInput() feeds (else
  // it is this process's).
  explicit ToolProcess(const QStringList& command, const QStringList& environment = {}, bool withInput = false);
  ~ToolProcess();  // kills a child still running
  ToolProcess(const ToolProcess&) = delete;
  ToolProcess& operator=(const ToolProcess&) = delete;

  pid_t pid() const { return pid_; }
  // Writes all of `bytes` to the child's standard input.
  bool WriteInput(const QByteArray& bytes);
  // The standard output's next complete line, waiting up to `timeoutMs`;
  // false at its end or after the time.
  bool ReadLine(QString* line, int timeoutMs);
  // Waits for the end (killing the child after `timeoutMs`).
  ToolResult Finish(int timeoutMs = 60000);

 private:
  // True when it read anything.
  bool Drain(int timeoutMs);
  pid_t pid_ = -1;
  int status_ = 0;
  bool reaped_ = false;
  int in_ = -1;
  int out_ = -1;
  int err_ = -1;
  QByteArray outBuffer_;
  QByteArray errBuffer_;
  size_t lineStart_ = 0;
};

ToolResult RunTool(const QStringList& command, int timeoutMs = 60000);

}  // namespace tavro::test
