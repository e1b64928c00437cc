// The waits serve the window as its events come. An event posted from
// another thread (a request from the accessibility bus, a worker's
// message) runs at once inside a progress wait, a plain sleep between two
// commands and a read waiting for its line, not at the next slice of a
// fixed pace; the waits keep their lengths and a read its line's times.
#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/shell/startup.h"
#include "app/shell/ui_thread.h"
#include "link/clock.h"
#include "link/serial_port.h"
#include "link/wait.h"
#include "scripted_peer.h"
#include "tests/support/timing_verdict.h"

namespace tavro::test {
namespace {

using namespace std::chrono_literals;

// Posts an event to the user-interface thread every few milliseconds while
// it lives, and keeps how long each waited there before it ran.
class EventPoster {
 public:
  EventPoster()
      : thread_([this] {
          // An odd pace, so that no post falls in step with a slice.
          for (int i = 0; !stop_; ++i) {
            std::this_thread::sleep_for(std::chrono::microseconds(6100 + 700 * (i % 5)));
            const auto posted = SteadyClock::now();
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [this, posted] {
                  const std::lock_guard lock(mutex_);
                  waited_.push_back(MsSince(posted));
                },
                Qt::QueuedConnection);
          }
        }) {}
  ~EventPoster() { Stop(); }
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  std::vector<double> Waited() {
    const std::lock_guard lock(mutex_);
    return waited_;
  }

 private:
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<double> waited_;
  std::thread thread_;
};

class WindowWaits : public ::testing::Test {
 protected:
  void SetUp() override {
    SetEventPump(OnlyOnUiThread([] { QCoreApplication::processEvents(); }));
    InstallQuietPump();
  }
  void TearDown() override {
    SetEventPump(nullptr);
    RemoveQuietPump();
    QCoreApplication::processEvents();
  }

  PtyPair pty;
  SerialPort port;
};

// Each wait's own time is kept: a wait lasts its length, a read ends at
// its total time when nothing comes, as soon as its bytes are all there,
// or 300 ms after the last of a reply short of its count.
TEST_F(WindowWaits, AnEventForTheWindowRunsAsItComesInEveryWait) {
  ASSERT_TRUE(port.Open(pty.slavePath(), 9600, 8, 0, 0));
  uint8_t buffer[64] = {};
  uint32_t got = 0;
  // Time from the start of the wait, or from the reply's last byte.
  const auto timed = [](const std::function<void()>& wait) {
    const auto start = SteadyClock::now();
    wait();
    return MsSince(start);
  };
  const auto answered = [&](uint32_t asked) {
    std::atomic<SteadyClock::time_point> sent{};
    std::thread sender([&] {
      std::this_thread::sleep_for(150ms);
      sent = SteadyClock::now();
      pty.Send({1, 2, 3, 4, 5, 6, 7, 8});
    });
    EXPECT_TRUE(port.Read(buffer, asked, &got));
    const auto returned = SteadyClock::now();
    sender.join();
    EXPECT_EQ(got, 8u);
    return MsBetween(sent.load(), returned);
  };
  const struct {
    std::string name;
    std::function<double()> measure;
    TimingBounds bounds;
  } cases[] = {
      {"a progress wait", [&] { return timed([] { WaitWithProgress(400); }); }, {400.0, 430.0, 650.0}},
      {"a plain sleep between two commands", [&] { return timed([] { clock::Sleep(400); }); }, {400.0, 430.0, 650.0}},
      {"a read of a silent line", [&] { return timed([&] { EXPECT_TRUE(port.Read(buffer, 8, &got)); }); },
       {508.0, 538.0, 758.0}},
      {"a read of a whole reply", [&] { return answered(8); }, {0.0, 5.0, 250.0}},
      {"a read of a reply short of its count", [&] { return answered(16); }, {300.0, 330.0, 550.0}},
  };
  for (const auto& c : cases) {
    std::vector<double> times;
    std::vector<double> waited;
    for (int run = 0; run < 3; ++run) {
      QCoreApplication::processEvents();
      EventPoster poster;
      times.push_back(c.measure());
      poster.Stop();
      QCoreApplication::processEvents();
      const std::vector<double> more = poster.Waited();
      waited.insert(waited.end(), more.begin(), more.end());
    }
    EXPECT_TRUE(WithinTiming(times, c.bounds)) << c.name;
    ASSERT_GT(waited.size(), 30u) << c.name;
    // A slice of 10 ms keeps an event waiting 5 ms in the median.
    EXPECT_TRUE(WithinTiming(waited, {0.0, 1.5, 250.0})) << c.name << ": how long the events waited";
  }
}

}  // namespace
}  // namespace tavro::test
