#pragma once
// The echoes of a curve: the first, second and end echo where the
// transmitter's markers put them (searched inside the frame the echo chart
// draws around each marker), and any other peak standing above a
// threshold. Positions in sample indexes and in millimetres from the
// reference pulse; amplitudes in counts above the curve's baseline.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tavro {

// The transmitter samples 4 times per millimetre after its reference pulse
// (the max marker).
inline constexpr double kEchoSamplesPerMm = 4.0;

// The transmitter's markers, in its order: max (the reference pulse),
// first, second, end. A sample index; 0 when the transmitter found none.
enum EchoMarkerIndex { kMarkerMax = 0, kMarkerFirst = 1, kMarkerSecond = 2, kMarkerEnd = 3 };
using EchoMarkerSet = std::array<int, 4>;

// A window of a curve: samples[k] is sample index firstIndex + k.
struct EchoCurveView {
  int64_t firstIndex = 0;
  std::span<const int16_t> samples;
  EchoMarkerSet markers{};
};

enum class EchoKind { kFirst, kSecond, kEnd, kOther };
inline constexpr EchoKind kNamedEchoes[] = {EchoKind::kFirst, EchoKind::kSecond, EchoKind::kEnd};

struct EchoPeak {
  EchoKind kind = EchoKind::kOther;
  double position = 0;   // sample index, to a fraction of a sample
  double mm = 0;         // from the reference pulse
  double amplitude = 0;  // counts above the baseline
};

struct PeakOptions {
  // Counts above the baseline a peak must reach to be found; a named echo
  // that does not reach it inside its frame is missing.
  double threshold = 100;
  // Two of the other peaks closer than this are one (the higher).
  int minSeparation = 60;
};

struct EchoPeaks {
  double baseline = 0;  // the window's median
  std::optional<EchoPeak> first, second, end;
  std::vector<EchoPeak> others;  // by position

  const std::optional<EchoPeak>& Named(EchoKind kind) const;
};

// Millimetres from the reference pulse at sample `reference`.
double SampleToMm(double position, int reference);

// The frame of the chart around a marker, [from, to) in sample indexes, or
// nothing when the chart draws none: the marker must lie strictly inside
// the window, as for the chart's rectangles.
struct SampleRange {
  int64_t from = 0, to = 0;
  bool Contains(double index) const { return index >= static_cast<double>(from) && index < static_cast<double>(to); }
};
std::optional<SampleRange> EchoFrame(const EchoCurveView& curve, int marker);

EchoPeaks FindEchoPeaks(const EchoCurveView& curve, const PeakOptions& options = {});

const char* EchoKindName(EchoKind kind);  // "first echo", "second echo", "end echo", "peak"

}  // namespace tavro
