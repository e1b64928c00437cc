// The connection operations on the real window without a transmitter:
// locking, the idle panel, and what the writes do with the link closed or
// with page texts that do not convert.
#include <QComboBox>

#include "connection/control/field_locking.h"
#include "app/dispatch/operations.h"
#include "connection/control/link_objects.h"
#include "connection/control/link_state.h"
#include "connection/control/modbus_link.h"
#include "connection/product/product_data.h"
#include "connection/control/strip_buttons.h"
#include "connection/control/sync.h"
#include "connection/parameters/write_parameters.h"
#include "link/port_names.h"
#include "link/shutdown.h"
#include "tests/connection/window_fixture.h"

namespace tavro::test {
namespace {

// Gathers the read-only state of every field in index order, so the whole page's locking compares
// as one vector.
std::vector<bool> ReadOnlyFields() {
  std::vector<bool> readOnly;
  for (int k = 0; k < kFieldCount; ++k) readOnly.push_back(Field(k).edit->isReadOnly());
  return readOnly;
}

// Gathers whether each choice combo is enabled, in index order.
std::vector<bool> EnabledChoices() {
  std::vector<bool> enabled;
  for (int k = 0; k < kChoiceCount; ++k) enabled.push_back(Choice(k).combo->isEnabled());
  return enabled;
}

TEST_F(ConnectionWindowTest, LockingCoversFieldsUpToWindowLockTimeAndTheFirstFourteenChoices) {
  Build(true);
  LockParameterFields();
  const std::vector<bool> readOnly = ReadOnlyFields();
  // Fields 0 to 52 become read-only and every later field stays editable.
  for (int k = 0; k < kFieldCount; ++k) EXPECT_EQ(readOnly[k], k <= 52) << "field " << k;
  const std::vector<bool> enabled = EnabledChoices();
  // Choices 0 to 13 are disabled by locking and every choice from 14 on stays enabled.
  for (int k = 0; k < kChoiceCount; ++k) EXPECT_EQ(enabled[k], k >= 14) << "choice " << k;
  UnlockParameterFields();
  // Unlocking leaves every field editable and every choice enabled, including those that locking
  // never touched.
  EXPECT_EQ(ReadOnlyFields(), std::vector<bool>(kFieldCount, false));
  EXPECT_EQ(EnabledChoices(), std::vector<bool>(kChoiceCount, true));
}

TEST_F(ConnectionWindowTest, APortThatCannotOpenLeavesThePanelIdle) {
  Build();
  // COM1 is mapped to a path that cannot exist, so the port fails to open.
  RegisterPortName("COM1", "/nonexistent/tty-of-nobody");
  Click(kModbusButton);
  EXPECT_EQ(messages->messages, std::vector<std::string>{"Open Fails!"});
  EXPECT_FALSE(transmitterLink().IsOpen());
  EXPECT_FALSE(linkState().modbusSyncActive);
  EXPECT_EQ(StripCaption(kModbusButton), "Modbus");
  EXPECT_EQ(StripCaption(kSyncButton), "Sync");
  EXPECT_TRUE(mainWindow().strip_buttons[kHartButton]->isEnabled());
  // The failed open leaves field 33 editable, as it was before the click.
  EXPECT_FALSE(Field(33).edit->isReadOnly());
}

TEST_F(ConnectionWindowTest, SyncWithNeitherLinkDoesNothing) {
  Build();
  int hartCalls = 0;
  // The HART sync is replaced by a counter, so the test sees whether the Sync handler takes the
  // HART branch.
  operations().hart_sync = [&hartCalls] { ++hartCalls; };
  // With neither link's caption at "Stop", Sync changes no caption, starts no loop, shows no
  // message and calls nothing.
  Click(kSyncButton);
  EXPECT_EQ(StripCaption(kSyncButton), "Sync");
  EXPECT_FALSE(linkState().modbusSyncActive);
  EXPECT_TRUE(messages->messages.empty());
  EXPECT_EQ(hartCalls, 0);
  // The HART branch gets "Sync" while its caption reads "Stop".
  SetStripCaption(kHartButton, kCaptionStop);
  Click(kSyncButton);
  EXPECT_EQ(hartCalls, 1);
}

TEST_F(ConnectionWindowTest, ExitReleasesARunningHartMonitorAndClosesTheWindow) {
  Build();
  int released = 0;
  operations().release_hart_monitor = [&released] { ++released; };
  Click(kExitButton);  // no HART monitor runs: nothing to release
  EXPECT_EQ(released, 0);
  EXPECT_FALSE(form->isVisible());

  EXPECT_TRUE(ShutdownRequested());

  // Clears the shutdown flag and shows the window again, so the second Exit runs as in a new
  // program.
  ClearShutdownRequest();  // as in a program started afresh
  form->show();
  linkState().hartMonitorStopped = false;
  // A running HART monitor and an active Modbus loop: Exit must release the first once and clear
  // the second.
  linkState().modbusSyncActive = true;
  Click(kExitButton);
  EXPECT_EQ(released, 1);
  EXPECT_FALSE(linkState().modbusSyncActive);
  EXPECT_TRUE(ShutdownRequested());
  Click(kExitButton);  // a second "Exit" begins nothing again
  EXPECT_EQ(released, 1);
  EXPECT_FALSE(form->isVisible());
}

TEST_F(ConnectionWindowTest, ParameterWriteWithTheLinkClosed) {
  Build(true);
  // The mirror holds material 1, so picking entry 0 of choice 9 below is a change of material.
  liveReadings().material = 1;
  liveReadings().dielectricLiquid = 2;
  liveReadings().modbusId = 1;
  // The page as far as the operator filled it: all numbers, Material changed.
  for (int k = 32; k <= 52; ++k) Field(k).setText(QStringLiteral("1"));
  for (int k = 82; k <= 85; ++k) Field(k).setText(QStringLiteral("1"));
  Pick(9, 0);  // Solids
  // With the link closed the write returns false, yet the trigger level 20 is already shown and
  // pending, and the comm settings stay unchanged.
  EXPECT_FALSE(WriteParameters());
  EXPECT_EQ(messages->messages, std::vector<std::string>{"Modbus open fail!!"});
  EXPECT_EQ(Field(36).text(), "20");  // the automatic trigger level is shown all the same
  EXPECT_EQ(pendingParameters().triggerLevelSetting, 20);
  EXPECT_FALSE(linkState().commSettingsChanged);
}

TEST_F(ConnectionWindowTest, AFieldThatDoesNotConvertGivesThePageBackForEditing) {
  Build(true);
  // Modbus editing, as "Stop Sync" leaves it (no device needed: the
  // conversion fails before anything is sent).
  SetStripCaption(kModbusButton, kCaptionStop);
  // With these two captions, Sync takes the Modbus write path.
  SetStripCaption(kSyncButton, kCaptionSync);
  for (int k = 32; k <= 52; ++k) Field(k).setText(QStringLiteral("1"));
  for (int k = 82; k <= 85; ++k) Field(k).setText(QStringLiteral("1"));
  // A comma as decimal separator does not convert; the message quotes the text as typed.
  Field(33).setText(QStringLiteral("12,5"));
  Click(kSyncButton);
  EXPECT_EQ(messages->messages, std::vector<std::string>{"'12,5' is not a valid floating point value"});
  // The failed conversion keeps both captions, starts no loop, and leaves field 33 and choice 0
  // open for editing.
  EXPECT_EQ(StripCaption(kSyncButton), "Sync");
  EXPECT_EQ(StripCaption(kModbusButton), "Stop");
  EXPECT_FALSE(linkState().modbusSyncActive);
  EXPECT_FALSE(Field(33).edit->isReadOnly());
  EXPECT_TRUE(Choice(0).combo->isEnabled());
}

TEST_F(ConnectionWindowTest, ProductDataRefusesTextsOutsideCp950AndNeedsTheLink) {
  Build();
  // Hangul has no CP950 encoding, so the write is refused before any link check: one message
  // naming the field, count 7 unchanged, and nothing logged.
  Field(70).setText(QStringLiteral("한국 Transmitter"));
  Field(71).setText(QStringLiteral("7"));
  ClickButton(12);
  ASSERT_EQ(messages->messages.size(), 1u);
  EXPECT_NE(messages->messages[0].find("產品名稱"), std::string::npos) << messages->messages[0];
  EXPECT_NE(messages->messages[0].find("nothing was written"), std::string::npos);
  EXPECT_EQ(Field(71).text(), "7");
  EXPECT_TRUE(mainWindow().log_box->lines().join(QString()).isEmpty());

  messages->messages.clear();
  // With a name that encodes, the next check finds the link closed; the count still stays 7.
  Field(70).setText(QStringLiteral("TDR"));
  ClickButton(12);
  EXPECT_EQ(messages->messages, std::vector<std::string>{"Device is not Connected!\n"});
  EXPECT_EQ(Field(71).text(), "7");
}

}  // namespace
}  // namespace tavro::test
