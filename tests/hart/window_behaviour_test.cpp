// The strip's HART branches in fast mode (each reply ends at its byte
// count): reconnects, the write-all's registers and commit, a transmitter
// that falls silent, a connect that fails.
#include "tests/hart/hart_window_fixture.h"

#include "records/recorder/records_state.h"

namespace tavro::test {
namespace {


TEST_F(HartWindowTest, SyncWritesTheChangedParameterAndTheCommitFlagsThenReloads) {
  ConnectAndShowFirstCycle();
  Click(kSyncButton);
  ASSERT_EQ(Panel(), kHartEditing);
  EXPECT_EQ(hartState().hartMonitor, nullptr);
  transmitter().ClearWrites();
  const uint16_t writesBefore[2] = {liveReadings().Word(4233), liveReadings().Word(4234)};
  Field(33).setText(QStringLiteral("1234.5"));

  Click(kSyncButton);
  EXPECT_EQ(messages->messages, std::vector<std::string>{"寫入完成"});
  EXPECT_EQ(Panel(), kHartMonitoring);
  const std::vector<sim::RegisterWrite> writes = transmitter().Writes();
  ASSERT_EQ(writes.size(), 3u);
  float written = 0;
  ASSERT_EQ(writes[0].words.size(), 2u);
  std::memcpy(&written, writes[0].words.data(), 4);
  EXPECT_EQ(writes[0].first, 4233);
  EXPECT_EQ(written, 1234.5f);
  EXPECT_EQ(writes[1].first, 4293);
  EXPECT_EQ(writes[1].words, std::vector<uint16_t>{1});
  EXPECT_EQ(writes[2].first, 4296);
  EXPECT_EQ(writes[2].words, std::vector<uint16_t>{1});

  // The write is a run of the records, as a Sync over Modbus is: each
  // register sent, from what the transmitter reported to what was sent.
  ASSERT_TRUE(recordsState().lastEnded);
  const RunRecord& run = *recordsState().lastEnded;
  EXPECT_EQ(run.kind, RunKind::kParameterSync);
  EXPECT_EQ(run.outcome, Outcome::kPass);
  EXPECT_TRUE(run.instruments.transmitterLine.endsWith("HART, 1200 baud")) << run.instruments.transmitterLine.toStdString();
  QStringList registers;
  for (const Measurement& m : run.measurements) {
    registers << QStringLiteral("%1 %2->%3 %4").arg(m.name).arg(m.previous.value_or(-1)).arg(m.value.value_or(-1))
                     .arg(VerdictText(m.verdict));
  }
  EXPECT_EQ(registers, (QStringList{QStringLiteral("register 4233 %1->%2 pass").arg(writesBefore[0]).arg(writes[0].words[0]),
                                    QStringLiteral("register 4234 %1->%2 pass").arg(writesBefore[1]).arg(writes[0].words[1]),
                                    "register 4293 0->1 pass", "register 4296 0->1 pass"}));

  // The next cycle reads the configuration block again.
  ASSERT_TRUE(PumpUntil([] { return liveReadings().maxLevel == 1234.5f; }));
  EXPECT_EQ(Field(33).text(), QStringLiteral("1234.50"));
}


TEST_F(HartWindowTest, ATransmitterThatFallsSilentAfterTheFirstWriteFailsOnce) {
  ConnectAndShowFirstCycle();
  Click(kSyncButton);
  ASSERT_EQ(Panel(), kHartEditing);
  transmitter().ClearWrites();
  Field(33).setText(QStringLiteral("321"));
  Field(34).setText(QStringLiteral("5432"));
  bench->SetFaults(sim::Device::kTransmitter, {.silentAfter = 1});

  Click(kSyncButton);
  EXPECT_EQ(messages->messages, std::vector<std::string>{"寫入失敗"});
  const std::vector<sim::RegisterWrite> writes = transmitter().Writes();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].first, 4233);
  EXPECT_EQ(bench->Stats(sim::Device::kTransmitter).ignored, 1u) << "the later registers were tried";
  // Recorded as a failed write, with the register that was not confirmed.
  ASSERT_TRUE(recordsState().lastEnded);
  EXPECT_EQ(recordsState().lastEnded->kind, RunKind::kParameterSync);
  EXPECT_EQ(recordsState().lastEnded->outcome, Outcome::kError);
  EXPECT_EQ(recordsState().lastEnded->message, QStringLiteral("寫入失敗"));
  // Monitoring again, whatever the write's outcome.
  EXPECT_EQ(Panel(), kHartMonitoring);
  EXPECT_NE(hartState().hartMonitor, nullptr);
  EXPECT_FALSE(hartState().reloadParameters);
}

// A service bench connects one unit after another on the same line: the
// page and the write-all follow the unit connected now, never the last one.
TEST_F(HartWindowTest, ASecondTransmitterShowsAndGetsItsOwnConfiguration) {
  ConnectAndShowFirstCycle();
  const float maxLevelA = liveReadings().maxLevel;
  const float minLevelA = liveReadings().minLevel;
  Click(kHartButton);
  ASSERT_EQ(Panel(), kIdle);

  // Unit B on the same port: another device, other parameters.
  bench.reset();
  bench = std::make_unique<sim::SimulatedBench>();
  sim::HartIdentity identity = transmitter().Identity();
  identity.deviceId = 0x3C5A02;
  transmitter().SetIdentity(identity);
  const float maxLevelB = maxLevelA + 500;
  const float minLevelB = minLevelA + 7;
  transmitter().Edit([&](RegisterImage& image) {
    image.SetFloat(reg::maxLevel, maxLevelB);
    image.SetFloat(reg::minLevel, minLevelB);
  });
  ConnectAndShowFirstCycle();
  EXPECT_EQ(Field(33).text(), TwoDecimals(maxLevelB));
  EXPECT_EQ(Field(34).text(), TwoDecimals(minLevelB));

  // The operator wants A's "Max Level" on B too.
  Click(kSyncButton);
  ASSERT_EQ(Panel(), kHartEditing);
  transmitter().ClearWrites();
  Field(33).setText(TwoDecimals(maxLevelA));
  Click(kSyncButton);
  EXPECT_EQ(messages->messages, std::vector<std::string>{"寫入完成"});
  EXPECT_EQ(transmitter().Registers().Float(reg::maxLevel), maxLevelA);
  EXPECT_EQ(transmitter().Registers().Float(reg::minLevel), minLevelB) << "B's own value was overwritten";
  ASSERT_FALSE(transmitter().Writes().empty());
  EXPECT_EQ(transmitter().Writes()[0].first, reg::maxLevel);
}

// The worker takes the configuration block as read once it has it; when a
// stop drops its hand-over, the next worker reads the block again.
TEST_F(HartWindowTest, AConfigurationBlockDroppedByAStopIsReadByTheNextWorker) {
  ConnectAndStopAfterOnePass();  // over Modbus: the page shows the configuration
  Click(kModbusButton);
  ASSERT_EQ(Panel(), kIdle);
  const float changed = liveReadings().minLevel + 7;
  transmitter().Edit([&](RegisterImage& image) { image.SetFloat(reg::minLevel, changed); });

  const uint64_t before = Heard();
  Click(kHartButton);
  ASSERT_EQ(Panel(), kHartMonitoring);
  // The last chunk of the configuration block is asked for; its exchange
  // ends within the read's 956 ms and the block is handed over, unseen.
  ASSERT_TRUE(WaitWithoutEvents([&] { return Heard() >= before + kFirstCycle; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  Click(kSyncButton);
  ASSERT_EQ(Panel(), kHartEditing);
  QCoreApplication::processEvents();  // the hand-over arrives after the stop
  ASSERT_NE(Field(34).text(), TwoDecimals(changed)) << "the block was shown before the stop";

  // Nothing edited: monitoring again, nothing written.
  Click(kSyncButton);
  ASSERT_EQ(Panel(), kHartMonitoring);
  EXPECT_TRUE(messages->messages.empty());
  EXPECT_TRUE(PumpUntil([&] { return Field(34).text() == TwoDecimals(changed); }, std::chrono::seconds(15)))
      << "the configuration block was never read again";
}

TEST_F(HartWindowTest, AConnectThatFailsSaysWhyAndLeavesTheStripIdle) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::string message;
  };
  const Case cases[] = {
      {"a port that does not open", [] { RegisterPortName("COM1", "/nonexistent/tty"); }, "Open Fails!"},
      {"a transmitter that does not answer",
       [this] { bench->SetFaults(sim::Device::kTransmitter, {.silent = true}); }, "連線失敗"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages->messages.clear();
    c.arrange();
    Click(kHartButton);
    EXPECT_EQ(messages->messages, std::vector<std::string>{c.message});
    EXPECT_EQ(Panel(), kIdle);
    EXPECT_FALSE(hartModemPort().IsOpen());
    EXPECT_EQ(hartState().hartMonitor, nullptr);
    // The line is let go.
    RegisterPortName("COM1", bench->DevicePath(sim::Device::kTransmitter));
    SerialPort next;
    EXPECT_TRUE(next.Open("COM1", 9600, 8, 0, 0));
  }
}
}  // namespace
}  // namespace tavro::test
