// The echoes of curves whose echoes are known.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "analysis/model/echo_peaks.h"
#include "echo/echo_points.h"
#include "echo/echo_window.h"
#include "tests/analysis/synthetic_curve.h"

namespace tavro::test {
namespace {

struct Known {
  EchoKind kind;
  double at, height;
};

struct PeakCase {
  std::string name;
  std::vector<Pulse> pulses;
  EchoMarkerSet markers;
  int noise;
  std::vector<Known> named;   // the named echoes expected; the others missing
  std::vector<Known> others;  // by position
};

void ExpectPeak(const EchoPeak& peak, const Known& known, int reference) {
  EXPECT_NEAR(peak.position, known.at, 1.0) << EchoKindName(known.kind);
  EXPECT_NEAR(peak.amplitude, known.height, 0.01 * known.height) << EchoKindName(known.kind);
  EXPECT_DOUBLE_EQ(peak.mm, (peak.position - reference) / 4.0);
}

TEST(EchoPeaks, FindsKnownEchoesWithinOneSampleAndOnePercent) {
  // The simulated transmitter's scene: reference pulse at 1200, a level echo
  // 225 mm on, its double bounce, the probe end at 1000 mm.
  const std::vector<Pulse> scene{{1200, 1650}, {2100.4, 900}, {3000.7, 270}, {5200.2, 400}};
  const EchoMarkerSet markers{1200, 2100, 3001, 5200};
  const std::vector<Known> named{
      {EchoKind::kFirst, 2100.4, 900}, {EchoKind::kSecond, 3000.7, 270}, {EchoKind::kEnd, 5200.2, 400}};
  const std::vector<PeakCase> cases{
      {"clean", scene, markers, 0, named, {{EchoKind::kOther, 1200, 1650}}},
      {"noisy", scene, markers, 5, named, {{EchoKind::kOther, 1200, 1650}}},
      {"noisier, wide pulses",
       {{1200, 1650, 20}, {2100.4, 900, 20}, {3000.7, 600, 20}, {5200.2, 800, 20}},
       markers,
       10,
       {{EchoKind::kFirst, 2100.4, 900}, {EchoKind::kSecond, 3000.7, 600}, {EchoKind::kEnd, 5200.2, 800}},
       {{EchoKind::kOther, 1200, 1650}}},
      // The transmitter found no end echo (its marker is 0).
      {"end echo missing, no marker",
       {{1200, 1650}, {2100.4, 900}, {3000.7, 270}},
       {1200, 2100, 3001, 0},
       5,
       {{EchoKind::kFirst, 2100.4, 900}, {EchoKind::kSecond, 3000.7, 270}},
       {{EchoKind::kOther, 1200, 1650}}},
      // A marker where the curve shows nothing: a broken probe end.
      {"end echo missing at its marker",
       {{1200, 1650}, {2100.4, 900}, {3000.7, 270}},
       markers,
       5,
       {{EchoKind::kFirst, 2100.4, 900}, {EchoKind::kSecond, 3000.7, 270}},
       {{EchoKind::kOther, 1200, 1650}}},
      // Peaks that are no named echo; one below the threshold is none.
      {"other peaks",
       {{1200, 1650}, {2100.4, 900}, {3000.7, 270}, {4000.5, 300}, {4600, 60}, {5200.2, 400}},
       markers,
       5,
       named,
       {{EchoKind::kOther, 1200, 1650}, {EchoKind::kOther, 4000.5, 300}}},
      // A peak beside a named echo but outside its frame is another peak.
      {"a peak beside the first echo",
       {{1200, 1650}, {2100.4, 900}, {2600.2, 500}, {3000.7, 270}, {5200.2, 400}},
       markers,
       5,
       named,
       {{EchoKind::kOther, 1200, 1650}, {EchoKind::kOther, 2600.2, 500}}},
      // A strong first echo inside the second echo's frame (within 100 mm
      // of its marker) is still the first: the second is the peak nearest
      // its own marker, and without one the second echo is missing.
      {"second echo beside a stronger first",
       {{1200, 1650}, {2100.4, 900}, {2350.3, 270}, {5200.2, 400}},
       {1200, 2100, 2350, 5200},
       5,
       {{EchoKind::kFirst, 2100.4, 900}, {EchoKind::kSecond, 2350.3, 270}, {EchoKind::kEnd, 5200.2, 400}},
       {{EchoKind::kOther, 1200, 1650}}},
      {"second echo missing beside a stronger first",
       {{1200, 1650}, {2100.4, 900}, {5200.2, 400}},
       {1200, 2100, 2350, 5200},
       5,
       {{EchoKind::kFirst, 2100.4, 900}, {EchoKind::kEnd, 5200.2, 400}},
       {{EchoKind::kOther, 1200, 1650}}},
      // A marker a little off its echo (the transmitter's own search is
      // coarse): the echo inside the frame is found where it is.
      {"marker off its echo",
       scene,
       {1200, 2080, 3030, 5250},
       5,
       named,
       {{EchoKind::kOther, 1200, 1650}}},
  };
  for (const PeakCase& c : cases) {
    SCOPED_TRACE(c.name);
    const EchoCurve curve = SyntheticCurve(1000, 5000, c.pulses, c.markers, c.noise, 7);
    const EchoPeaks peaks = FindEchoPeaks(curve.View());
    EXPECT_NEAR(peaks.baseline, kBaseline, 1.0);
    for (EchoKind kind : kNamedEchoes) {
      const auto known = std::find_if(c.named.begin(), c.named.end(), [&](const Known& k) { return k.kind == kind; });
      if (known == c.named.end()) {
        EXPECT_FALSE(peaks.Named(kind).has_value()) << EchoKindName(kind);
      } else if (peaks.Named(kind)) {
        ExpectPeak(*peaks.Named(kind), *known, c.markers[kMarkerMax]);
      } else {
        ADD_FAILURE() << EchoKindName(kind) << " not found";
      }
    }
    ASSERT_EQ(peaks.others.size(), c.others.size());
    for (size_t k = 0; k < c.others.size(); ++k) ExpectPeak(peaks.others[k], c.others[k], c.markers[kMarkerMax]);
  }
}

TEST(EchoPeaks, ClippedPeakTakesItsHighestSample) {
  const EchoCurve curve = SyntheticCurve(1000, 3000, {{2100, 3000}}, {1200, 2100, 0, 0}, 0);
  const EchoPeaks peaks = FindEchoPeaks(curve.View());
  ASSERT_TRUE(peaks.first.has_value());
  EXPECT_NEAR(peaks.first->position, 2100, 1.0);
  EXPECT_DOUBLE_EQ(peaks.first->amplitude, 4095 - kBaseline);
}

TEST(EchoPeaks, ThresholdDecidesWhatIsAPeak) {
  const EchoCurve curve = SyntheticCurve(0, 3000, {{1000, 150}, {2000, 80}}, {}, 3);
  EXPECT_EQ(FindEchoPeaks(curve.View(), {.threshold = 100}).others.size(), 1u);
  EXPECT_EQ(FindEchoPeaks(curve.View(), {.threshold = 50}).others.size(), 2u);
  EXPECT_EQ(FindEchoPeaks(curve.View(), {.threshold = 200}).others.size(), 0u);
}

// The baseline is the window's median, whatever the samples hold (a broken
// sample may be negative or above the converter's range).
TEST(EchoPeaks, BaselineIsTheMedian) {
  const struct {
    std::vector<int16_t> samples;
    double median;
  } cases[] = {
      {{7}, 7},
      {{5, 1, 9}, 5},
      {{5, 1, 9, 2}, 3.5},
      {{4095, 0, 4095, 0}, 2047.5},
      {{-3, 2048, 2050, 2049}, 2048.5},
      {{30000, -30000, 100}, 100},
      {{4096, 4096, 10, 12}, 2054},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(FindEchoPeaks(EchoCurveView{0, c.samples, {}}).baseline, c.median) << c.samples.size();
  }
}

TEST(EchoPeaks, EmptyWindowHasNoPeaks) {
  const EchoPeaks peaks = FindEchoPeaks(EchoCurveView{1000, {}, {1200, 2100, 3000, 5200}});
  EXPECT_FALSE(peaks.first || peaks.second || peaks.end);
  EXPECT_TRUE(peaks.others.empty());
}

// An echo is searched where the chart frames it, and only when the chart
// draws its rectangle: the marker strictly inside the window.
TEST(EchoPeaks, FramesAreTheChartsRectangles) {
  std::array<int16_t, kEchoCurveLength> whole{};
  const int64_t s = 2000, e = 6000;
  const EchoCurveView view{s, std::span<const int16_t>(whole).subspan(s, e - s), {}};
  for (int marker : {0, 1999, 2000, 2001, 2399, 2400, 4000, 5599, 5999, 6000, 6001, 29999}) {
    SCOPED_TRACE(marker);
    const auto frame = EchoFrame(view, marker);
    const auto rectangle = MarkerRectangle(whole, marker, s, e);
    ASSERT_EQ(frame.has_value(), rectangle.has_value());
    if (!frame) continue;
    // The rectangle spans the marker's 400 samples either way, clipped to
    // the window here.
    EXPECT_EQ(frame->from, std::max<int64_t>(s, static_cast<int64_t>(rectangle->left()) + s));
    EXPECT_EQ(frame->to, std::min<int64_t>(e, static_cast<int64_t>(rectangle->right()) + s + 1));
  }
}

}  // namespace
}  // namespace tavro::test
