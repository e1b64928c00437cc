// The pending-parameter builder: what the parameter write sends for a page,
// the automatic trigger level, the changed-block test and the communication
// settings.
#include <cstring>

#include <gtest/gtest.h>

#include "connection/codecs/display_formats.h"
#include "connection/parameters/parameter_choices.h"
#include "connection/parameters/parameter_fields.h"
#include "connection/codecs/pending_parameters.h"
#include "link/enum_lists.h"
#include "link/register_map.h"
#include "widgets/conversion.h"

namespace tavro {
namespace {

// A transmitter's readings with floats that the page's formats round.
LiveReadings Readings() {
  // Value-initialised, so every register not set here reads zero.
  LiveReadings r{};
  r.SetText(reg::productText1, 12, "TDR Level Transmitter");
  r.unused4229[0] = 0x5A5A;  // carried along unchanged
  r.maxLevel = 200.125f;
  r.minLevel = 6000.0f;
  r.blindDistance = 150.00004f;
  r.distanceOffset[0] = -1.5f;
  r.distanceOffset[1] = 0.333f;
  r.probeLength = 6000.0f;
  r.language = 1;
  r.filterLevel = 50;
  r.unit = 2;
  r.material = enums::kMaterialLiquids;
  r.applicationLiquid = 1;
  r.applicationSolid = 1;
  r.dielectricLiquid = 2;
  r.dielectricSolid = 0;
  r.probeType = 3;
  r.displayContext[0] = 0;
  r.displayContext[1] = 4;
  r.currentMode[0] = 0;
  r.currentMode[1] = 1;
  r.triggerLevelSetting = 100;
  r.dielectricConstant = 80.0f;
  r.lowCount = 1100.0f;
  r.lowPosition = 1000;
  r.probeEndCount = 6650;
  r.probeEndValue = 6000;
  r.spanValue = 0.90909f;
  r.dac[0] = 9524;
  r.dac[3] = 47619;
  r.dynamicFilter = 0.5f;
  r.echoMarker[0] = 310;
  r.echoMarker[3] = 7021;
  r.modbusId = 1;
  r.modbusBaud = 9600;
  r.functionSelect = 0;
  r.hartCommunication = 1;
  r.backgroundAutoSave = 1;
  r.windowRange = 200;
  // This value is beyond a signed 32-bit integer, yet the untouched page still builds, as do the
  // other rounded floats.
  r.windowLockTime = 3000000000u;
  return r;
}

// The page as the live monitor leaves it after showing `r`.
ParameterPage PageShowing(const LiveReadings& r) {
  // Field texts come from ShowParameter for each entry of kParameterFields, as the monitor shows
  // them.
  ParameterPage page;
  for (const ParameterField& parameter : kParameterFields) {
    page.fields[static_cast<size_t>(parameter.field)] = ShowParameter(r, parameter);
  }
  // -1 means a selector with nothing chosen; a baud rate that is not in the list stays -1.
  page.choices.fill(-1);
  auto set = [&page](int choice, int index) { page.choices[static_cast<size_t>(choice)] = index; };
  set(kModbusBaudrateChoice, BaudRateIndex(r.modbusBaud).value_or(-1));
  set(kDisplayContextChoice[0], r.displayContext[0]);
  set(kDisplayContextChoice[1], r.displayContext[1]);
  set(kCurrentModeChoice[0], r.currentMode[0]);
  set(kCurrentModeChoice[1], r.currentMode[1]);
  set(kProbeTypeChoice, r.probeType);
  set(kUnitChoice, r.unit);
  set(kLanguageChoice, r.language);
  set(kFilterLevelChoice, FilterLevelIndex(r.filterLevel));
  set(kMaterialChoice, r.material);
  // Application and dielectric have one selector each. They show the solid registers only for
  // solids; any other material shows the liquid registers.
  const bool solids = r.material == enums::kMaterialSolids;
  set(kApplicationChoice, solids ? r.applicationSolid : r.applicationLiquid);
  set(kDielectricChoice, solids ? r.dielectricSolid : r.dielectricLiquid);
  set(kFunctionSelectChoice, r.functionSelect);
  set(kHartCommunicationChoice, r.hartCommunication);
  set(kBackgroundAutoSaveChoice, r.backgroundAutoSave);
  return page;
}

// References, so each case can edit one entry of a page in place.
QString& FieldOf(ParameterPage& page, int field) { return page.fields[static_cast<size_t>(field)]; }
int& ChoiceOf(ParameterPage& page, int choice) { return page.choices[static_cast<size_t>(choice)]; }

// The registers of the write block that differ between the two images.
std::vector<uint16_t> ChangedRegisters(const RegisterImage& a, const RegisterImage& b) {
  // Compares word by word over the write block only, in ascending register order, which the
  // expected lists below follow.
  std::vector<uint16_t> changed;
  for (uint16_t r = reg::kParameterBlockFirst;
       r < reg::kParameterBlockFirst + reg::kParameterBlockCount; ++r) {
    if (a.Word(r) != b.Word(r)) changed.push_back(r);
  }
  return changed;
}

// The page holds rounded texts, yet the image is byte-equal to the readings. A field whose text
// matches what the readings show must be left as read, not parsed back.
TEST(PendingParameters, AnUntouchedPageSendsNothingAndKeepsExactValues) {
  const LiveReadings readings = Readings();
  const PendingWrite write = BuildPendingParameters(readings, PageShowing(readings));
  EXPECT_FALSE(write.changed);
  EXPECT_FALSE(write.commSettingsChanged);
  EXPECT_FALSE(write.automaticTriggerLevel);
  // "0.9091", "200.13" and "150.0000" on the page, yet the exact floats stay.
  EXPECT_EQ(std::memcmp(write.image.Bytes(), readings.Bytes(), sizeof readings), 0);
}

// A float takes two registers, so Max Level changes maxLevel and maxLevel + 1. Any change also
// sets both commit flags to 1, and nothing else in the block moves.
TEST(PendingParameters, OneChangedFieldChangesItsRegistersAndSetsBothCommitFlags) {
  const LiveReadings readings = Readings();
  ParameterPage page = PageShowing(readings);
  FieldOf(page, 33) = QStringLiteral("1234.5");  // "Max Level"
  const PendingWrite write = BuildPendingParameters(readings, page);
  EXPECT_TRUE(write.changed);
  EXPECT_FALSE(write.commSettingsChanged);
  EXPECT_FLOAT_EQ(write.image.maxLevel, 1234.5f);
  EXPECT_EQ(write.image.commitFlag0, 1);
  EXPECT_EQ(write.image.commitFlag1, 1);
  EXPECT_EQ(ChangedRegisters(write.image, readings),
            (std::vector<uint16_t>{reg::maxLevel, reg::maxLevel + 1, reg::commitFlag0,
                                   reg::commitFlag1}));
}

// One bad field fails the whole build, even after a valid Probe Length edit. 70000 is over 65535,
// so it is read back across two registers with Uint32.
TEST(PendingParameters, EachFieldIsConvertedAsItIsTyped) {
  const LiveReadings readings = Readings();
  ParameterPage page = PageShowing(readings);
  FieldOf(page, 35) = QStringLiteral("4000");        // "Probe Length": integer, stored as float
  FieldOf(page, 52) = QStringLiteral("4000000000");  // "Window Lock Time": not a 32-bit integer
  EXPECT_THROW(BuildPendingParameters(readings, page), EConvertError);
  FieldOf(page, 52) = QStringLiteral("70000");
  FieldOf(page, 39) = QStringLiteral("1500");   // "Low Position"
  FieldOf(page, 40) = QStringLiteral("0.95");   // "Span Value"
  FieldOf(page, 85) = QStringLiteral("6999");   // "End"
  const PendingWrite write = BuildPendingParameters(readings, page);
  EXPECT_FLOAT_EQ(write.image.probeLength, 4000.0f);
  EXPECT_EQ(write.image.Uint32(reg::windowLockTime), 70000u);
  EXPECT_EQ(write.image.lowPosition, 1500);
  EXPECT_FLOAT_EQ(write.image.spanValue, 0.95f);
  EXPECT_EQ(write.image.echoMarker[3], 6999);
}

// Probe Length takes integers only, so "6000.5" fails. An empty ID fails too, and "1,5" fails
// because the comma is not taken as a decimal point.
TEST(PendingParameters, TextThatDoesNotConvertRaisesTheConversionError) {
  const LiveReadings readings = Readings();
  struct Case {
    int field;
    const char* text;
  };
  for (const Case& c : {Case{33, "abc"}, Case{35, "6000.5"}, Case{32, ""}, Case{40, "1,5"}}) {
    ParameterPage page = PageShowing(readings);
    FieldOf(page, c.field) = QString::fromUtf8(c.text);
    EXPECT_THROW(BuildPendingParameters(readings, page), EConvertError)
        << "field " << c.field << " '" << c.text << "'";
  }
}

// Filter index 3 is stored as 30, the inverse of FilterLevelIndex. Unit and function select store
// their index. With material Liquids, the application index goes to applicationLiquid only.
TEST(PendingParameters, SelectorsGiveTheirRegisterValues) {
  const LiveReadings readings = Readings();
  ParameterPage page = PageShowing(readings);
  ChoiceOf(page, kFilterLevelChoice) = 3;
  ChoiceOf(page, kUnitChoice) = 4;
  ChoiceOf(page, kFunctionSelectChoice) = 7;
  ChoiceOf(page, kApplicationChoice) = 3;  // liquids list, "Material" is "Liquids"
  const PendingWrite write = BuildPendingParameters(readings, page);
  EXPECT_EQ(write.image.filterLevel, 30);
  EXPECT_EQ(write.image.unit, 4);
  EXPECT_EQ(write.image.functionSelect, 7);
  EXPECT_EQ(write.image.applicationLiquid, 3);
  EXPECT_EQ(write.image.applicationSolid, readings.applicationSolid);
}

// With every choice at -1, each selector's register stays as read. So values no list can show,
// such as probe type 9 or the wrapped 49664 baud rate, survive, and nothing counts as changed.
TEST(PendingParameters, ASelectorWithoutSelectionLeavesItsRegister) {
  LiveReadings readings = Readings();
  readings.probeType = 9;   // no such item: the selector shows nothing
  readings.modbusBaud = static_cast<uint16_t>(115200);
  ParameterPage page = PageShowing(readings);
  for (int k = 0; k < kParameterChoiceCount; ++k) ChoiceOf(page, k) = -1;
  const PendingWrite write = BuildPendingParameters(readings, page);
  EXPECT_FALSE(write.changed);
  EXPECT_EQ(write.image.probeType, 9);
  EXPECT_EQ(write.image.modbusBaud, static_cast<uint16_t>(115200));
}

// Solids sends both choices to the solid registers and leaves the liquid ones as read.
TEST(PendingParameters, ApplicationAndDielectricGoWhereTheMaterialSays) {
  const LiveReadings readings = Readings();
  ParameterPage page = PageShowing(readings);
  ChoiceOf(page, kMaterialChoice) = enums::kMaterialSolids;
  ChoiceOf(page, kApplicationChoice) = 0;
  ChoiceOf(page, kDielectricChoice) = 1;
  PendingWrite write = BuildPendingParameters(readings, page);
  EXPECT_EQ(write.image.material, enums::kMaterialSolids);
  EXPECT_EQ(write.image.applicationSolid, 0);
  EXPECT_EQ(write.image.dielectricSolid, 1);
  EXPECT_EQ(write.image.applicationLiquid, readings.applicationLiquid);
  EXPECT_EQ(write.image.dielectricLiquid, readings.dielectricLiquid);

  // The application and dielectric choices are still 0 and 1 here, yet with no material chosen
  // neither pair is overwritten.
  ChoiceOf(page, kMaterialChoice) = -1;  // neither list is stored
  write = BuildPendingParameters(readings, page);
  EXPECT_EQ(write.image.applicationSolid, readings.applicationSolid);
  EXPECT_EQ(write.image.dielectricLiquid, readings.dielectricLiquid);
}

// Material 0 follows the solid class: 2 gives 60, any other class 20. Every other material tested
// follows the liquid class: 1 gives 60, 2 gives 100, anything else 20, 65535 included.
TEST(PendingParameters, AutomaticTriggerLevelTable) {
  struct Case {
    uint16_t material, liquid, solid, level;
  };
  const Case cases[] = {
      {0, 0, 0, 20},  {0, 2, 1, 20},  {0, 1, 2, 60},   {0, 0, 3, 20},  {1, 0, 2, 20},
      {1, 1, 0, 60},  {1, 2, 0, 100}, {1, 3, 2, 20},   {1, 65535, 0, 20}, {7, 1, 2, 60},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AutomaticTriggerLevel(c.material, c.liquid, c.solid), c.level)
        << "material " << c.material << ", liquid " << c.liquid << ", solid " << c.solid;
  }
}

TEST(PendingParameters, MaterialOrDielectricChangesSetTheTriggerLevel) {
  LiveReadings readings = Readings();
  readings.dielectricSolid = 2;
  // "Liquids" -> "Solids": the Material rule shows the solids index last read.
  ParameterPage page = PageShowing(readings);
  ChoiceOf(page, kMaterialChoice) = enums::kMaterialSolids;
  ChoiceOf(page, kApplicationChoice) = readings.applicationSolid;
  ChoiceOf(page, kDielectricChoice) = readings.dielectricSolid;
  FieldOf(page, 36) = QStringLiteral("55");  // typed, but the material decides
  // The material changed, so the table's level replaces the typed 55. The result also carries the
  // level on its own, in automaticTriggerLevel.
  PendingWrite write = BuildPendingParameters(readings, page);
  ASSERT_TRUE(write.automaticTriggerLevel);
  EXPECT_EQ(*write.automaticTriggerLevel, 60);
  EXPECT_EQ(write.image.triggerLevelSetting, 60);
  EXPECT_TRUE(write.changed);

  // Solids already: only the dielectric class changes, 0 -> 2.
  readings.material = enums::kMaterialSolids;
  // Solid class 0 gives 20 by the table, so choosing class 2 moves the level to 60.
  readings.dielectricSolid = 0;
  page = PageShowing(readings);
  ChoiceOf(page, kDielectricChoice) = 2;
  write = BuildPendingParameters(readings, page);
  ASSERT_TRUE(write.automaticTriggerLevel);
  EXPECT_EQ(write.image.triggerLevelSetting, 60);

  // Nothing of the three changes: the typed trigger level is sent as typed.
  page = PageShowing(readings);
  FieldOf(page, 36) = QStringLiteral("55");
  write = BuildPendingParameters(readings, page);
  EXPECT_FALSE(write.automaticTriggerLevel);
  EXPECT_EQ(write.image.triggerLevelSetting, 55);
}

// Only an edited ID or baud rate sets commSettingsChanged; every edit sets changed.
TEST(PendingParameters, CommunicationSettingsChangeWithIdOrRateOnly) {
  const LiveReadings readings = Readings();
  struct Case {
    const char* what;
    void (*edit)(ParameterPage&);
    bool comm;
  };
  const Case cases[] = {
      {"Modbus ID", [](ParameterPage& p) { FieldOf(p, 32) = QStringLiteral("2"); }, true},
      {"Modbus Baudrate", [](ParameterPage& p) { ChoiceOf(p, kModbusBaudrateChoice) = 4; }, true},
      {"Max Level", [](ParameterPage& p) { FieldOf(p, 33) = QStringLiteral("300"); }, false},
      {"Language", [](ParameterPage& p) { ChoiceOf(p, kLanguageChoice) = 2; }, false},
  };
  for (const Case& c : cases) {
    ParameterPage page = PageShowing(readings);
    c.edit(page);
    const PendingWrite write = BuildPendingParameters(readings, page);
    EXPECT_TRUE(write.changed) << c.what;
    EXPECT_EQ(write.commSettingsChanged, c.comm) << c.what;
  }
  ParameterPage page = PageShowing(readings);
  // Choice 4 is the fifth rate of BaudRateIndex's list, 19200.
  ChoiceOf(page, kModbusBaudrateChoice) = 4;
  EXPECT_EQ(BuildPendingParameters(readings, page).image.modbusBaud, 19200);
}

// 256 would be stored as 256 and probed as 0: the unit would be lost.
TEST(PendingParameters, AModbusIdIsAcceptedFrom1To247Only) {
  const LiveReadings readings = Readings();
  struct Case {
    const char* typed;
    int stored;  // -1: refused
  };
  // Surrounding blanks are trimmed, so " 12 " is stored as 12. Each refused value raises
  // EConvertError with the exact message checked below.
  for (const Case& c : {Case{"1", 1}, Case{"247", 247}, Case{" 12 ", 12}, Case{"0", -1},
                        Case{"248", -1}, Case{"255", -1}, Case{"256", -1}, Case{"-1", -1},
                        Case{"65537", -1}}) {
    ParameterPage page = PageShowing(readings);
    FieldOf(page, 32) = QString::fromUtf8(c.typed);
    // A valid Max Level edit rides along, so a refused ID must fail a build that has something to
    // write.
    FieldOf(page, 33) = QStringLiteral("300");
    if (c.stored < 0) {
      try {
        BuildPendingParameters(readings, page);
        ADD_FAILURE() << "'" << c.typed << "' accepted";
      } catch (const EConvertError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "'" + std::string(c.typed) + "' is not a valid Modbus ID (1-247)");
      }
    } else {
      EXPECT_EQ(BuildPendingParameters(readings, page).image.modbusId, c.stored) << c.typed;
    }
  }
  // What the device already holds is not the operator's entry: it travels
  // with the block unchanged, so other parameters can still be written.
  LiveReadings odd = readings;
  odd.modbusId = 0;
  ParameterPage page = PageShowing(odd);
  FieldOf(page, 33) = QStringLiteral("300");
  const PendingWrite write = BuildPendingParameters(odd, page);
  EXPECT_TRUE(write.changed);
  EXPECT_EQ(write.image.modbusId, 0);
}

// Registers 4206 to 4299 count as the write block. 4205 and 4300 onward do not, though SetWord
// still reaches 4339 in the image.
TEST(PendingParameters, TheWriteBlockEndsAtRegister4299) {
  const LiveReadings readings = Readings();
  struct Case {
    uint16_t reg;
    bool inside;
  };
  for (const Case& c : {Case{4206, true}, Case{4229, true}, Case{4299, true}, Case{4205, false},
                        Case{4300, false}, Case{4339, false}}) {
    LiveReadings other = readings;
    // XOR with 0x0100 changes the word whatever it held, zero words included.
    other.SetWord(c.reg, static_cast<uint16_t>(other.Word(c.reg) ^ 0x0100));
    EXPECT_EQ(WriteBlockDiffers(other, readings), c.inside) << c.reg;
  }
}

}  // namespace
}  // namespace tavro
