// The connection against a transmitter that misbehaves (sim fault
// injection) and an operator who tries what a new user would: connects that
// fail after the link was closed, addresses outside 1-247, replies late or
// of the wrong size, typing while the last pass runs.
#include <cstring>

#include "connection/display_formats.h"
#include "connection/link_objects.h"
#include "connection/link_state.h"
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
  EXPECT_EQ(consecutiveFailures, 0u);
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
  EXPECT_EQ(consecutiveFailures, 3u);
  EXPECT_EQ(Heard(), before + 8);
  EXPECT_EQ(Panel(), kClosedAfterGiveUp);
  EXPECT_TRUE(Same(liveReadings(), transmitter().Registers(), reg::kConfigFirst, reg::kConfigCount));
}

}  // namespace
}  // namespace tavro::test
