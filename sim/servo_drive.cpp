/*
 * Simulates the motion stage's servo drive as a Modbus register bank. ServoDrive keeps 2048
 * holding registers behind mutex_ and logs every write (the last 1000). A write to control word
 * 1031 runs ControlLocked, which stops the Bench stage or moves it to the target from 271/272 at
 * the speed in 548. Register 257 is split: writes go into registers_, but reads and the set-up
 * check use setupInEffect_, which only PowerCycle refreshes. ServoDriveLine drops pending bytes
 * that arrive on wrong line settings and hands RTU frames to the shared Modbus slave code, with
 * this drive as the register bank.
 */
#include "sim/servo_drive.h"

#include "sim/modbus_slave.h"

namespace tavro::sim {
namespace {

constexpr uint16_t kSetupRegister = 257;
constexpr uint16_t kTargetHigh = 271;
constexpr uint16_t kTargetLow = 272;
constexpr uint16_t kSpeed = 548;
constexpr uint16_t kControl = 1031;
constexpr uint16_t kServoOnBit = 0x0001;
constexpr uint16_t kStartBit = 0x0100;
constexpr uint16_t kHomeBit = 0x2000;
constexpr size_t kWriteLogLimit = 1000;
constexpr uint32_t kDriveBaud = 9600;

// Example: 1, 101 and 201 count as set up; 301 has low byte 45 and does not.
bool IsSetUp(uint16_t value) { return (value & 0xFF) % 100 == 1; }

}  // namespace

ServoDrive::ServoDrive(Bench& bench, StageKind kind, bool setUp)
    : bench_(bench), kind_(kind), registers_(kRegisterCount, 0), setupInEffect_(setUp ? 1 : 0) {
  registers_[kSetupRegister] = setupInEffect_;
}

uint8_t ServoDrive::ReadRegisters(uint16_t first, uint16_t count, uint16_t* out) {
  // The sum is computed in int, so it cannot wrap; first 2040 with count 10 gives 2050 and is
  // refused before the lock is taken.
  if (first + count > kRegisterCount) return kIllegalAddress;
  std::lock_guard lock(mutex_);
  for (uint16_t i = 0; i < count; ++i) {
    const uint16_t reg = static_cast<uint16_t>(first + i);
    // Register 257 reads the value in effect, not the last value written.
    out[i] = reg == kSetupRegister ? setupInEffect_ : registers_[reg];
  }
  return 0;
}

uint8_t ServoDrive::WriteRegisters(uint16_t first, uint16_t count, const uint16_t* words) {
  if (first + count > kRegisterCount) return kIllegalAddress;
  std::lock_guard lock(mutex_);
  for (uint16_t i = 0; i < count; ++i) {
    const uint16_t reg = static_cast<uint16_t>(first + i);
    // The old word is kept so that ControlLocked can detect rising edges of the start and home
    // bits.
    const uint16_t previous = registers_[reg];
    registers_[reg] = words[i];
    writes_.push_back({reg, words[i]});
    if (writes_.size() > kWriteLogLimit) writes_.erase(writes_.begin());
    // Acts per register in write order, with the lock already held; a multi-register write has
    // stored every lower register before 1031 is handled.
    if (reg == kControl) ControlLocked(previous, words[i]);
  }
  return 0;
}

double ServoDrive::TargetLocked() const {
  const uint16_t high = registers_[kTargetHigh];
  const uint16_t low = registers_[kTargetLow];
  if (kind_ == StageKind::k4m) {
    // Unsigned: the tool's 16-bit value reaches 6553.5 mm, past the table's
    // 4000 mm; a negative position arrives as a far one.
    const uint32_t tenths = uint32_t{high} * 1000u + low;
    return tenths / 10.0;
  }
  // Example: 271 = 2 and 272 = 5000 give 25000 pulses, so 130 mm; 271 = 0xFFFF reads as -1 and
  // gives -52 mm.
  const int32_t pulses = int32_t{static_cast<int16_t>(high)} * 10000 + static_cast<int16_t>(low);
  return pulses * 52.0 / 10000.0;
}

void ServoDrive::ControlLocked(uint16_t previous, uint16_t value) {
  // Zero stops the stage whatever the set-up state.
  if (value == 0) {
    bench_.StopStage();
    return;
  }
  // Other values do nothing when the drive is not set up or the servo bit is clear; in particular
  // they do not stop the stage.
  if (!IsSetUp(setupInEffect_) || (value & kServoOnBit) == 0) return;
  // Only a 0-to-1 change counts: writing 0x0101 after 0x0001 starts a move, but writing 0x0101
  // again does not.
  const bool start = (value & kStartBit) && !(previous & kStartBit);
  const bool home = (value & kHomeBit) && !(previous & kHomeBit);
  // If both bits rise in the same write, homing wins.
  if (home) {
    bench_.MoveStageTo(0.0);
  } else if (start) {
    // Checked here, not left to the bench, so a tool that never sets the
    // speed fails even against a bench whose speed is overridden.
    const uint16_t speed = registers_[kSpeed];
    if (speed == 0) bench_.StopStage();
    else bench_.MoveStageTo(TargetLocked(), speed * ServoDrive::kMmPerSPerSpeedUnit);
  }
}

void ServoDrive::PowerCycle() {
  std::lock_guard lock(mutex_);
  // The last value written to 257 becomes the one in effect.
  setupInEffect_ = registers_[kSetupRegister];
  // Clearing the control word means the next start needs a fresh rising edge, and ServoOn reads
  // false.
  registers_[kControl] = 0;
  bench_.StopStage();
}

bool ServoDrive::SetUp() const {
  std::lock_guard lock(mutex_);
  return IsSetUp(setupInEffect_);
}

bool ServoDrive::ServoOn() const {
  std::lock_guard lock(mutex_);
  return (registers_[kControl] & kServoOnBit) != 0;
}

uint16_t ServoDrive::Register(uint16_t reg) const {
  std::lock_guard lock(mutex_);
  // A register out of range reads as 0 instead of failing.
  if (reg >= kRegisterCount) return 0;
  return reg == kSetupRegister ? setupInEffect_ : registers_[reg];
}

double ServoDrive::TargetRegistersMm() const {
  std::lock_guard lock(mutex_);
  return TargetLocked();
}

std::vector<DriveWrite> ServoDrive::Writes() const {
  std::lock_guard lock(mutex_);
  return writes_;
}

void ServoDrive::ClearWrites() {
  std::lock_guard lock(mutex_);
  writes_.clear();
}

FrameScan ServoDriveLine::Scan(std::span<const uint8_t> pending, const LineState& line) {
  // The drive checks both stop bits: from a line sending one, the next start
  // bit lands on the second stop bit and the drive sees a framing error.
  if (line.baud != kDriveBaud || line.oddParity || !line.twoStopBits) return FrameScan::Skip(pending.size());
  return ScanRtuRequest(pending);
}

std::optional<Reply> ServoDriveLine::Handle(std::span<const uint8_t> frame, const LineState&,
                                            const Faults& faults) {
  auto bytes = AnswerRtuRequest(frame, ServoDrive::kSlaveAddress, drive_, faults.exceptionReplies);
  if (!bytes) return std::nullopt;
  // Only the bytes are filled; the other two Reply members are value-initialised.
  return Reply{std::move(*bytes), {}, {}};
}

}  // namespace tavro::sim
