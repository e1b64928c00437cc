// The bench multimeter's SCPI line.
#include <gtest/gtest.h>

#include <cctype>

#include "raw_line.h"
#include "sim/simulated_bench.h"
#include "tests/support/timing_verdict.h"

namespace tavro::sim {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test::RawLine;

// Sign, digit, point, eight digits, E, exponent sign, two digits, CR LF.
bool IsStandardReading(const std::string& text) {
  // 's' matches a sign, 'd' a digit, and any other character only itself; the shape is 17
  // characters with its CR LF.
  const std::string shape = "sd.ddddddddEsdd\r\n";
  if (text.size() != shape.size()) return false;
  for (size_t i = 0; i < shape.size(); ++i) {
    const char c = text[i];
    // The cast to unsigned char keeps isdigit defined for bytes above 127.
    const bool ok = shape[i] == 'd'   ? std::isdigit(static_cast<unsigned char>(c)) != 0
                    : shape[i] == 's' ? (c == '+' || c == '-')
                                      : c == shape[i];
    if (!ok) return false;
  }
  return true;
}

class SimMeter : public ::testing::Test {
 protected:
  SimulatedBench sim{test::Unregistered()};
  // Opened with the line's default framing, unlike the HART and drive lines.
  RawLine line{sim.DevicePath(Device::kMeter)};

  void SetUpCurrent() {
    for (const char* command : {":syst:rem\n", "*CLS\n", ":sense:func \"current:dc\"\n",
                                ":sense:curr:dc:range:auto on\n", ":sense:curr:dc:nplc 10\n",
                                ":sense:zero:auto on\n"}) {
      line.Write(std::string(command));
    }
    // A reply to any set-up command would show up here as stray bytes.
    EXPECT_TRUE(line.ReadUntilQuiet(50ms).empty()) << "set-up commands get no reply";
  }

  std::string Read() {
    line.Write(std::string(":READ?\n"));
    // 17 bytes are one 15-character reading plus CR LF.
    const auto bytes = line.Read(17, 600ms);
    return std::string(bytes.begin(), bytes.end());
  }
};

TEST_F(SimMeter, ReadsTheLoopCurrentInTheFifteenCharacterFormatAfterTwoTenths) {
  // 2675 plus the 225 mm offset is 2900 mm; on a 200 to 6000 mm range that is near mid-scale,
  // about 12 mA.
  sim.bench().PlaceStageAt(2675.0);  // 2900 mm: about 12 mA on 200-6000
  SetUpCurrent();
  std::vector<double> latencies;
  for (int i = 0; i < 3; ++i) {
    // From before the query goes out: the meter's delay runs from its
    // arrival.
    const auto start = Clock::now();
    line.Write(std::string(":READ?\n"));
    // The first byte is read alone so the latency ends when the reply starts; the other 16 must
    // then follow within 100 ms.
    const auto first = line.Read(1, 600ms);
    latencies.push_back(tavro::test::MsSince(start));
    const auto rest = line.Read(16, 100ms);
    std::string reply(first.begin(), first.end());
    reply.append(rest.begin(), rest.end());

    ASSERT_TRUE(IsStandardReading(reply)) << reply;
    // Characters 11 to 14 are the exponent: 12 mA is 1.2E-02 A.
    EXPECT_EQ(reply.substr(11, 4), "E-02");
    const double ma = std::stod(reply.substr(0, 15)) * 1000.0;
    EXPECT_NEAR(ma, sim.transmitter().LoopCurrentMa(0), 0.001);
    EXPECT_NEAR(ma, 12.0, 0.6);
  }
  // The meter answers 200 ms after the query, never earlier.
  EXPECT_TRUE(tavro::test::WithinTiming(latencies, {200.0, 230.0, 450.0}));
}

TEST_F(SimMeter, ReadsZeroUntilSetToCurrentAndFollowsTheWiring) {
  // Before SetUpCurrent selects DC current, every reading is zero.
  EXPECT_EQ(Read(), "+0.00000000E+00\r\n") << "after power-up it measures volts";
  SetUpCurrent();
  sim.bench().SetWiredOutput(2);
  // Output 2 is index 1 in currentMode and LoopCurrentMa.
  sim.transmitter().Edit([](RegisterImage& r) { r.currentMode[1] = 1; });  // "20~4mA"
  const double out2 = std::stod(Read().substr(0, 15)) * 1000.0;
  EXPECT_NEAR(out2, sim.transmitter().LoopCurrentMa(1), 0.001);
  EXPECT_LT(out2, 5.0) << "a near target reads low on a reversed output";
  sim.bench().SetMeterLeadsReversed(true);
  EXPECT_EQ(Read()[0], '-') << "swapped leads read the current negative";
  sim.bench().SetWiredOutput(0);
  // With no output wired, the meter reads zero again.
  EXPECT_EQ(Read(), "+0.00000000E+00\r\n");
}

TEST(SimMeterFormat, SignDigitEightDecimalsAndExponent) {
  // Takes milliamperes and formats amperes: 4.00012345 mA becomes +4.00012345E-03.
  EXPECT_EQ(Multimeter::FormatAmperes(4.00012345), "+4.00012345E-03");
  EXPECT_EQ(Multimeter::FormatAmperes(20.0), "+2.00000000E-02");
  EXPECT_EQ(Multimeter::FormatAmperes(-4.0), "-4.00000000E-03");
  EXPECT_EQ(Multimeter::FormatAmperes(0.5), "+5.00000000E-04");
}

}  // namespace
}  // namespace tavro::sim
