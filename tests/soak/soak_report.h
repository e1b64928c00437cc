#pragma once
// What a soak tells at its end: the operations it ran, the faults it drew
// and the ones the simulator applied, by kind, the failures by the message
// the operator saw, memory at the start and the end, the runs ended against
// the runs recorded, and every breach of its rules (a hang, a failure with
// no message, a failure with no fault to cause it, a kind of fault drawn
// that never fired, something reported as done that was not, a run missing
// from the records).
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace tavro::soak {

struct SoakReport {
  double seconds = 0;
  unsigned seed = 0;
  std::map<std::string, int> operations;
  std::map<std::string, double> operationSeconds;
  std::map<std::string, int> faultsDrawn;
  std::map<std::string, int> faults;  // applied by the simulator
  std::map<std::string, int> failures;  // by message
  std::map<std::string, int> runOutcomes;
  double memoryStartMb = 0;             // once warmed up
  double memoryEndMb = 0;
  double memoryStartAtSeconds = 0;
  double memoryBoundMb = 0;
  int runsEnded = 0;
  int runsRecorded = 0;
  std::vector<std::string> breaches;

  void Failure(const std::string& message);
  void Breach(const std::string& what) { breaches.push_back(what); }
  // A breach for every kind of fault drawn that the simulator never applied:
  // a soak whose faults do not fire tests nothing it claims to.
  void JudgeFaultsFired();
  bool MemoryFlat() const { return memoryEndMb - memoryStartMb <= memoryBoundMb; }
  bool Passed() const { return breaches.empty() && MemoryFlat(); }
  void Print(std::FILE* out) const;
};

// The process's resident memory, MB.
double ResidentMb();

}  // namespace tavro::soak
