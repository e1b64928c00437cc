#pragma once
// The strip's HART branches in the real window against the simulated
// transmitter's HART slave: what the two test binaries share (the one of
// the line's design timings and the one of behaviour in fast mode).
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

using SteadyClock = std::chrono::steady_clock;

inline const PanelState kHartMonitoring{"Modbus", false, "Stop", true, "Stop Sync", true, false};
inline const PanelState kHartEditing{"Modbus", false, "Stop", true, "Sync", false, true};

// A stop that waited for the exchange under way would take the rest of its
// 700-956 ms; a stall of the machine adds up to ~120 ms to one that does not.
inline constexpr double kEndsWithoutWaitingMs = 650;

// The identify request, then the ten chunks of the first cycle.
inline constexpr uint64_t kFirstCycle = 1 + 10;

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
inline bool SameReading(const QString& a, const QString& b) {
  if (a == b) return true;
  bool okA = false, okB = false;
  const double x = a.toDouble(&okA), y = b.toDouble(&okB);
  return okA && okB && std::fabs(x - y) <= std::max(0.5, 0.05 * std::fabs(y));
}

}  // namespace tavro::test
