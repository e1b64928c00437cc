#pragma once
// What the parsers keep of a device's replies: its identity (command 0),
// which the long address and the preamble count of every later request come
// from, and the variables of the universal commands 1-22.
#include <array>
#include <cstdint>

namespace tavro {

struct HartDeviceIdentity {
  uint8_t requestPreambles = 0;   // minimum master to slave
  uint8_t responsePreambles = 0;  // minimum slave to master
  uint32_t deviceId = 0;          // 24 bits
  uint16_t expandedDeviceType = 0;
  uint8_t hartRevision = 0;
  uint8_t deviceRevision = 0;
  uint8_t softwareRevision = 0;
  uint8_t physicalSignalingCode = 0;  // 3 bits
  uint8_t hardwareRevision = 0;       // 5 bits
  uint8_t maxDeviceVariables = 0;
  uint16_t configChangeCounter = 0;
  uint16_t manufacturerId = 0;
  uint16_t distributorCode = 0;
  uint8_t deviceProfile = 0;
};

struct HartVariable {
  float value = 0;
  uint8_t unitCode = 0;
  uint8_t classificationCode = 0;
};

// Texts are kept unpacked with their end byte; the fields "to write" are
// packed ASCII as the caller provides them (the tool has no packer).
struct HartDeviceVariables {
  uint8_t loopCurrentMode = 0;
  float loopCurrent = 0;  // mA
  float percentOfRange = 0;
  // Primary, secondary, tertiary, quaternary.
  std::array<HartVariable, 4> variables{};
  std::array<char, 33> message{};
  std::array<uint8_t, 24> messageToWrite{};
  std::array<char, 9> tag{};
  std::array<uint8_t, 6> tagToWrite{};
  std::array<char, 17> descriptor{};
  std::array<uint8_t, 12> descriptorToWrite{};
  uint16_t year = 0;  // full year
  uint8_t month = 0;
  uint8_t day = 0;
  uint32_t transducerSerialNumber = 0;  // 24 bits
  uint8_t transducerLimitsUnitCode = 0;
  float upperTransducerLimit = 0;
  float lowerTransducerLimit = 0;
  float minimumSpan = 0;
  uint8_t alarmSelectionCode = 0;
  uint8_t transferFunctionCode = 0;
  float upperRangeValue = 0;
  float lowerRangeValue = 0;
  float dampingValue = 0;
  uint8_t writeProtectCode = 0;
  uint32_t finalAssemblyNumber = 0;  // 24 bits
  std::array<char, 33> longTag{};
};

}  // namespace tavro
