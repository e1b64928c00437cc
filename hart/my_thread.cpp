#include "hart/my_thread.h"

#include <pthread.h>

#include "hart/monitor_cycle.h"
#include "hart/monitor_handover.h"
#include "link/clock.h"
#include "link/shutdown.h"

namespace tavro {
namespace {

constexpr int kBetweenCyclesMs = 100;
constexpr int kSleepSliceMs = 10;

}  // namespace

My_Thread::My_Thread(bool createSuspended, uint64_t generation) : generation_(generation) {
  if (!createSuspended) Resume();
}

My_Thread::~My_Thread() {
  Terminate();
  WaitFor();
}

void My_Thread::Resume() {
  if (!thread_.joinable()) thread_ = std::thread([this] { Execute(); });
}

void My_Thread::WaitFor() {
  if (thread_.joinable()) thread_.join();
}

void My_Thread::Execute() {
  // For a debugger and for ps/top: the name the platform gives threads.
  pthread_setname_np(pthread_self(), "MyThread");
  const auto stop = [this] { return Terminated() || ShutdownRequested(); };
  for (;;) {
    if (stop()) return;
    // In slices, so that a stop does not wait out the pause.
    for (int slept = 0; slept < kBetweenCyclesMs && !stop(); slept += kSleepSliceMs) {
      clock::Sleep(kSleepSliceMs);
    }
    if (stop()) return;
    switch (HartMonitorCycle(stop, generation_)) {
      case CycleEnd::kCompleted:
        break;
      case CycleEnd::kStopped:
        return;
      case CycleEnd::kPortClosed:
        PostMonitorEnded(generation_);
        return;
    }
  }
}

}  // namespace tavro
