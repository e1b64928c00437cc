// The strip's HART branches at the line's design timings (700 ms of
// silence ends each read): a stop, a close and the program's end in the
// middle of an exchange, and the window kept alive through the write-all.
// The worker's hand-overs arrive through the event loop, which the tests
// pump while they wait.
#include "tests/hart/hart_window_fixture.h"

#include "link/fast_mode.h"

namespace tavro::test {
namespace {

class HartTimingTest : public HartWindowTest {
 protected:
  HartTimingTest() { fastMode = false; }
  // The connect and the first cycle are the set-up, not what a test
  // measures: they run in fast mode, and what follows at the design's
  // timings.
  void ConnectAndShowFirstCycleQuickly() {
    SetFastMode(true);
    ConnectAndShowFirstCycle();
    SetFastMode(false);
  }
};

TEST_F(HartTimingTest, HartMonitorsWhatModbusShowsAndStopsAtOnce) {
  SetFastMode(true);
  ConnectAndStopAfterOnePass();
  std::array<QString, 53> overModbus;
  for (int k = 0; k < 53; ++k) overModbus[k] = Field(k).text();
  Click(kModbusButton);
  ASSERT_EQ(Panel(), kIdle);
  liveReadings() = LiveReadings{};
  for (int k = 0; k < 53; ++k) Field(k).setText(QString());

  ConnectAndShowFirstCycleQuickly();
  EXPECT_TRUE(messages->messages.empty());
  for (int k = 0; k < 53; ++k) {
    EXPECT_TRUE(SameReading(Field(k).text(), overModbus[k]))
        << "field " << k << ": HART \"" << Field(k).text().toStdString() << "\", Modbus \""
        << overModbus[k].toStdString() << "\"";
  }
  const RegisterImage device = bench->transmitter().Registers();
  EXPECT_EQ(std::memcmp(liveReadings().Bytes() + (reg::kConfigFirst - 4096) * 2,
                        device.Bytes() + (reg::kConfigFirst - 4096) * 2, reg::kConfigCount * 2),
            0);

  // Later cycles read the live block only.
  const uint64_t second = Heard();
  ASSERT_TRUE(PumpUntil([&] { return Heard() >= second + 4; }));
  EXPECT_FALSE(hartState().reloadParameters);

  const auto stopAt = SteadyClock::now();
  Click(kHartButton);
  EXPECT_LT(MsSince(stopAt), kEndsWithoutWaitingMs) << "the stop waited out an exchange";
  EXPECT_EQ(Panel(), kIdle);
  EXPECT_EQ(hartState().hartMonitor, nullptr);
  EXPECT_FALSE(hartModemPort().IsOpen());
  ExpectSilenceOnTheLine();
}
// Each exchange of the write-all waits out the port's read time-out; the
// window keeps processing events through all of them, and the dump reaches
// the log box as the exchanges go.
TEST_F(HartTimingTest, TheWriteAllKeepsTheWindowAliveAndDumpsAsItGoes) {
  ConnectAndShowFirstCycleQuickly();
  Click(kSyncButton);
  ASSERT_EQ(Panel(), kHartEditing);
  transmitter().ClearWrites();
  // Eight parameters; the two commit flags follow: ten registers.
  for (int field : {33, 34, 37, 38}) Field(field).setText(TwoDecimals(Field(field).text().toFloat() + 1));
  for (int field : {36, 39, 41, 42}) Field(field).setText(QString::number(Field(field).text().toInt() + 1));
  constexpr int kRegisters = 10;

  // A 1 ms timer on the user-interface thread: the gaps between its ticks
  // are the window's stalls.
  std::vector<SteadyClock::time_point> ticks;
  int responsesWhenTheSecondWasAsked = -1;
  const uint64_t before = Heard();
  QTimer ticker;
  ticker.setTimerType(Qt::PreciseTimer);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    ticks.push_back(SteadyClock::now());
    if (responsesWhenTheSecondWasAsked < 0 && Heard() >= before + 2) {
      responsesWhenTheSecondWasAsked =
          static_cast<int>(mainWindow().log_box->lines().filter(QStringLiteral("Reponse ")).size());
    }
  });
  ticker.start(1);
  const auto start = SteadyClock::now();
  Click(kSyncButton);
  const auto end = SteadyClock::now();
  ticker.stop();

  EXPECT_EQ(messages->messages, std::vector<std::string>{"寫入完成"});
  ASSERT_EQ(transmitter().Writes().size(), static_cast<size_t>(kRegisters));
  // The line's timings stay: each exchange waits out 700 ms of silence.
  EXPECT_GE(MsBetween(start, end), kRegisters * 700.0);
  EXPECT_GE(responsesWhenTheSecondWasAsked, 1) << "the first exchange's dump was not shown before the second";
  // The longest stall within each tenth of the write-all (one exchange each).
  std::vector<SteadyClock::time_point> edges{start};
  edges.insert(edges.end(), ticks.begin(), ticks.end());
  edges.push_back(end);
  const double tenth = MsBetween(start, end) / kRegisters;
  std::vector<double> stalls(kRegisters, 0);
  for (size_t i = 1; i < edges.size(); ++i) {
    const double from = MsBetween(start, edges[i - 1]), to = MsBetween(start, edges[i]);
    for (int k = 0; k < kRegisters; ++k) {
      if (from < (k + 1) * tenth && to > k * tenth) stalls[k] = std::max(stalls[k], to - from);
    }
  }
  EXPECT_TRUE(WithinTiming(stalls, {0, 50, 400}));
}

// The window processes events during the write-all, so a close by the
// window manager can come in the middle of it: the write-all ends at once,
// the strip starts no worker and the line falls silent.
TEST_F(HartTimingTest, AWindowClosedDuringTheWriteAllEndsIt) {
  ConnectAndShowFirstCycleQuickly();
  Click(kSyncButton);
  ASSERT_EQ(Panel(), kHartEditing);
  transmitter().ClearWrites();
  for (int field : {33, 34, 37, 38}) Field(field).setText(TwoDecimals(Field(field).text().toFloat() + 1));
  const uint64_t before = Heard();
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (Heard() < before + 2) return;
    closer.stop();
    form->close();
  });
  closer.start(1);
  const auto start = SteadyClock::now();
  Click(kSyncButton);
  EXPECT_LT(MsSince(start), 2 * 700 + kEndsWithoutWaitingMs) << "the write-all went on after the close";
  EXPECT_EQ(transmitter().Writes().size(), 2u);
  EXPECT_TRUE(messages->messages.empty());
  EXPECT_EQ(hartState().hartMonitor, nullptr);
  EXPECT_FALSE(hartModemPort().IsOpen());
  ExpectSilenceOnTheLine();
}

TEST_F(HartTimingTest, StopDuringAChunkKeepsNothingOfTheBlockAndFreesTheLine) {
  const uint64_t before = Heard();
  const uint64_t answeredBefore = bench->Stats(sim::Device::kTransmitter).replies;
  Click(kHartButton);
  ASSERT_EQ(Panel(), kHartMonitoring);
  // The second chunk's request is on the line, its reply under way.
  ASSERT_TRUE(PumpUntil([&] { return Heard() >= before + 3; }));
  Click(kHartButton);
  // The stop closed the port: nothing asked for after it reaches the
  // transmitter. The block's last chunk (after the identify, the fourth)
  // was not asked for: two exchanges of about 1.2 s each were still to go,
  // far more than a stall of the machine between the second chunk and the
  // click.
  ASSERT_LT(Heard(), before + 1 + 4) << "the stop came after the block was read whole";
  EXPECT_EQ(Panel(), kIdle);
  EXPECT_EQ(hartState().hartMonitor, nullptr);
  PumpUntil([] { return false; }, std::chrono::milliseconds(50));
  // The identify and the first chunk were answered; nothing of the block
  // shows.
  EXPECT_GE(bench->Stats(sim::Device::kTransmitter).replies, answeredBefore + 2);
  EXPECT_EQ(liveReadings().Text(reg::firmwareVersion, 4), "") << "a block cut short was copied";
  ExpectSilenceOnTheLine();
  // The line is free for Modbus.
  SerialPort next;
  EXPECT_TRUE(next.Open("COM1", 9600, 8, 0, 0));
}

TEST_F(HartTimingTest, AWorkerThatFindsItsPortClosedEndsAndEnablesModbus) {
  const uint64_t before = Heard();
  Click(kHartButton);
  ASSERT_TRUE(PumpUntil([&] { return Heard() >= before + 2; }));
  // Closed behind the strip's back, as the program's end closes the lines.
  hartModemPort().Close();
  ASSERT_TRUE(PumpUntil([] { return mainWindow().strip_buttons[kModbusButton]->isEnabled(); },
                        std::chrono::seconds(3)));
  EXPECT_EQ(StripCaption(kHartButton), kCaptionStop) << "the worker changes no caption";
  ExpectSilenceOnTheLine();
}

TEST_F(HartTimingTest, TheProgramsEndReleasesTheWorkerInTheMiddleOfAnExchange) {
  struct Case {
    const char* how;
    std::function<void()> end;
  };
  const Case cases[] = {
      {"Exit", [] { Click(kExitButton); }},
      {"a close by the window manager", [this] { form->close(); }},
      {"an engineering rebuild", [this] { Build(true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    ClearShutdownRequest();
    if (!form->isVisible()) Build();
    const uint64_t before = Heard();
    Click(kHartButton);
    ASSERT_EQ(Panel(), kHartMonitoring);
    ASSERT_TRUE(PumpUntil([&] { return Heard() >= before + 2; }));
    const auto endAt = SteadyClock::now();
    c.end();
    EXPECT_LT(MsSince(endAt), kEndsWithoutWaitingMs) << "the end waited out an exchange";
    EXPECT_EQ(hartState().hartMonitor, nullptr);
    EXPECT_TRUE(linkState().hartMonitorStopped);
    EXPECT_FALSE(hartModemPort().IsOpen());
    ExpectSilenceOnTheLine();
    EXPECT_TRUE(messages->messages.empty());
  }
  // The rebuilt window shows an idle strip.
  EXPECT_EQ(Panel(), kIdle);
}

}  // namespace
}  // namespace tavro::test
