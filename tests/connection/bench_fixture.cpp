/*
 * Reads what the strip and the page show into a PanelState that tests compare with ==, prints it
 * for failure messages, and gives each test a fresh simulated bench on top of the window fixture.
 * Progress is counted in the frames the simulated transmitter has received, and Shown turns a
 * count of passes into a condition for the test script. ConnectAndStopAfterOnePass chains these:
 * it arms the script, connects, and checks that the link ended in editing with no message.
 */
#include "tests/connection/bench_fixture.h"

#include <ostream>

#include "connection/control/strip_buttons.h"

namespace tavro::test {

PanelState Panel() {
  const auto& strip = mainWindow().strip_buttons;
  // Both flags start true and are ANDed over every field and choice, so when the controls disagree
  // both end false, which the printer below shows as "mixed".
  bool locked = true, free = true;
  for (int k = 0; k <= 52; ++k) {
    const bool readOnly = Field(k).edit->isReadOnly();
    locked = locked && readOnly;
    free = free && !readOnly;
  }
  // Only choices 0-13 count toward the lock; choice 14 is left out of both flags.
  for (int k = 0; k <= 13; ++k) {
    const bool enabled = Choice(k).combo->isEnabled();
    locked = locked && !enabled;
    free = free && enabled;
  }
  return {strip[kModbusButton]->text(), strip[kModbusButton]->isEnabled(),
          strip[kHartButton]->text(),   strip[kHartButton]->isEnabled(),
          strip[kSyncButton]->text(),   locked,
          free};
}

std::ostream& operator<<(std::ostream& out, const PanelState& s) {
  return out << "{Modbus \"" << s.modbus.toStdString() << "\"" << (s.modbusEnabled ? "" : " disabled")
             << ", Hart \"" << s.hart.toStdString() << "\"" << (s.hartEnabled ? "" : " disabled")
             << ", Sync \"" << s.sync.toStdString() << "\", page "
             << (s.pageLocked ? "locked" : s.pageFree ? "editable" : "mixed") << "}";
}

void ConnectionBenchTest::SetUp() {
  ConnectionWindowTest::SetUp();
  bench = std::make_unique<sim::SimulatedBench>();
}

void ConnectionBenchTest::TearDown() {
  // The window fixture is torn down first, while the bench it was talking to still exists.
  ConnectionWindowTest::TearDown();
  bench.reset();
}

uint64_t ConnectionBenchTest::Heard() const { return bench->Stats(sim::Device::kTransmitter).frames; }

std::function<bool()> ConnectionBenchTest::Shown(uint64_t before, int passes) const {
  // With before = 1 (the probe) and passes = 1, this becomes true at 1 + 4 + 1 = 6 frames, the
  // first request of the second pass.
  return [this, before, passes] { return Heard() >= before + 4u * passes + 1u; };
}

void ConnectionBenchTest::ConnectAndStopAfterOnePass() {
  // Once the first pass has filled the page: the pass under way then ends
  // the loop and leaves the parameters alone.
  static const uint64_t kAfterProbe = 1;
  script.When("first pass shown: Stop Sync", Shown(kAfterProbe, 1), [] { Click(kSyncButton); });
  script.Start();
  // The script's action has to fire while this click is still running the loop, so the checks
  // below see the state after the loop ended.
  Click(kModbusButton);
  ASSERT_FALSE(script.TimedOut());
  ASSERT_EQ(Panel(), kModbusEditing);
  ASSERT_TRUE(messages->messages.empty());
}

}  // namespace tavro::test
