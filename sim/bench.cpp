/*
 * Models a move as a straight run from a start position to a destination at one speed, begun at a
 * recorded time; the position at any moment is computed from the elapsed time, not stepped. Public
 * methods take the mutex and the Locked helpers expect it held. A new move or a speed change
 * starts a fresh run from the present position, so the path has no jumps.
 */
#include "sim/bench.h"

#include <algorithm>
#include <cmath>

namespace tavro::sim {

Bench::Bench(BenchConfig config) : config_(config), moveStart_(Clock::now()) {
  moveSpeed_ = SpeedLocked();
}

double Bench::SpeedLocked() const {
  if (config_.stageSpeedOverrideMmPerS > 0.0) return config_.stageSpeedOverrideMmPerS;
  // A negative asked speed counts as 0, which MoveStageTo turns into standing still.
  return std::max(0.0, moveAskedSpeed_.value_or(config_.stageSpeedMmPerS));
}

void Bench::RestartMoveLocked() {
  const auto now = Clock::now();
  moveFromMm_ = PositionLocked(now);
  moveStart_ = now;
  moveSpeed_ = SpeedLocked();
}

double Bench::PositionLocked(Clock::time_point now) const {
  const double elapsed = std::chrono::duration<double>(now - moveStart_).count();
  const double span = moveToMm_ - moveFromMm_;
  const double covered = std::max(0.0, elapsed) * moveSpeed_;
  // Reaching or passing the destination returns it exactly, which StageMoving compares against:
  // from 0 to 100 mm at 500 mm/s, after 0.3 s the covered 150 mm exceeds 100, so the result is
  // 100.
  if (covered >= std::fabs(span)) return moveToMm_;
  return moveFromMm_ + std::copysign(covered, span);
}

double Bench::Clamp(double positionMm) const {
  // The low end, -offset, is where TargetDistanceMm reads 0.
  return std::clamp(positionMm, -config_.offsetMm, config_.travelMm);
}

double Bench::TargetDistanceMm() const {
  std::lock_guard lock(mutex_);
  // Stage position 0 with the default offset of 225 mm puts the target 225 mm away.
  return PositionLocked(Clock::now()) + config_.offsetMm;
}

double Bench::StagePositionMm() const {
  std::lock_guard lock(mutex_);
  return PositionLocked(Clock::now());
}

double Bench::StageDestinationMm() const {
  std::lock_guard lock(mutex_);
  return moveToMm_;
}

bool Bench::StageMoving() const {
  std::lock_guard lock(mutex_);
  return PositionLocked(Clock::now()) != moveToMm_;
}

void Bench::MoveStageTo(double positionMm, std::optional<double> speedMmPerS) {
  std::lock_guard lock(mutex_);
  const auto now = Clock::now();
  moveFromMm_ = PositionLocked(now);
  moveStart_ = now;
  moveAskedSpeed_ = speedMmPerS;
  moveSpeed_ = SpeedLocked();
  // At no speed the stage stays where it is instead of moving for ever.
  moveToMm_ = moveSpeed_ > 0.0 ? Clamp(positionMm) : moveFromMm_;
}

void Bench::StopStage() {
  std::lock_guard lock(mutex_);
  const auto now = Clock::now();
  // Both ends become the present position, so the covered distance is at once not less than the
  // span and the stage reads as stopped.
  moveFromMm_ = moveToMm_ = PositionLocked(now);
  moveStart_ = now;
}

void Bench::PlaceStageAt(double positionMm) {
  std::lock_guard lock(mutex_);
  moveFromMm_ = moveToMm_ = Clamp(positionMm);
  moveStart_ = Clock::now();
}

double Bench::OffsetMm() const {
  std::lock_guard lock(mutex_);
  return config_.offsetMm;
}

void Bench::SetOffsetMm(double mm) {
  std::lock_guard lock(mutex_);
  config_.offsetMm = mm;
}

double Bench::StageSpeedMmPerS() const {
  std::lock_guard lock(mutex_);
  return moveSpeed_;
}

void Bench::SetStageSpeedMmPerS(double mmPerS) {
  std::lock_guard lock(mutex_);
  // The floor of 0.001 mm/s keeps a move that names no speed from standing still.
  config_.stageSpeedMmPerS = std::max(1e-3, mmPerS);
  RestartMoveLocked();
}

void Bench::SetStageSpeedOverrideMmPerS(double mmPerS) {
  std::lock_guard lock(mutex_);
  config_.stageSpeedOverrideMmPerS = std::max(0.0, mmPerS);
  RestartMoveLocked();
}

double Bench::TravelMm() const {
  std::lock_guard lock(mutex_);
  return config_.travelMm;
}

void Bench::SetTravelMm(double mm) {
  std::lock_guard lock(mutex_);
  config_.travelMm = mm;
}

int Bench::WiredOutput() const {
  std::lock_guard lock(mutex_);
  return config_.wiredOutput;
}

void Bench::SetWiredOutput(int output) {
  std::lock_guard lock(mutex_);
  // Outputs out of range are clamped: 5 becomes 2 and -1 becomes 0, the meter not connected.
  config_.wiredOutput = std::clamp(output, 0, 2);
}

bool Bench::MeterLeadsReversed() const {
  std::lock_guard lock(mutex_);
  return config_.meterLeadsReversed;
}

void Bench::SetMeterLeadsReversed(bool reversed) {
  std::lock_guard lock(mutex_);
  config_.meterLeadsReversed = reversed;
}

}  // namespace tavro::sim
