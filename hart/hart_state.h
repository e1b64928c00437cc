#pragma once
// The HART subsystem's program state in one place. `master` and the HART
// modem port belong to the monitor thread while it runs and to the
// user-interface thread otherwise; the rest is the user-interface thread's,
// except `reloadParameters`, which the worker reads and clears.
#include <atomic>
#include <cstdint>
#include <memory>

#include "hart/hart_master.h"
#include "hart/my_thread.h"

namespace tavro {

struct HartState {
  HartMaster master;
  // The running monitor thread, or none.
  std::unique_ptr<My_Thread> hartMonitor;
  // The next cycle also reads the configuration block (true at start).
  std::atomic<bool> reloadParameters{true};
  // Counts the workers started; a hand-over carries its worker's number.
  uint64_t monitorGeneration = 0;

  // As at start: a running worker is stopped first, the HART port closed.
  void Reset();
};

HartState& hartState();

}  // namespace tavro
