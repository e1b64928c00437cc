// The strip's "Hart", HART "Sync" and the program's end while the monitor
// thread runs, in the real window offscreen against the simulated
// transmitter's HART slave. The worker's hand-overs arrive through the
// event loop, which the tests pump while they wait.
#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "connection/codecs/display_formats.h"
#include "connection/control/link_objects.h"
#include "connection/control/link_state.h"
#include "connection/control/strip_buttons.h"
#include "hart/hart_state.h"
#include "link/port_names.h"
#include "link/serial_port.h"
#include "link/shutdown.h"
#include "tests/connection/bench_fixture.h"
#include "tests/support/timing_verdict.h"

namespace tavro::test {
namespace {

using SteadyClock = std::chrono::steady_clock;

inline const PanelState kHartMonitoring{"Modbus", false, "Stop", true, "Stop Sync", true, false};
inline const PanelState kHartEditing{"Modbus", false, "Stop", true, "Sync", false, true};

// A stop that waited for the exchange under way would take the rest of its
// 700-956 ms; a stall of the machine adds up to ~120 ms to one that does not.
constexpr double kEndsWithoutWaitingMs = 650;

// The identify request, then the ten chunks of the first cycle.
constexpr uint64_t kFirstCycle = 1 + 10;

class HartWindowTest : public ConnectionBenchTest {
 protected:
  void SetUp() override {
    ConnectionBenchTest::SetUp();
    hartState().Reset();
    Build();
  }
  void TearDown() override {
    hartState().Reset();
    ConnectionBenchTest::TearDown();
  }

  // Pumps the event loop until `done` holds; false after `limit`.
  static bool PumpUntil(const std::function<bool()>& done,
                        std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto deadline = SteadyClock::now() + limit;
    while (!done()) {
      if (SteadyClock::now() > deadline) return false;
      QCoreApplication::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    QCoreApplication::processEvents();
    return true;
  }

  // "Hart", and the first cycle shown.
  void ConnectAndShowFirstCycle() {
    const uint64_t before = Heard();
    Click(kHartButton);
    ASSERT_EQ(Panel(), kHartMonitoring);
    ASSERT_TRUE(PumpUntil([&] { return Heard() > before + kFirstCycle; }));
    // The hand-over of the parameter block is queued before the next chunk.
    ASSERT_TRUE(PumpUntil([] { return liveReadings().probeLength != 0; }));
  }

  // Waits, processing no event, until `done` holds; the worker's hand-overs
  // queue up meanwhile. False after `limit`.
  static bool WaitWithoutEvents(const std::function<bool()>& done,
                                std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto deadline = SteadyClock::now() + limit;
    while (!done()) {
      if (SteadyClock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  // Nothing more reaches the transmitter for a while.
  void ExpectSilenceOnTheLine() {
    const uint64_t heard = Heard();
    PumpUntil([] { return false; }, std::chrono::milliseconds(1200));
    EXPECT_EQ(Heard(), heard) << "something still polls the transmitter";
  }
};

// Same text, or numbers within what the measurement's drift moves between
// two reads.
bool SameReading(const QString& a, const QString& b) {
  if (a == b) return true;
  bool okA = false, okB = false;
  const double x = a.toDouble(&okA), y = b.toDouble(&okB);
  return okA && okB && std::fabs(x - y) <= std::max(0.5, 0.05 * std::fabs(y));
}

TEST_F(HartWindowTest, HartMonitorsWhatModbusShowsAndStopsAtOnce) {
  ConnectAndStopAfterOnePass();
  std::array<QString, 53> overModbus;
  for (int k = 0; k < 53; ++k) overModbus[k] = Field(k).text();
  Click(kModbusButton);
  ASSERT_EQ(Panel(), kIdle);
  liveReadings() = LiveReadings{};
  for (int k = 0; k < 53; ++k) Field(k).setText(QString());

  ConnectAndShowFirstCycle();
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

TEST_F(HartWindowTest, SyncWritesTheChangedParameterAndTheCommitFlagsThenReloads) {
  ConnectAndShowFirstCycle();
  Click(kSyncButton);
  ASSERT_EQ(Panel(), kHartEditing);
  EXPECT_EQ(hartState().hartMonitor, nullptr);
  transmitter().ClearWrites();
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

  // The next cycle reads the configuration block again.
  ASSERT_TRUE(PumpUntil([] { return liveReadings().maxLevel == 1234.5f; }));
  EXPECT_EQ(Field(33).text(), QStringLiteral("1234.50"));
}

// Each exchange of the write-all waits out the port's read time-out; the
// window keeps processing events through all of them, and the dump reaches
// the log box as the exchanges go.
TEST_F(HartWindowTest, TheWriteAllKeepsTheWindowAliveAndDumpsAsItGoes) {
  ConnectAndShowFirstCycle();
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
TEST_F(HartWindowTest, AWindowClosedDuringTheWriteAllEndsIt) {
  ConnectAndShowFirstCycle();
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

TEST_F(HartWindowTest, StopDuringAChunkKeepsNothingOfTheBlockAndFreesTheLine) {
  const uint64_t before = Heard();
  Click(kHartButton);
  ASSERT_EQ(Panel(), kHartMonitoring);
  // The second chunk's request is on the line, its reply under way.
  ASSERT_TRUE(PumpUntil([&] { return Heard() >= before + 3; }));
  const uint64_t heardAtStop = Heard();
  Click(kHartButton);
  EXPECT_EQ(Panel(), kIdle);
  EXPECT_EQ(hartState().hartMonitor, nullptr);
  PumpUntil([] { return false; }, std::chrono::milliseconds(50));
  // Unless the machine stalled past the rest of the block (its last chunk
  // not yet asked for when the stop came), nothing of it may show.
  if (heardAtStop < before + 1 + 4) {
    EXPECT_EQ(liveReadings().Text(reg::firmwareVersion, 4), "") << "a block cut short was copied";
  }
  ExpectSilenceOnTheLine();
  // The line is free for Modbus.
  SerialPort next;
  EXPECT_TRUE(next.Open("COM1", 9600, 8, 0, 0));
}

TEST_F(HartWindowTest, AWorkerThatFindsItsPortClosedEndsAndEnablesModbus) {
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

TEST_F(HartWindowTest, TheProgramsEndReleasesTheWorkerInTheMiddleOfAnExchange) {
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
