// The HART write-all's registers: which differ between the page's pending
// image and the readings, and in what order and width they are written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <cstring>
#include <vector>

#include "hart/hart_sync.h"
#include "link/live_readings.h"
#include "link/register_map.h"

namespace tavro {

// Beside the type, where the comparisons of the vectors find them.
static bool operator==(const HartWriteRegister& a, const HartWriteRegister& b) {
  return a.reg == b.reg && a.words == b.words;
}

[[maybe_unused]] static void PrintTo(const HartWriteRegister& w, std::ostream* out) {
  *out << w.reg << " (" << w.words << (w.words == 1 ? " word)" : " words)");
}

namespace {

enum class Width { kWord, kFloat, kUint32 };

struct Field {
  const char* name;
  uint16_t reg;
  Width width;
};

// Every parameter the write-all sends, in its order.
const Field kWriteOrder[] = {
    {"Max Level", reg::maxLevel, Width::kFloat},
    {"Min Level", reg::minLevel, Width::kFloat},
    {"Blind Distance", reg::blindDistance, Width::kFloat},
    {"Distance offset 1", reg::distanceOffset, Width::kFloat},
    {"Distance offset 2", reg::distanceOffset + 2, Width::kFloat},
    {"Probe Length", reg::probeLength, Width::kFloat},
    {"Language", reg::language, Width::kWord},
    {"Filter Level", reg::filterLevel, Width::kWord},
    {"Unit", reg::unit, Width::kWord},
    {"Material", reg::material, Width::kWord},
    {"Application (liquids)", reg::applicationLiquid, Width::kWord},
    {"Application (solids)", reg::applicationSolid, Width::kWord},
    {"Dielectric Const. (liquids)", reg::dielectricLiquid, Width::kWord},
    {"Dielectric Const. (solids)", reg::dielectricSolid, Width::kWord},
    {"Probe Type", reg::probeType, Width::kWord},
    {"Display Context 1", reg::displayContext, Width::kWord},
    {"Display Context 2", reg::displayContext + 1, Width::kWord},
    {"Output Current mode 1", reg::currentMode, Width::kWord},
    {"Output Current mode 2", reg::currentMode + 1, Width::kWord},
    {"trigger level", reg::triggerLevelSetting, Width::kWord},
    {"Dielectric Constant", reg::dielectricConstant, Width::kFloat},
    {"Low Count", reg::lowCount, Width::kFloat},
    {"Low Position", reg::lowPosition, Width::kWord},
    {"Probe End Count", reg::probeEndCount, Width::kWord},
    {"Probe End Value", reg::probeEndValue, Width::kWord},
    {"Span Value", reg::spanValue, Width::kFloat},
    {"DAC Out1 4mA", reg::dac, Width::kWord},
    {"DAC Out1 20mA", reg::dac + 1, Width::kWord},
    {"DAC Out2 4mA", reg::dac + 2, Width::kWord},
    {"DAC Out2 20mA", reg::dac + 3, Width::kWord},
    {"Dynamic Filter value", reg::dynamicFilter, Width::kFloat},
    {"Max", reg::echoMarker, Width::kWord},
    {"1st", reg::echoMarker + 1, Width::kWord},
    {"2nd", reg::echoMarker + 2, Width::kWord},
    {"End", reg::echoMarker + 3, Width::kWord},
    {"Modbus ID", reg::modbusId, Width::kWord},
    {"Modbus Baudrate", reg::modbusBaud, Width::kWord},
    {"Function Select", reg::functionSelect, Width::kWord},
    {"HART Communcation", reg::hartCommunication, Width::kWord},
    {"Background AutoSave", reg::backgroundAutoSave, Width::kWord},
    {"Window Range", reg::windowRange, Width::kWord},
    {"Window Lock Time", reg::windowLockTime, Width::kUint32},
    {"commit flag 4293", reg::commitFlag0, Width::kWord},
    {"commit flag 4296", reg::commitFlag1, Width::kWord},
};

uint16_t Words(Width width) { return width == Width::kWord ? 1 : 2; }

// Readings with a value in every register, so that a change is never to
// or from zero by chance.
LiveReadings Readings() {
  LiveReadings readings{};
  for (uint16_t r = reg::kConfigFirst; r < reg::kConfigFirst + reg::kConfigCount; ++r) {
    readings.SetWord(r, static_cast<uint16_t>(r * 7));
  }
  for (const Field& f : kWriteOrder) {
    if (f.width == Width::kFloat) readings.SetFloat(f.reg, 100.0f + static_cast<float>(f.reg - reg::kConfigFirst));
  }
  return readings;
}

// The field's value changed by its smallest step.
void Change(PendingParameters& pending, const Field& f) {
  switch (f.width) {
    case Width::kWord: pending.SetWord(f.reg, static_cast<uint16_t>(pending.Word(f.reg) + 1)); break;
    case Width::kFloat: pending.SetFloat(f.reg, std::nextafter(pending.Float(f.reg), 1e9f)); break;
    case Width::kUint32: pending.SetUint32(f.reg, pending.Uint32(f.reg) + 1); break;
  }
}

TEST(HartWriteOrder, EachFieldAloneIsWrittenAloneWithItsWidth) {
  const LiveReadings readings = Readings();
  EXPECT_TRUE(ChangedHartRegisters(readings, readings).empty()) << "nothing changed, nothing written";
  for (const Field& f : kWriteOrder) {
    SCOPED_TRACE(f.name);
    PendingParameters pending = readings;
    Change(pending, f);
    EXPECT_EQ(ChangedHartRegisters(pending, readings), (std::vector<HartWriteRegister>{{f.reg, Words(f.width)}}));
  }
}

TEST(HartWriteOrder, EveryFieldChangedIsWrittenInTheOrderOfTheList) {
  const LiveReadings readings = Readings();
  PendingParameters pending = readings;
  std::vector<HartWriteRegister> expected;
  // Changed from the last to the first: the order comes from the list,
  // never from the order of the changes.
  for (auto f = std::rbegin(kWriteOrder); f != std::rend(kWriteOrder); ++f) Change(pending, *f);
  for (const Field& f : kWriteOrder) expected.push_back({f.reg, Words(f.width)});
  EXPECT_EQ(ChangedHartRegisters(pending, readings), expected);
}

// The high word of a two-word field is part of it: a change there writes
// the field from its first register, never a register of its own.
TEST(HartWriteOrder, AChangeInTheHighWordWritesTheWholeField) {
  const LiveReadings readings = Readings();
  for (const Field& f : kWriteOrder) {
    if (f.width == Width::kWord) continue;
    SCOPED_TRACE(f.name);
    PendingParameters pending = readings;
    pending.SetWord(static_cast<uint16_t>(f.reg + 1), static_cast<uint16_t>(pending.Word(f.reg + 1) ^ 0x0100));
    EXPECT_EQ(ChangedHartRegisters(pending, readings), (std::vector<HartWriteRegister>{{f.reg, 2}}));
  }
}

// Floats compare as numbers: 0 and -0 are the same value.
TEST(HartWriteOrder, FloatsCompareAsNumbers) {
  LiveReadings readings = Readings();
  readings.SetFloat(reg::maxLevel, 0.0f);
  PendingParameters pending = readings;
  pending.SetFloat(reg::maxLevel, -0.0f);
  ASSERT_NE(pending.Word(reg::maxLevel + 1), readings.Word(reg::maxLevel + 1));
  EXPECT_TRUE(ChangedHartRegisters(pending, readings).empty());
}

// What the write-all never sends, changed as it may be: the product texts,
// the current-calibration registers, "Reset", "Research" and both columns
// of the calibration table.
TEST(HartWriteOrder, RegistersOutsideTheListAreNeverWritten) {
  const LiveReadings readings = Readings();
  std::vector<uint16_t> listed;
  for (const Field& f : kWriteOrder) {
    for (uint16_t k = 0; k < Words(f.width); ++k) listed.push_back(static_cast<uint16_t>(f.reg + k));
  }
  for (uint16_t r = reg::kConfigFirst; r < reg::kConfigFirst + reg::kConfigCount; ++r) {
    if (std::find(listed.begin(), listed.end(), r) != listed.end()) continue;
    PendingParameters pending = readings;
    pending.SetWord(r, static_cast<uint16_t>(pending.Word(r) + 1));
    EXPECT_TRUE(ChangedHartRegisters(pending, readings).empty()) << "register " << r;
  }
}

}  // namespace
}  // namespace tavro
