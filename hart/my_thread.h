#pragma once
// The HART live monitor's worker thread. Created suspended, started with
// Resume. Terminate asks it to end: it looks between cycles and between the
// chunks of a cycle. Destroying it terminates it and waits until it has
// ended, so no worker outlives its object or the program; whoever also
// wants a blocked exchange cut short closes the HART port first.
#include <atomic>
#include <cstdint>
#include <thread>

namespace tavro {

class My_Thread {
 public:
  // `generation` tells this worker's hand-overs from those of an older one.
  My_Thread(bool createSuspended, uint64_t generation);
  ~My_Thread();
  My_Thread(const My_Thread&) = delete;
  My_Thread& operator=(const My_Thread&) = delete;

  void Resume();
  void Terminate() { terminated_.store(true); }
  bool Terminated() const { return terminated_.load(); }
  // Returns once the thread body has ended (at once if it never started).
  void WaitFor();

 private:
  void Execute();

  const uint64_t generation_;
  std::atomic<bool> terminated_{false};
  std::thread thread_;
};

}  // namespace tavro
