#pragma once
// What the soak injects into one operation: a fault of one kind on one
// device, for the whole operation or for a stretch of it. Pure: drawn from
// the soak's seeded generator, applied by the soak.
#include <random>
#include <string>

#include "sim/faults.h"
#include "sim/simulated_bench.h"

namespace tavro::soak {

enum class FaultKind { kNone, kSilence, kGarbage, kCutShort, kLate, kOtherAddress, kVanish, kOverRange };
inline constexpr FaultKind kFaultKinds[] = {FaultKind::kSilence,  FaultKind::kGarbage,      FaultKind::kCutShort,
                                            FaultKind::kLate,     FaultKind::kOtherAddress, FaultKind::kVanish,
                                            FaultKind::kOverRange};
const char* FaultName(FaultKind kind);

struct FaultPlan {
  FaultKind kind = FaultKind::kNone;
  sim::Device device = sim::Device::kTransmitter;
  sim::Faults faults;  // for all but kVanish
  // From the operation's start, for this long; a whole operation when
  // lastsMs is 0. A vanished port comes back when the stretch ends.
  int startMs = 0;
  int lastsMs = 0;
  std::string Describe() const;
};

// The devices an operation talks to: the transmitter always, the stage
// and the meter for the procedures that use them.
struct OperationDevices {
  bool stage = false;
  bool meter = false;
};

// A fault for one operation in `share` of the draws (none otherwise).
FaultPlan DrawFault(std::mt19937& rng, const OperationDevices& devices, double share);

}  // namespace tavro::soak
