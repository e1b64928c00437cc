/*
 * Request builders and reply parsers for the universal commands, collected in
 * kUniversalCommandList by command number. A builder appends the data byte count and then the data
 * taken from master fields. A parser first passes Accepted, which checks the reply length and the
 * checksum. It then decodes fixed byte offsets into master.variables or pollingAddress and, when
 * print is set, writes them to the output. Parsers store fields before printing, so callers that
 * do not print still get them. Each returns 1 when the reply was taken and 0 otherwise.
 */
#include "hart/universal_commands.h"

#include <algorithm>
#include <cstring>

#include "hart/hart_codec.h"
#include "hart/hart_master.h"
#include "hart/hart_reply_check.h"

namespace tavro {
namespace {

// Indexed like variables[0] to variables[3], so Parse3 pairs each name with its slot.
constexpr const char* kVariableNames[4] = {"Primary", "Secondary", "Tertiary", "Quaternary"};

// "CheckSum: 0x.. " and the test; "fails!\n" on a mismatch or a reply that
// ends before its checksum.
bool Accepted(HartMaster& m, size_t data, size_t delimiter, size_t n, bool print) {
  // The text here ends in newlines and goes through Output, unlike the Log lines of the memory and
  // identify commands.
  if (!ReplyHolds(m, data, n)) {
    if (print) m.Output("fails!\n");
    return false;
  }
  if (print) m.Output(Format("CheckSum: 0x%2x ", m.frame[data + n]));
  if (!ChecksumHolds(m, data, delimiter, n)) {
    if (print) m.Output("fails!\n");
    return false;
  }
  return true;
}

float WireFloat(const uint8_t* bytes) {
  float value = 0;
  ReverseBytes(bytes, reinterpret_cast<uint8_t*>(&value), 4);
  return value;
}

// A 24-bit number sent most significant first, into the low three bytes.
void Wire24(const uint8_t* bytes, uint32_t& field) {
  // The copy starts from the field's current bytes, so its fourth byte is kept and only three come
  // from the reply.
  uint8_t host[4];
  std::memcpy(host, &field, 4);
  ReverseBytes(bytes, host, 3);
  std::memcpy(&field, host, 4);
}

const uint8_t* Data(HartMaster& m, size_t data) { return m.frame.data() + data; }

// A zero byte count: the command sends no data.
void BuildNone(HartMaster& m) { m.Append(0); }

uint8_t Parse1(HartMaster& m, size_t data, size_t delimiter, bool print) {
  // Five bytes: a unit code, then a four-byte float. Only the primary variable is updated.
  if (!Accepted(m, data, delimiter, 5, print)) return 0;
  const uint8_t* d = Data(m, data);
  HartVariable& pv = m.variables.variables[0];
  pv.unitCode = d[0];
  pv.value = WireFloat(d + 1);
  if (!print) return 1;
  m.Output("ok!\n");
  m.Output(Format("Primary Variable Unit: 0x%02x\n", pv.unitCode));
  m.Output(Format("Primary Variable Value: %f\n", pv.value));
  return 1;
}

uint8_t Parse2(HartMaster& m, size_t data, size_t delimiter, bool print) {
  // Eight bytes: the loop current, then the percent of range, four bytes each.
  if (!Accepted(m, data, delimiter, 8, print)) return 0;
  const uint8_t* d = Data(m, data);
  m.variables.loopCurrent = WireFloat(d);
  m.variables.percentOfRange = WireFloat(d + 4);
  if (!print) return 1;
  m.Output("ok!\n");
  m.Output(Format("Loop Current: %f mA\n", m.variables.loopCurrent));
  m.Output(Format("Percentage: %f %%\n", m.variables.percentOfRange));
  return 1;
}

uint8_t Parse3(HartMaster& m, size_t data, size_t delimiter, bool print) {
  // 24 bytes: the loop current, then four groups of unit code and float, five bytes each. Variable
  // 2's unit is at d[14] and its value at d[15] to d[18].
  if (!Accepted(m, data, delimiter, 24, print)) return 0;
  const uint8_t* d = Data(m, data);
  m.variables.loopCurrent = WireFloat(d);
  for (int v = 0; v < 4; ++v) {
    m.variables.variables[v].unitCode = d[4 + 5 * v];
    m.variables.variables[v].value = WireFloat(d + 5 + 5 * v);
  }
  if (!print) return 1;
  m.Output("ok!\n");
  m.Output(Format("Loop Current : %f mA\n", m.variables.loopCurrent));
  for (int v = 0; v < 4; ++v) {
    m.Output(Format("%s Variable Unit: 0x%02x\n", kVariableNames[v], m.variables.variables[v].unitCode));
    m.Output(Format("%s Variable Value: %f\n", kVariableNames[v], m.variables.variables[v].value));
  }
  return 1;
}

void Build6(HartMaster& m) {
  // Two data bytes, from pollingAddress and loopCurrentMode, which the caller sets beforehand; the
  // reply then overwrites both.
  m.Append(2);
  m.Append(m.pollingAddress);
  m.Append(m.variables.loopCurrentMode);
}

// Commands 6 and 7 differ only in the text for a mode they do not know.
uint8_t ParseLoopMode(HartMaster& m, size_t data, size_t delimiter, bool print, bool showMode) {
  if (!Accepted(m, data, delimiter, 2, print)) return 0;
  const uint8_t* d = Data(m, data);
  m.pollingAddress = d[0];
  m.variables.loopCurrentMode = d[1];
  // Without printing, any mode is accepted, because the mode check below runs only when printing.
  if (!print) return 1;
  m.Output("ok!\n");
  m.Output(Format("Polling Address : %d\n", m.pollingAddress));
  switch (m.variables.loopCurrentMode) {
    case 0: m.Output("Loop Current Mode is fixed 4mA\n"); return 1;
    case 1: m.Output("Loop Current Mode is 4mA ~ 20mA mode\n"); return 1;
    // An unknown mode returns 0 after both fields have already been stored.
    default:
      m.Output(showMode ? Format("Strange loop current mode : %d!\n", m.variables.loopCurrentMode)
                        : std::string("Strange loop current mode!\n"));
      return 0;
  }
}

uint8_t Parse6(HartMaster& m, size_t data, size_t delimiter, bool print) {
  return ParseLoopMode(m, data, delimiter, print, false);
}

uint8_t Parse7(HartMaster& m, size_t data, size_t delimiter, bool print) {
  return ParseLoopMode(m, data, delimiter, print, true);
}

uint8_t Parse8(HartMaster& m, size_t data, size_t delimiter, bool print) {
  if (!Accepted(m, data, delimiter, 4, print)) return 0;
  const uint8_t* d = Data(m, data);
  // Four one-byte codes, one per variable in slot order.
  for (int v = 0; v < 4; ++v) m.variables.variables[v].classificationCode = d[v];
  if (!print) return 1;
  m.Output("ok!\n");
  constexpr const char* kShort[4] = {"PV", "SV", "TV", "QV"};
  for (int v = 0; v < 4; ++v) {
    m.Output(Format("%s Classification Code: %d\n", kShort[v], m.variables.variables[v].classificationCode));
  }
  return 1;
}

uint8_t Parse12(HartMaster& m, size_t data, size_t delimiter, bool print) {
  if (!Accepted(m, data, delimiter, 24, print)) return 0;
  // The 24 bytes are unpacked into message; this parser prints no "ok!" line.
  UnpackAscii(Data(m, data), m.variables.message.data(), 24);
  if (print) m.Output(Format("\nUnzip Message: %s \n", m.variables.message.data()));
  return 1;
}

// Tag, descriptor and date, as commands 13 and 18 carry them.
void StoreTagDescriptorDate(HartMaster& m, const uint8_t* d) {
  // The tag takes 6 bytes and the descriptor 12, followed by day, month and year at offsets 18, 19
  // and 20.
  UnpackAscii(d, m.variables.tag.data(), 6);
  UnpackAscii(d + 6, m.variables.descriptor.data(), 12);
  m.variables.day = d[18];
  m.variables.month = d[19];
  // The year byte counts from 1900, the reverse of what Build18 sends.
  m.variables.year = static_cast<uint16_t>(d[20] + 1900);
}

uint8_t Parse13(HartMaster& m, size_t data, size_t delimiter, bool print) {
  if (!Accepted(m, data, delimiter, 21, print)) return 0;
  StoreTagDescriptorDate(m, Data(m, data));
  if (!print) return 1;
  const HartDeviceVariables& v = m.variables;
  m.Output("\nUnzip Message: ");
  m.Output(Format("\nTAG: %s", v.tag.data()));
  m.Output(Format("\nDESCRIPTOR: %s", v.descriptor.data()));
  m.Output(Format("\nDate: %d / %d / %d \n", v.year, v.month, v.day));
  return 1;
}

uint8_t Parse14(HartMaster& m, size_t data, size_t delimiter, bool print) {
  // 16 bytes: a 24-bit serial number, a unit code, then the upper limit, lower limit and minimum
  // span at offsets 4, 8 and 12.
  if (!Accepted(m, data, delimiter, 16, print)) return 0;
  const uint8_t* d = Data(m, data);
  HartDeviceVariables& v = m.variables;
  Wire24(d, v.transducerSerialNumber);
  v.transducerLimitsUnitCode = d[3];
  v.upperTransducerLimit = WireFloat(d + 4);
  v.lowerTransducerLimit = WireFloat(d + 8);
  v.minimumSpan = WireFloat(d + 12);
  if (!print) return 1;
  m.Output("ok!\n");
  m.Output(Format("Serial Number: 0x%06x\n", v.transducerSerialNumber));
  m.Output(Format("Transducer Unit: %d\n", v.transducerLimitsUnitCode));
  m.Output(Format("Upper Limit: %f\n", v.upperTransducerLimit));
  m.Output(Format("Lower Limit: %f\n", v.lowerTransducerLimit));
  m.Output(Format("Min Span: %f\n", v.minimumSpan));
  return 1;
}

uint8_t Parse15(HartMaster& m, size_t data, size_t delimiter, bool print) {
  // 18 bytes are checked, but the fields come only from offsets 0 to 15; the last two bytes are
  // not stored.
  if (!Accepted(m, data, delimiter, 18, print)) return 0;
  const uint8_t* d = Data(m, data);
  HartDeviceVariables& v = m.variables;
  v.alarmSelectionCode = d[0];
  v.transferFunctionCode = d[1];
  // This is the same unit slot that Parse1 and Parse3 write, so whichever of these replies came
  // last decides it.
  v.variables[0].unitCode = d[2];
  v.upperRangeValue = WireFloat(d + 3);
  v.lowerRangeValue = WireFloat(d + 7);
  v.dampingValue = WireFloat(d + 11);
  v.writeProtectCode = d[15];
  if (!print) return 1;
  m.Output("ok!\n");
  m.Output(Format("PV ALARM Selection code : %d\n", v.alarmSelectionCode));
  m.Output(Format("PV Transfer fuction code : %d\n", v.transferFunctionCode));
  m.Output(Format("PV upper and lower range unit: %d\n", v.variables[0].unitCode));
  m.Output(Format("PV upper range value: %f\n", v.upperRangeValue));
  m.Output(Format("PV lower range value: %f\n", v.lowerRangeValue));
  m.Output(Format("PV damping value: %f\n", v.dampingValue));
  m.Output(Format("Write Protect Code: %d\n", v.writeProtectCode));
  return 1;
}

uint8_t Parse16(HartMaster& m, size_t data, size_t delimiter, bool print) {
  if (!Accepted(m, data, delimiter, 3, print)) return 0;
  Wire24(Data(m, data), m.variables.finalAssemblyNumber);
  if (!print) return 1;
  m.Output("ok!\n");
  m.Output(Format("Final Assembly Number: 0x%06x\n", m.variables.finalAssemblyNumber));
  return 1;
}

void Build17(HartMaster& m) {
  m.Append(24);
  // messageToWrite is sent as it stands, so it must already hold the 24 bytes that Parse17
  // compares against.
  for (uint8_t b : m.variables.messageToWrite) m.Append(b);
}

uint8_t Parse17(HartMaster& m, size_t data, size_t delimiter, bool print) {
  if (!Accepted(m, data, delimiter, 24, print)) return 0;
  const uint8_t* d = Data(m, data);
  // The reply must echo the sent bytes exactly. A mismatch prints its message even when print is
  // off and returns 0.
  if (!std::equal(m.variables.messageToWrite.begin(), m.variables.messageToWrite.end(), d)) {
    m.Output("Write Message Fails!\n");
    return 0;
  }
  UnpackAscii(d, m.variables.message.data(), 24);
  if (!print) return 1;
  m.Output("ok!\n");
  m.Output(Format("\nMessage : %s\n", m.variables.message.data()));
  return 1;
}

void Build18(HartMaster& m) {
  const HartDeviceVariables& v = m.variables;
  // 21 bytes: tagToWrite and descriptorToWrite supply the first 18, followed by day, month and
  // year.
  m.Append(21);
  for (uint8_t b : v.tagToWrite) m.Append(b);
  for (uint8_t b : v.descriptorToWrite) m.Append(b);
  m.Append(v.day);
  m.Append(v.month);
  // Only the low eight bits of the year's offset from 1900 fit in the byte.
  m.Append(static_cast<uint8_t>((v.year - 1900) & 0xFF));
}

uint8_t Parse18(HartMaster& m, size_t data, size_t delimiter, bool print) {
  if (!Accepted(m, data, delimiter, 21, print)) return 0;
  StoreTagDescriptorDate(m, Data(m, data));
  if (!print) return 1;
  const HartDeviceVariables& v = m.variables;
  m.Output("ok!\n");
  m.Output(Format("\nTAG: %s", v.tag.data()));
  m.Output(Format("\nDescriptor : %s\n", v.descriptor.data()));
  m.Output(Format("\nYear:%d\n", v.year));
  m.Output(Format("\nMonth:%d\n", v.month));
  m.Output(Format("\nDay:%d\n", v.day));
  return 1;
}

void Build19(HartMaster& m) {
  // Sent most significant byte first; only the low 24 bits of the number go out.
  const uint32_t number = m.variables.finalAssemblyNumber;
  m.Append(3);
  m.Append(static_cast<uint8_t>(number >> 16));
  m.Append(static_cast<uint8_t>(number >> 8));
  m.Append(static_cast<uint8_t>(number));
}

uint8_t Parse19(HartMaster& m, size_t data, size_t delimiter, bool print) {
  if (!Accepted(m, data, delimiter, 3, print)) return 0;
  Wire24(Data(m, data), m.variables.finalAssemblyNumber);
  if (!print) return 1;
  m.Output("ok!\n");
  m.Output(Format("\nFinal Assembly Number: %d\n", static_cast<int>(m.variables.finalAssemblyNumber)));
  return 1;
}

// Commands 20 and 22: the 32 bytes of the long tag and an end byte.
uint8_t ParseLongTag(HartMaster& m, size_t data, size_t delimiter, bool print) {
  if (!Accepted(m, data, delimiter, 32, print)) return 0;
  // Copied as raw bytes, not unpacked like the short tag. The end byte written after them makes
  // the 32 bytes printable as a string even when none of them is zero.
  std::memcpy(m.variables.longTag.data(), Data(m, data), 32);
  m.variables.longTag[32] = 0;
  if (!print) return 1;
  m.Output("ok!\n");
  m.Output(Format("\nLong Tag: %s\n", m.variables.longTag.data()));
  return 1;
}

void Build22(HartMaster& m) {
  m.Append(32);
  // Sends the first 32 bytes of longTag, the same buffer that ParseLongTag fills for commands 20
  // and 22.
  for (int i = 0; i < 32; ++i) m.Append(static_cast<uint8_t>(m.variables.longTag[i]));
}

}  // namespace

// Each entry pairs a command number with its builder and parser. Commands 20 and 22 share
// ParseLongTag, and every command without request data uses BuildNone.
const UniversalCommand kUniversalCommandList[16] = {
    {1, BuildNone, Parse1},        {2, BuildNone, Parse2},   {3, BuildNone, Parse3},
    {6, Build6, Parse6},           {7, BuildNone, Parse7},   {8, BuildNone, Parse8},
    {12, BuildNone, Parse12},      {13, BuildNone, Parse13}, {14, BuildNone, Parse14},
    {15, BuildNone, Parse15},      {16, BuildNone, Parse16}, {17, Build17, Parse17},
    {18, Build18, Parse18},        {19, Build19, Parse19},   {20, BuildNone, ParseLongTag}, {22, Build22, ParseLongTag},
};

}  // namespace tavro
