// The connection against a transmitter that misbehaves (sim fault
// injection) and an operator who tries what a new user would: connects that
// fail after the link was closed, addresses outside 1-247, replies late or
// of the wrong size, typing while the last pass runs.
#include <cstring>

#include "connection/codecs/display_formats.h"
#include "connection/control/link_objects.h"
#include "connection/control/link_state.h"
#include "link/port_names.h"
#include "link/register_map.h"
#include "tests/connection/bench_fixture.h"

namespace tavro::test {
namespace {

using sim::Device;

const uint64_t kAfterProbe = 1;

bool Zero(const RegisterImage& image, uint16_t first, uint16_t count) {
  for (uint16_t r = first; r < first + count; ++r) {
    if (image.Word(r) != 0) return false;
  }
  return true;
}

bool Same(const RegisterImage& a, const RegisterImage& b, uint16_t first, uint16_t count) {
  const size_t offset = (first - reg::kMirrorFirst) * 2u;
  return std::memcmp(a.Bytes() + offset, b.Bytes() + offset, count * 2u) == 0;
}

// Whatever state a closed link left on the panel, a "Modbus" click whose
// connect fails leaves it idle, ready for "Hart" or editing.
TEST_F(ConnectionBenchTest, AFailedConnectLeavesThePanelIdleWhateverClosedTheLink) {
  Build();
  enum class Closed { kByGiveUp, kBySyncWithoutChange };
  enum class Fails { kSilent, kNoPort, kBadId };
  struct Case {
    const char* what;
    Closed closed;
    Fails fails;
    std::string message;
  };
  const Case cases[] = {
      {"give-up, then silent", Closed::kByGiveUp, Fails::kSilent, "連線失敗"},
      {"give-up, then no port", Closed::kByGiveUp, Fails::kNoPort, "Open Fails!"},
      {"Sync, then silent", Closed::kBySyncWithoutChange, Fails::kSilent, "連線失敗"},
      {"Sync, then ID 0", Closed::kBySyncWithoutChange, Fails::kBadId,
       "'0' is not a valid Modbus ID (1-247)"},
  };
  static uint64_t before = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RegisterPortName("COM1", bench->DevicePath(Device::kTransmitter));
    mainWindow().id_field->setText(QStringLiteral("1"));
    bench->ClearFaults(Device::kTransmitter);
    messages->messages.clear();
    before = Heard() + 1;
    if (c.closed == Closed::kByGiveUp) {
      script.When("pass shown: silence", Shown(before, 1), [this] {
        bench->SetFaults(Device::kTransmitter, sim::Faults{.silent = true});
      });
      script.Start();
      Click(kModbusButton);
      ASSERT_FALSE(script.TimedOut());
      ASSERT_EQ(Panel(), kClosedAfterGiveUp);
    } else {
      script.When("pass shown: Stop Sync", Shown(before, 1), [] { Click(kSyncButton); });
      script.Start();
      Click(kModbusButton);
      ASSERT_EQ(Panel(), kModbusEditing);
      Click(kSyncButton);  // nothing changed: the link closes
      ASSERT_EQ(Panel(), kClosedAfterSync);
    }
    messages->messages.clear();
    switch (c.fails) {
      case Fails::kSilent:
        bench->SetFaults(Device::kTransmitter, sim::Faults{.silent = true});
        break;
      case Fails::kNoPort:
        RegisterPortName("COM1", "/nonexistent/tty-of-nobody");
        break;
      case Fails::kBadId:
        mainWindow().id_field->setText(QStringLiteral("0"));
        break;
    }
    Click(kModbusButton);
    EXPECT_EQ(messages->messages, std::vector<std::string>{c.message});
    EXPECT_FALSE(transmitterLink().IsOpen());
    EXPECT_FALSE(linkState().modbusSyncActive);
    EXPECT_EQ(Panel(), kIdle);
  }
}

// The strip's "ID" is checked before the port opens: nothing is sent, and
// no port stays open behind captions that read "Modbus".
TEST_F(ConnectionBenchTest, AnIdThatIsNoSlaveAddressIsRefusedBeforeThePortOpens) {
  Build();
  for (const char* id : {"0", "248", "256", "-3", "abc", ""}) {
    SCOPED_TRACE(id);
    messages->messages.clear();
    mainWindow().id_field->setText(QString::fromUtf8(id));
    Click(kModbusButton);
    const std::string text(id);
    const bool number = !text.empty() && text != "abc";
    EXPECT_EQ(messages->messages,
              std::vector<std::string>{number ? "'" + text + "' is not a valid Modbus ID (1-247)"
                                              : "'" + text + "' is not a valid integer value"});
    EXPECT_FALSE(transmitterLink().IsOpen());
    EXPECT_EQ(Panel(), kIdle);
  }
  EXPECT_EQ(Heard(), 0u);
}

// A "Modbus ID" outside 1-247 on the page is refused before anything is
// written; the link stays open and the page stays for editing.
TEST_F(ConnectionBenchTest, AModbusIdOutsideTheRangeIsNotWrittenAndThePageStaysForEditing) {
  Build();
  ConnectAndStopAfterOnePass();
  transmitter().ClearWrites();
  Field(33).setText(QStringLiteral("250.5"));  // a change that would be written with it
  for (const char* id : {"0", "248", "256", "-1", "65537"}) {
    SCOPED_TRACE(id);
    messages->messages.clear();
    Field(32).setText(QString::fromUtf8(id));
    Click(kSyncButton);
    EXPECT_EQ(messages->messages,
              std::vector<std::string>{"'" + std::string(id) + "' is not a valid Modbus ID (1-247)"});
    EXPECT_EQ(Panel(), kModbusEditing);
    EXPECT_TRUE(transmitterLink().IsOpen());
  }
  EXPECT_TRUE(transmitter().Writes().empty());
  EXPECT_EQ(transmitter().Registers().modbusId, 1);
}

// The answer to the pass's first read (78 registers) comes when the master
// has given up on it and waits for the first 64 registers, which the busy
// transmitter did not hear. It is a failed read: the configuration block
// keeps what it held, and only sound replies reach the mirror.
TEST_F(ConnectionBenchTest, ALateReplyIsAFailedReadAndNothingOfItIsCopied) {
  Build();
  bench->SetFaults(Device::kTransmitter, {.lateReplyTo = 1, .lateByMs = 1000});
  uint64_t heardAtStop = 0;
  // The first wait of the pass comes after the second 64-register read.
  script.When("first wait: Stop Sync", [] { return true; }, [&] {
    heardAtStop = Heard();
    Click(kSyncButton);
  });
  script.Start();
  Click(kModbusButton);
  ASSERT_FALSE(script.TimedOut());
  EXPECT_EQ(heardAtStop, kAfterProbe + 3);
  EXPECT_EQ(bench->Stats(Device::kTransmitter).ignored, 1u);
  const LiveReadings& live = liveReadings();
  const RegisterImage device = transmitter().Registers();
  EXPECT_TRUE(Zero(live, reg::kMeasurementFirst, reg::kMeasurementCount));
  EXPECT_TRUE(Zero(live, reg::kConfigFirst, 64));
  EXPECT_TRUE(Same(live, device, reg::kConfigFirst + 64, reg::kConfigCount - 64));
  EXPECT_EQ(linkState().consecutiveFailures, 0u);
  EXPECT_TRUE(messages->messages.empty());
  EXPECT_EQ(Panel(), kModbusEditing);
}

// A transmitter that answers with more registers than asked: the probe
// finds nobody, and such replies during monitoring are failed reads.
TEST_F(ConnectionBenchTest, RepliesLongerThanAskedAreFailedReads) {
  Build();
  bench->SetFaults(Device::kTransmitter, {.extraRegisters = 1});
  script.Start(std::chrono::seconds(20));  // ends a loop that should not run
  Click(kModbusButton);
  ASSERT_FALSE(script.TimedOut());
  ASSERT_EQ(messages->messages, std::vector<std::string>{"連線失敗"});
  ASSERT_EQ(Panel(), kIdle);

  bench->ClearFaults(Device::kTransmitter);
  messages->messages.clear();
  static uint64_t before = 0;
  before = Heard() + 1;
  script.When("first pass shown: replies grow", Shown(before, 1), [this] {
    bench->SetFaults(Device::kTransmitter, {.extraRegisters = 2});
  });
  script.Start(std::chrono::seconds(30));
  Click(kModbusButton);
  ASSERT_FALSE(script.TimedOut());
  // The fault came in the pass's first wait: its three configuration reads
  // fail, and the next pass gives up before it asks anything.
  EXPECT_EQ(messages->messages, std::vector<std::string>{"Reading Error"});
  EXPECT_EQ(linkState().consecutiveFailures, 3u);
  EXPECT_EQ(Heard(), before + 8);
  EXPECT_EQ(Panel(), kClosedAfterGiveUp);
  EXPECT_TRUE(Same(liveReadings(), transmitter().Registers(), reg::kConfigFirst, reg::kConfigCount));
}

// "Stop Sync" and typing in the same second: the pass under way shows its
// live values but leaves the parameter fields and choices to the operator.
TEST_F(ConnectionBenchTest, WhatIsTypedAfterStopSyncIsNotOverwrittenByThePassUnderWay) {
  Build(true);
  QString liveBeforeEdit;
  script.When("first pass shown: Stop Sync and edit", Shown(kAfterProbe, 1), [&] {
    Click(kSyncButton);
    Field(33).setText(QStringLiteral("321.5"));
    Field(1).setText(QString());  // a live field: the pass shows it again
    Choice(1).combo->setCurrentIndex(2);
    Pick(9, 0);  // Material: Solids, with its lists
  });
  script.Start();
  Click(kModbusButton);
  ASSERT_FALSE(script.TimedOut());
  EXPECT_EQ(Heard(), kAfterProbe + 8);
  EXPECT_EQ(Panel(), kModbusEditing);
  EXPECT_EQ(Field(33).text(), "321.5");
  EXPECT_EQ(Choice(1).combo->currentIndex(), 2);
  EXPECT_EQ(Choice(9).combo->currentIndex(), 0);
  EXPECT_EQ(Choice(11).combo->itemText(0), "Dust,Wood/<1.5");
  EXPECT_EQ(Field(1).text(), TwoDecimals(liveReadings().distance[0]));
  EXPECT_TRUE(messages->messages.empty());
}

}  // namespace
}  // namespace tavro::test
