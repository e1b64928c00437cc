/*
 * Runs a command as a child process whose stdout and stderr, and stdin if asked for, go through
 * pipes, and collects what it writes by polling those pipes. The constructor makes the pipes,
 * forks and executes. ReadLine hands out whole stdout lines as they arrive and remembers where the
 * next one starts. Finish closes the input, waits for the exit or kills the child at its deadline,
 * drains the rest, and returns the exit status with the stdout not yet handed out and all of
 * stderr. The destructor kills and reaps a child still running, and RunTool is construction
 * followed by Finish.
 */
#include "tests/records/tool_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace tavro::test {
namespace {

using Clock = std::chrono::steady_clock;

// Clamped at zero, so poll and the loops below never get a negative wait; poll with a negative
// timeout would block without limit.
int Remaining(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

ToolProcess::ToolProcess(const QStringList& command, const QStringList& environment, bool withInput) {
  // The input pair starts at -1 because it is only made when withInput is set.
  int in[2] = {-1, -1}, out[2], err[2];
  // With an empty command or a failed pipe, no child is started. O_CLOEXEC keeps the pipe ends out
  // of the executed program; dup2 in the child makes plain stdio copies without that flag.
  if (command.isEmpty() || pipe2(out, O_CLOEXEC) != 0) return;
  if (pipe2(err, O_CLOEXEC) != 0) {
    close(out[0]);
    close(out[1]);
    return;
  }
  if (withInput && pipe2(in, O_CLOEXEC) != 0) {
    for (int fd : {out[0], out[1], err[0], err[1]}) close(fd);
    return;
  }
  std::vector<std::string> args;
  for (const QString& a : command) args.push_back(a.toStdString());
  // Everything the child needs is made before the fork: after it, the
  // child only duplicates descriptors and executes.
  std::vector<std::string> env;
  // The child gets this process's environment, with the given entries appended after it.
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  for (const QString& e : environment) env.push_back(e.toStdString());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    if (withInput) dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    // execvpe searches PATH. If it fails, the child leaves with 127 through _exit, so the parent's
    // exit handlers and buffered output are not run twice.
    execvpe(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  // The parent closes its copies of the write ends; otherwise the read ends would never report end
  // of file after the child exits.
  close(out[1]);
  close(err[1]);
  out_ = out[0];
  err_ = err[0];
  if (withInput) {
    close(in[0]);
    in_ = in[1];
  }
}

bool ToolProcess::WriteInput(const QByteArray& bytes) {
  qsizetype done = 0;
  // write may take only part of the bytes, so the loop goes on until all are written. An error or
  // a zero-byte write returns false, and so does a missing input pipe with bytes left.
  while (in_ >= 0 && done < bytes.size()) {
    const ssize_t n = ::write(in_, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
    if (n <= 0) return false;
    done += n;
  }
  return done == bytes.size();
}

ToolProcess::~ToolProcess() {
  // Killing and then reaping leaves neither a running child nor a zombie behind.
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (in_ >= 0) close(in_);
  if (out_ >= 0) close(out_);
  if (err_ >= 0) close(err_);
}

// Reads what the pipes hold, waiting up to `timeoutMs` for the first bytes.
bool ToolProcess::Drain(int timeoutMs) {
  // POLLHUP is taken as readable too, so a closed pipe is read and gives 0 bytes. The result is
  // true only when some bytes arrived, which is what ends the drain loops once both pipes are at
  // end.
  pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
  if (poll(fds, 2, timeoutMs) <= 0) return false;
  char buffer[4096];
  bool read = false;
  for (int i = 0; i < 2; ++i) {
    if ((fds[i].revents & (POLLIN | POLLHUP)) == 0) continue;
    const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
    if (n > 0) {
      (i == 0 ? outBuffer_ : errBuffer_).append(buffer, n);
      read = true;
    }
  }
  return read;
}

bool ToolProcess::ReadLine(QString* line, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // The buffer keeps the lines already handed out, so the search starts at lineStart_. The line
    // returned leaves out its newline.
    const qsizetype end = outBuffer_.indexOf('\n', static_cast<qsizetype>(lineStart_));
    if (end >= 0) {
      *line = QString::fromUtf8(outBuffer_.mid(static_cast<qsizetype>(lineStart_), end - static_cast<qsizetype>(lineStart_)));
      lineStart_ = static_cast<size_t>(end + 1);
      return true;
    }
    const int left = Remaining(deadline);
    if (left == 0 || pid_ <= 0) return false;
    const qsizetype before = outBuffer_.size();
    Drain(std::min(left, 100));
    // The exit is only checked when a poll brought nothing new, so output still in the pipe is
    // read first. The saved status_ lets Finish report the exit after ReadLine has reaped the
    // child.
    if (outBuffer_.size() == before && waitpid(pid_, &status_, WNOHANG) == pid_) {
      pid_ = -1;  // ended; what it wrote is read below
      reaped_ = true;
      while (Drain(0)) {
      }
    }
  }
}

ToolResult ToolProcess::Finish(int timeoutMs) {
  // A child that reads its input to the end ends there.
  if (in_ >= 0) {
    close(in_);
    in_ = -1;
  }
  ToolResult result;
  // A child that ReadLine already reaped still counts as started.
  result.started = out_ >= 0 && (pid_ > 0 || reaped_);
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  // Starting from status_ lets a child reaped earlier report its saved status, since the wait loop
  // is then skipped.
  int status = status_;
  bool ended = pid_ <= 0;
  while (!ended) {
    Drain(std::min(Remaining(deadline), 50));
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      ended = true;
      pid_ = -1;
    } else if (Remaining(deadline) == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      pid_ = -1;
      ended = true;
    }
  }
  // Empties the pipes after the exit, so output written just before the end is not lost.
  while (Drain(0)) {
  }
  result.exited = WIFEXITED(status);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // Lines ReadLine already returned are left out of out.
  result.out = QString::fromUtf8(outBuffer_.mid(static_cast<qsizetype>(lineStart_)));
  result.err = QString::fromUtf8(errBuffer_);
  return result;
}

// RunTool makes no input pipe, so the child's stdin is this process's own.
ToolResult RunTool(const QStringList& command, int timeoutMs) {
  ToolProcess process(command);
  return process.Finish(timeoutMs);
}

}  // namespace tavro::test
