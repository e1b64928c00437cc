/*
 * Builds and parses command 0, which fills the master's identity from the reply. The request
 * carries no data. ParseIdentify checks the reply length, then the identifier code, then the
 * checksum, and unpacks the 22 data bytes from fixed positions into master.identity. When print is
 * set it also logs the fields. It returns 1 on success and 0 on any failed check, and identity is
 * written only after all checks have passed.
 */
#include "hart/identify_command.h"

#include "hart/hart_master.h"
#include "hart/hart_reply_check.h"

namespace tavro {
namespace {

constexpr size_t kDataBytes = 22;
constexpr uint8_t kIdentifierCode = 254;

}  // namespace

// The single byte appended is the data byte count, which is zero here.
void BuildIdentify(HartMaster& master) { master.Append(0); }

uint8_t ParseIdentify(HartMaster& master, size_t data, size_t delimiter, bool print) {
  if (!ReplyHolds(master, data, kDataBytes)) {
    if (print) master.Log("fails!");
    return 0;
  }
  const uint8_t* d = master.frame.data() + data;
  // This is tested before the checksum, so a wrong code fails even when the checksum would hold.
  if (d[0] != kIdentifierCode) {
    if (print) master.Log("Idenfifier Code fails!");
    return 0;
  }
  // The code and checksum are logged before the checksum test, so a failing reply still shows
  // them.
  if (print) {
    master.Log(Format("Identifier Code: 0x%02X", d[0]));
    master.Log(Format("CheckSum: 0x%02X", d[kDataBytes]));
  }
  if (!ChecksumHolds(master, data, delimiter, kDataBytes)) {
    if (print) master.Log("fails!");
    return 0;
  }
  HartDeviceIdentity& id = master.identity;
  id.requestPreambles = d[3];
  id.responsePreambles = d[12];
  // Three bytes, most significant first: 0x12, 0x34, 0x56 give 0x123456.
  id.deviceId = uint32_t{d[9]} << 16 | uint32_t{d[10]} << 8 | d[11];
  id.expandedDeviceType = static_cast<uint16_t>(d[1] << 8 | d[2]);
  id.hartRevision = d[4];
  id.deviceRevision = d[5];
  id.softwareRevision = d[6];
  // Byte 7 holds two fields, the low three bits and the upper five. For example, 0x29 gives
  // signaling code 1 and hardware revision 5.
  id.physicalSignalingCode = d[7] & 0x07;
  id.hardwareRevision = d[7] >> 3;
  id.maxDeviceVariables = d[13];
  id.configChangeCounter = static_cast<uint16_t>(d[14] << 8 | d[15]);
  id.manufacturerId = static_cast<uint16_t>(d[17] << 8 | d[18]);
  id.distributorCode = static_cast<uint16_t>(d[19] << 8 | d[20]);
  id.deviceProfile = d[21];
  // Identity is already filled at this point, so a caller that does not print still gets every
  // field.
  if (!print) return 1;

  master.Log("ok!");
  master.Log(Format("Device Type: 0x%04X", id.expandedDeviceType));
  master.Log(Format("Minimum Preamble Number:%u", id.requestPreambles));
  master.Log(Format("Hart Reversion Number: 0x%02X", id.hartRevision));
  master.Log(Format("Device Reversion Level: 0x%02X", id.deviceRevision));
  master.Log(Format("Software Reversion Level: 0x%02X", id.softwareRevision));
  master.Log(Format("Hardware Reversion Level: 0x%02X", id.hardwareRevision));
  master.Log(Format("physical_signal_code: %u", id.physicalSignalingCode));
  // Bytes 8 and 16 are only logged, never stored in identity.
  master.Log(Format("Bits: %u", d[8]));
  master.Log(Format("Device ID: 0x%06X", id.deviceId));
  master.Log(Format("Minimum preambles from Slave to Master: %u", id.responsePreambles));
  master.Log(Format("Maximum numbers of device's variables: %u", id.maxDeviceVariables));
  master.Log(Format("Configuration Change Counter: %u", id.configChangeCounter));
  master.Log(Format("Extended Field Device Status: %u", d[16]));
  master.Log(Format("Manufacturer Identification Code : 0x%04X", id.manufacturerId));
  master.Log(Format("Private Distributor Code: 0x%04X", id.distributorCode));
  master.Log(Format("Device Profile: %u", id.deviceProfile));
  return 1;
}

}  // namespace tavro
