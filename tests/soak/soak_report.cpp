/*
 * Gathers a soak's tallies and turns them into its verdict and printout. Failure folds messages
 * into one-line keys. JudgeFaultsFired turns a kind that was drawn but never applied into a
 * breach. Print writes every tally with its total. ResidentMb reads Linux's per-process memory
 * file.
 */
#include "tests/soak/soak_report.h"

#include <unistd.h>

#include <fstream>

namespace tavro::soak {

namespace {

int Sum(const std::map<std::string, int>& counts) {
  int sum = 0;
  for (const auto& [name, n] : counts) sum += n;
  return sum;
}

void PrintCounts(std::FILE* out, const std::map<std::string, int>& counts) {
  for (const auto& [name, n] : counts) std::fprintf(out, "  %6d  %s\n", n, name.c_str());
}

}  // namespace

void SoakReport::Failure(const std::string& message) {
  // One line per message: the first line of a box, cut to a readable length.
  std::string line = message.substr(0, message.find('\n'));
  // A 150-character line becomes its first 107 characters plus "...", which is 110 in all.
  if (line.size() > 110) line = line.substr(0, 107) + "...";
  // Identical lines share one key, so repeats add to one count.
  ++failures[line];
}

void SoakReport::JudgeFaultsFired() {
  for (const auto& [kind, drawn] : faultsDrawn) {
    const auto fired = faults.find(kind);
    // A kind that was drawn 3 times and has no entry, or an entry of zero, gives one breach.
    if (fired == faults.end() || fired->second == 0) {
      Breach("faults of kind \"" + kind + "\" were drawn " + std::to_string(drawn) + " time(s) and never fired");
    }
  }
}

void SoakReport::Print(std::FILE* out) const {
  std::fprintf(out, "soak: %.0f s on the simulated bench in fast mode, seed %u\n", seconds, seed);
  std::fprintf(out, "operations run: %d (count, mean seconds)\n", Sum(operations));
  for (const auto& [name, n] : operations) {
    const auto seconds = operationSeconds.find(name);
    // The mean is the total seconds divided by the count; n is at least 1 because entries only
    // come from increments.
    std::fprintf(out, "  %6d  %-28s %6.1f s\n", n, name.c_str(),
                 seconds == operationSeconds.end() ? 0.0 : seconds->second / n);
  }
  std::fprintf(out, "faults drawn: %d\n", Sum(faultsDrawn));
  PrintCounts(out, faultsDrawn);
  std::fprintf(out, "faults injected (applied by the simulator): %d\n", Sum(faults));
  PrintCounts(out, faults);
  std::fprintf(out, "runs ended by outcome: %d\n", Sum(runOutcomes));
  PrintCounts(out, runOutcomes);
  std::fprintf(out, "failures by message: %d\n", Sum(failures));
  PrintCounts(out, failures);
  // The signed change is shown, and GREW is added when it exceeds the bound.
  std::fprintf(out, "memory: %.1f MB at %.0f s, %.1f MB at the end (%+.1f MB; bound %.0f MB)%s\n", memoryStartMb,
               memoryStartAtSeconds, memoryEndMb, memoryEndMb - memoryStartMb, memoryBoundMb,
               MemoryFlat() ? "" : "  GREW");
  std::fprintf(out, "runs ended: %d, in the records: %d\n", runsEnded, runsRecorded);
  std::fprintf(out, "breaches: %zu\n", breaches.size());
  for (const std::string& b : breaches) std::fprintf(out, "  %s\n", b.c_str());
  std::fprintf(out, "soak: %s\n", Passed() ? "passed" : "FAILED");
  std::fflush(out);
}

double ResidentMb() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  // The second field of statm is resident pages; if the file cannot be read, both stay 0 and the
  // result is 0.
  statm >> size >> resident;
  // For example, 10000 pages of 4096 bytes gives about 39.1 MB.
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

}  // namespace tavro::soak
