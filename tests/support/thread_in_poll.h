#pragma once
// Whether another thread of this process sleeps in poll() now, as /proc
// tells. A test that closes or unplugs a line under a blocked call waits for
// this instead of sleeping: after a sleep the call may not have begun yet,
// and a close before it begins fails it at once, which proves nothing
// about waking it.
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace tavro::test {

inline pid_t ThisThreadId() { return static_cast<pid_t>(::syscall(SYS_gettid)); }

// The first field of /proc/self/task/<tid>/syscall is the number of the
// call the thread sleeps in, or "running".
inline bool SleepsInPoll(pid_t tid) {
  std::ifstream file("/proc/self/task/" + std::to_string(tid) + "/syscall");
  long number = -1;
  if (!(file >> number)) return false;
#ifdef SYS_poll
  if (number == SYS_poll) return true;
#endif
  return number == SYS_ppoll;
}

inline bool WaitUntilSleepsInPoll(pid_t tid, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!SleepsInPoll(tid)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

}  // namespace tavro::test
