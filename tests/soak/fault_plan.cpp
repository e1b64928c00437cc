/*
 * Names fault kinds for the report and draws one seeded fault plan per operation. DrawFault
 * decides in a fixed order from the one generator: whether to fault at all, then the device, then
 * a kind that device allows, then whether the fault covers a stretch, then the sim::Faults fields
 * for that kind. A fixed seed and the same sequence of calls therefore repeat the same plans.
 */
#include "tests/soak/fault_plan.h"

#include <vector>

namespace tavro::soak {

const char* FaultName(FaultKind kind) {
  switch (kind) {
    case FaultKind::kNone: return "none";
    case FaultKind::kSilence: return "silence";
    case FaultKind::kGarbage: return "garbage";
    case FaultKind::kCutShort: return "cut-short reply";
    case FaultKind::kLate: return "late reply";
    case FaultKind::kOtherAddress: return "reply from another address";
    case FaultKind::kVanish: return "port vanished and came back";
    case FaultKind::kOverRange: return "meter out of range";
  }
  // Reached only for a value outside the enum's listed cases.
  return "?";
}

std::string FaultPlan::Describe() const {
  static const char* const devices[] = {"transmitter", "stage", "meter"};
  // The table is indexed by the device's enum value, so its order must match sim::Device's.
  std::string text = std::string(FaultName(kind)) + " on the " + devices[static_cast<int>(device)];
  // A whole-operation plan (lastsMs 0) reads "garbage on the meter"; a stretch reads, for example,
  // "garbage on the meter from 300 ms for 1200 ms".
  if (lastsMs > 0) text += " from " + std::to_string(startMs) + " ms for " + std::to_string(lastsMs) + " ms";
  return text;
}

namespace {

// Both ends are inclusive: (0, 1) is a fair coin and (0, 2) has three outcomes.
int Uniform(std::mt19937& rng, int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); }

}  // namespace

FaultPlan DrawFault(std::mt19937& rng, const OperationDevices& devices, double share) {
  FaultPlan plan;
  // The draw lies in [0, 1), so a share of 0 never faults, 1 always does, and 0.5 faults about
  // half the time.
  if (std::uniform_real_distribution<double>(0, 1)(rng) >= share) return plan;
  std::vector<sim::Device> candidates = {sim::Device::kTransmitter};
  if (devices.stage) candidates.push_back(sim::Device::kStage);
  if (devices.meter) candidates.push_back(sim::Device::kMeter);
  // The transmitter is always a candidate, so the list is never empty.
  plan.device = candidates[static_cast<size_t>(Uniform(rng, 0, static_cast<int>(candidates.size()) - 1))];

  std::vector<FaultKind> kinds = {FaultKind::kSilence, FaultKind::kGarbage, FaultKind::kCutShort,
                                  FaultKind::kLate, FaultKind::kVanish};
  // Only a transmitter reply can come from another address, and only a meter can read out of
  // range.
  if (plan.device == sim::Device::kTransmitter) kinds.push_back(FaultKind::kOtherAddress);
  if (plan.device == sim::Device::kMeter) kinds.push_back(FaultKind::kOverRange);
  plan.kind = kinds[static_cast<size_t>(Uniform(rng, 0, static_cast<int>(kinds.size()) - 1))];

  // Half of the faults last the whole operation, half a stretch of it;
  // a vanished port always comes back. A stretch begins within the
  // shortest operation (a curve fetch, about 1.6 s in fast mode): one drawn
  // to begin after its operation has ended never fires.
  if (plan.kind == FaultKind::kVanish || Uniform(rng, 0, 1) == 1) {
    plan.startMs = Uniform(rng, 0, 1200);
    plan.lastsMs = Uniform(rng, 200, 3000);
  }
  sim::Faults& f = plan.faults;
  switch (plan.kind) {
    case FaultKind::kSilence:
      if (Uniform(rng, 0, 1) == 0) f.silent = true;
      else f.silentAfter = Uniform(rng, 0, 6);
      break;
    case FaultKind::kGarbage:
      if (Uniform(rng, 0, 1) == 0) f.noiseBytes = Uniform(rng, 1, 24);
      else f.wrongChecksum = true;
      break;
    case FaultKind::kCutShort:
      // Roughly one transmitter cut-short in three caps the echo samples; every other cut-short
      // truncates the reply.
      if (plan.device == sim::Device::kTransmitter && Uniform(rng, 0, 2) == 0) {
        f.echoSamplesAtMost = Uniform(rng, 0, 12);
      } else {
        f.truncateTo = Uniform(rng, 0, 6);
      }
      break;
    case FaultKind::kLate:
      if (Uniform(rng, 0, 1) == 0) {
        f.lateReplyTo = Uniform(rng, 0, 5);
        f.lateByMs = Uniform(rng, 300, 1500);
      } else {
        f.delayMs = Uniform(rng, 100, 900);
      }
      break;
    case FaultKind::kOtherAddress: f.otherAddress = true; break;
    case FaultKind::kOverRange: f.overRange = true; break;
    // A vanish sets no fields: the unplug and replug follow the stretch's timing alone.
    case FaultKind::kVanish:
    case FaultKind::kNone: break;
  }
  return plan;
}

}  // namespace tavro::soak
