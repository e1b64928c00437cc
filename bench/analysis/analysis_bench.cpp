// The echo check beside the line: a curve of 30000 samples (the simulated
// transmitter's), its peaks found and its band checked against a golden
// curve of five good curves (its own echoes found once, as when it is
// loaded), timed against one chunk request of 400 samples
// on the transmitter's line. The model is the request's and the reply's
// bytes at the line's fastest listed rate (10 bits a character, no waits);
// the goal is under 1 % of it, so the check could run after every chunk
// and not be seen. The same figure at 9600 baud is printed for scale.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "analysis/model/echo_check.h"
#include "analysis/model/echo_peaks.h"
#include "analysis/model/golden_curve.h"
#include "bench/support/figures.h"
#include "echo/echo_frames.h"
#include "echo/echo_window.h"
#include "link/enum_lists.h"
#include "sim/echo_curve.h"

namespace {

using tavro::bench::MedianMs;

constexpr double kGoal = 0.01;
constexpr int kRuns = 51;

tavro::EchoCurve SimulatorCurve(uint32_t seed) {
  tavro::sim::EchoScene scene;
  scene.levelMm = 1500;
  scene.probeLengthMm = 6000;
  scene.noiseSeed = seed;
  const std::vector<int16_t> samples = tavro::sim::SynthesizeEcho(scene);
  const tavro::sim::EchoMarkers m = tavro::sim::MarkersFor(scene);
  tavro::EchoCurve curve;
  curve.firstIndex = 0;
  curve.samples = samples;
  curve.markers = {m.max, m.first, m.second, m.end};
  return curve;
}

double ChunkLineMs(double baud) {
  const double bytes = 8.0 + static_cast<double>(tavro::EchoReplyLength(tavro::kEchoChunkSamples));
  return bytes * 10.0 / baud * 1000.0;
}

}  // namespace

int main() {
  std::vector<tavro::EchoCurve> good;
  for (uint32_t seed = 1; seed <= 5; ++seed) good.push_back(SimulatorCurve(seed));
  const tavro::GoldenBuild build = tavro::BuildGoldenCurve("BENCH", good, 30);
  if (!build.golden) {
    std::fprintf(stderr, "golden curve: %s\n", build.error.toLocal8Bit().constData());
    return 1;
  }
  const tavro::EchoCurve fresh = SimulatorCurve(99);
  if (fresh.samples.size() != static_cast<size_t>(tavro::kEchoCurveLength)) return 1;

  size_t found = 0;
  bool pass = false;
  const double peaksMs = MedianMs(kRuns, [&] { found += tavro::FindEchoPeaks(fresh.View()).others.size(); });
  // The golden curve's own echoes are found once, when it is loaded.
  const tavro::EchoPeaks goldenPeaks = tavro::GoldenPeaks(*build.golden);
  const double checkMs =
      MedianMs(kRuns, [&] { pass = tavro::CheckEcho(fresh.View(), *build.golden, goldenPeaks).pass; });
  if (!pass || found == 0) {
    std::fprintf(stderr, "the good curve did not pass its check, or had no peaks\n");
    return 1;
  }

  const double fastest = *std::max_element(tavro::enums::kModbusBaudRates.begin(), tavro::enums::kModbusBaudRates.end());
  const double lineMs = ChunkLineMs(fastest);
  const double ratio = checkMs / lineMs;
  std::printf("peaks of %d samples:         %.3f ms (median of %d)\n", tavro::kEchoCurveLength, peaksMs, kRuns);
  std::printf("peaks + band check:            %.3f ms (median of %d)\n", checkMs, kRuns);
  std::printf("one chunk request at %.0f baud: %.1f ms (model); at 9600 baud: %.1f ms\n", fastest, lineMs,
              ChunkLineMs(9600));
  std::printf("check / chunk at %.0f baud: %.4f (goal < %.2f); at 9600 baud: %.4f\n", fastest, ratio, kGoal,
              checkMs / ChunkLineMs(9600));
  if (ratio >= kGoal) {
    std::printf("MISSED: the check takes %.2f %% of a chunk's line time\n", ratio * 100);
    return 1;
  }
  std::printf("goal met\n");
  return 0;
}
