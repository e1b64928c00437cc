// The program's end by a quit signal, or by a close of the main window that
// is not "Exit", in each state of the link, at real speed. The application's
// event loop runs as in main: after it has returned, the loop that ran on
// the stack has ended, the window's destruction saves the settings, and the
// transmitter's port is free for the next start.
#include <QCoreApplication>
#include <QFile>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <thread>

#include "app/shell/quit_signals.h"
#include "connection/control/link_state.h"
#include "link/serial_port.h"
#include "link/shutdown.h"
#include "tests/connection/bench_fixture.h"
#include "tests/support/timing_verdict.h"

namespace tavro::test {
namespace {

using SteadyClock = std::chrono::steady_clock;

// The longest wait of the monitor plus one second: no ending may take longer.
constexpr double kEndWithinMs = 1000 + 1000;

class QuitTest : public ConnectionBenchTest {
 protected:
  QuitTest() {
    timeScale = 1.0;
    fastMode = false;  // the design's timings are what it measures
  }

  void SetUp() override {
    ConnectionBenchTest::SetUp();
    Build();
    CloseOnQuitSignals([this] { QuitProgram(*form); });
  }
  void TearDown() override {
    CloseOnQuitSignals(nullptr);
    ConnectionBenchTest::TearDown();
  }

  // Runs the application's event loop with `first` as its first event, as
  // main runs it, and returns when the loop has ended.
  void RunEventLoop(std::function<void()> first) {
    QTimer::singleShot(0, [this, first = std::move(first)] {
      first();
      firstReturned = true;
    });
    // Against a hang of the test itself, never reached when all is well.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(3); });
    guard.start(30000);
    script.Start(std::chrono::seconds(25));
    loopStatus = QCoreApplication::exec();
    loopEnded = SteadyClock::now();
  }

  void Quit(int signal = SIGTERM) {
    quitAt = SteadyClock::now();
    ::raise(signal);
  }

  // What every ending must leave behind.
  void ExpectAnOrderlyEnd() {
    EXPECT_EQ(loopStatus, 0) << "the event loop did not end by itself";
    EXPECT_TRUE(firstReturned) << "the click handler is still on the stack";
    EXPECT_FALSE(script.TimedOut());
    EXPECT_TRUE(ShutdownRequested());
    EXPECT_FALSE(linkState().modbusSyncActive);
    EXPECT_LE(MsBetween(quitAt, loopEnded), kEndWithinMs);
    EXPECT_TRUE(messages->messages.empty()) << messages->messages.front();

    const uint64_t heard = Heard();
    QFile::remove(exeDir->settingsPath());
    form.reset();  // what main does after its event loop
    EXPECT_TRUE(QFile::exists(exeDir->settingsPath()));
    EXPECT_NE(exeDir->ReadSettings().indexOf(QStringLiteral("COM1")), -1);

    SerialPort next;
    EXPECT_TRUE(next.Open("COM1", 9600, 8, 0, 0)) << "the port is still held";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(Heard(), heard) << "something still polls the transmitter";
  }

  int loopStatus = -1;
  bool firstReturned = false;
  SteadyClock::time_point quitAt{};
  SteadyClock::time_point loopEnded{};
};

TEST_F(QuitTest, ASignalWithTheLinkIdleEndsTheProgram) {
  RunEventLoop([this] { QTimer::singleShot(100, [this] { Quit(); }); });
  ExpectAnOrderlyEnd();
  EXPECT_EQ(Heard(), 0u);
}

TEST_F(QuitTest, ASignalWhileMonitoringEndsTheLoopAndASecondOneChangesNothing) {
  const uint64_t kAfterProbe = 1;
  int quits = 0;
  script.When("two passes shown: SIGTERM, then SIGINT", Shown(kAfterProbe, 2), [&] {
    Quit(SIGTERM);
    ::raise(SIGINT);
    ++quits;
  });
  RunEventLoop([] { Click(kModbusButton); });
  EXPECT_EQ(quits, 1);
  ExpectAnOrderlyEnd();
}

TEST_F(QuitTest, ACloseThatIsNotExitEndsTheMonitorAsExitDoes) {
  // As the window manager's close button or Alt+F4 would.
  const uint64_t kAfterProbe = 1;
  script.When("a pass shown: close the window", Shown(kAfterProbe, 1), [this] {
    quitAt = SteadyClock::now();
    form->close();
  });
  RunEventLoop([] { Click(kModbusButton); });
  EXPECT_FALSE(form->isVisible());
  ExpectAnOrderlyEnd();
}

TEST_F(QuitTest, ASignalDuringTheSyncWriteLetsTheWriteFinishAndThenEnds) {
  ConnectAndStopAfterOnePass();
  transmitter().ClearWrites();
  Field(33).setText(QStringLiteral("1234.5"));
  // The signal comes from elsewhere while the block write is on the line.
  const uint64_t beforeWrite = Heard();
  std::atomic<bool> sent{false};
  std::thread sender([&] {
    const auto deadline = SteadyClock::now() + std::chrono::seconds(10);
    while (Heard() == beforeWrite && SteadyClock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    quitAt = SteadyClock::now();
    ::kill(::getpid(), SIGTERM);
    sent = true;
  });
  RunEventLoop([] { Click(kSyncButton); });
  sender.join();
  ASSERT_TRUE(sent);
  // Nothing lost: the block reached the transmitter whole.
  const std::vector<sim::RegisterWrite> writes = transmitter().Writes();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].words.size(), size_t{reg::kParameterBlockCount});
  ExpectAnOrderlyEnd();
}

}  // namespace
}  // namespace tavro::test
