#include "analysis/model/echo_peaks.h"

#include <algorithm>
#include <cmath>

#include "echo/echo_points.h"

namespace tavro {
namespace {

// The 12-bit converter's samples by counting (a curve is read often, and
// its median once each time); anything else by selection.
double Median(std::span<const int16_t> samples) {
  if (samples.empty()) return 0;
  constexpr int kLevels = 4096;
  const bool twelveBit =
      std::all_of(samples.begin(), samples.end(), [](int16_t v) { return v >= 0 && v < kLevels; });
  if (twelveBit) {
    std::vector<uint32_t> counts(kLevels, 0);
    for (int16_t v : samples) ++counts[static_cast<size_t>(v)];
    // The values at ranks (n-1)/2 and n/2, the same for an odd count.
    const size_t lowRank = (samples.size() - 1) / 2, highRank = samples.size() / 2;
    size_t seen = 0;
    int low = -1;
    for (int v = 0; v < kLevels; ++v) {
      seen += counts[static_cast<size_t>(v)];
      if (low < 0 && seen > lowRank) low = v;
      if (seen > highRank) return (low + v) / 2.0;
    }
  }
  std::vector<int16_t> copy(samples.begin(), samples.end());
  const size_t half = copy.size() / 2;
  std::nth_element(copy.begin(), copy.begin() + static_cast<std::ptrdiff_t>(half), copy.end());
  if (copy.size() % 2) return copy[half];
  const int16_t upper = copy[half];
  const int16_t lower = *std::max_element(copy.begin(), copy.begin() + static_cast<std::ptrdiff_t>(half));
  return (lower + upper) / 2.0;
}

// The peak whose highest sample is at offset `top` of the window, measured
// within [from, to): its position is the centroid of the part standing
// above half its height (noise on either flank weighs nothing there), its
// amplitude the vertex of a parabola fitted to the samples around that
// centroid, so neither rests on one noisy sample.
EchoPeak Measure(std::span<const int16_t> x, double baseline, size_t top, size_t from, size_t to) {
  const double height = x[top] - baseline;
  const double half = baseline + height / 2;
  size_t left = top, right = top;
  while (left > from && x[left - 1] > half) --left;
  while (right + 1 < to && x[right + 1] > half) ++right;
  double weight = 0, moment = 0;
  for (size_t i = left; i <= right; ++i) {
    const double w = x[i] - half;
    weight += w;
    moment += w * static_cast<double>(i);
  }
  EchoPeak peak;
  peak.position = weight > 0 ? moment / weight : static_cast<double>(top);
  peak.amplitude = height;

  // The top half of the upper half: close enough to the vertex for a
  // parabola, wide enough to average the noise.
  const double reach = std::max(1.0, std::floor(static_cast<double>(right - left) / 4.0));
  const double centre = std::round(peak.position);
  const auto lo = static_cast<size_t>(std::max(static_cast<double>(from), centre - reach));
  const auto hi = static_cast<size_t>(std::min(static_cast<double>(to) - 1, centre + reach));
  if (hi >= lo + 2) {
    // Least squares y = a + b t + c t^2 over t = i - centre.
    double s0 = 0, s1 = 0, s2 = 0, s3 = 0, s4 = 0, y0 = 0, y1 = 0, y2 = 0;
    for (size_t i = lo; i <= hi; ++i) {
      const double t = static_cast<double>(i) - centre, t2 = t * t, y = x[i];
      s0 += 1, s1 += t, s2 += t2, s3 += t2 * t, s4 += t2 * t2;
      y0 += y, y1 += y * t, y2 += y * t2;
    }
    // Cramer's rule on the normal equations.
    const double det = s0 * (s2 * s4 - s3 * s3) - s1 * (s1 * s4 - s3 * s2) + s2 * (s1 * s3 - s2 * s2);
    if (std::abs(det) > 1e-12) {
      const double a = (y0 * (s2 * s4 - s3 * s3) - s1 * (y1 * s4 - s3 * y2) + s2 * (y1 * s3 - s2 * y2)) / det;
      const double b = (s0 * (y1 * s4 - s3 * y2) - y0 * (s1 * s4 - s3 * s2) + s2 * (s1 * y2 - y1 * s2)) / det;
      const double c = (s0 * (s2 * y2 - y1 * s3) - s1 * (s1 * y2 - y1 * s2) + y0 * (s1 * s3 - s2 * s2)) / det;
      const double vertex = c < 0 ? -b / (2 * c) : 0;
      // A flat or clipped top is no parabola: its highest sample stands.
      if (c < 0 && std::abs(vertex) <= reach) peak.amplitude = a + b * vertex + c * vertex * vertex - baseline;
    }
  }
  return peak;
}

size_t ArgMax(std::span<const int16_t> x, size_t from, size_t to) {
  return static_cast<size_t>(std::max_element(x.begin() + static_cast<std::ptrdiff_t>(from),
                                              x.begin() + static_cast<std::ptrdiff_t>(to)) -
                             x.begin());
}

// A peak inside a frame: its highest sample and the stretch of it standing
// above half its height, [left, right].
struct FramedPeak {
  size_t top, left, right;
  bool Holds(size_t i) const { return left <= i && i <= right; }
};

// The peaks of [from, to) reaching the threshold whose upper half lies
// inside it, the highest first: a neighbouring echo reaching into the
// frame, its top at the frame's edge or beyond, is not one of them. The
// tops of one peak (noise on its crest) are that peak once.
std::vector<FramedPeak> PeaksInFrame(std::span<const int16_t> x, double baseline, double threshold, size_t from,
                                     size_t to) {
  std::vector<size_t> tops;
  for (size_t i = from; i < to; ++i) {
    const bool top = (i == 0 || x[i] >= x[i - 1]) && (i + 1 == x.size() || x[i] >= x[i + 1]);
    if (top && x[i] - baseline >= threshold) tops.push_back(i);
  }
  std::stable_sort(tops.begin(), tops.end(), [&](size_t a, size_t b) { return x[a] > x[b]; });
  std::vector<FramedPeak> spans, peaks;
  for (size_t top : tops) {
    if (std::any_of(spans.begin(), spans.end(), [top](const FramedPeak& p) { return p.Holds(top); })) continue;
    const double half = baseline + (x[top] - baseline) / 2;
    size_t left = top, right = top;
    while (left > from && x[left - 1] > half) --left;
    while (right + 1 < to && x[right + 1] > half) ++right;
    spans.push_back({top, left, right});
    const bool cutLeft = left == from && from > 0 && x[from - 1] > half;
    const bool cutRight = right + 1 == to && to < x.size() && x[to] > half;
    if (!cutLeft && !cutRight) peaks.push_back(spans.back());
  }
  return peaks;
}

}  // namespace

const std::optional<EchoPeak>& EchoPeaks::Named(EchoKind kind) const {
  switch (kind) {
    case EchoKind::kFirst: return first;
    case EchoKind::kSecond: return second;
    default: return end;
  }
}

double SampleToMm(double position, int reference) { return (position - reference) / kEchoSamplesPerMm; }

std::optional<SampleRange> EchoFrame(const EchoCurveView& curve, int marker) {
  const int64_t s = curve.firstIndex;
  const int64_t e = s + static_cast<int64_t>(curve.samples.size());
  if (!(s < marker && marker < e)) return std::nullopt;
  return SampleRange{std::max(s, int64_t{marker} - kEchoMarkHalfSide),
                     std::min(e, int64_t{marker} + kEchoMarkHalfSide + 1)};
}

EchoPeaks FindEchoPeaks(const EchoCurveView& curve, const PeakOptions& options) {
  EchoPeaks peaks;
  const std::span<const int16_t> x = curve.samples;
  if (x.empty()) return peaks;
  peaks.baseline = Median(x);
  const int reference = curve.markers[kMarkerMax];
  const auto finish = [&](EchoPeak peak, EchoKind kind) {
    peak.kind = kind;
    peak.position += static_cast<double>(curve.firstIndex);
    peak.mm = SampleToMm(peak.position, reference);
    return peak;
  };

  constexpr std::pair<EchoKind, EchoMarkerIndex> kNamed[] = {
      {EchoKind::kFirst, kMarkerFirst}, {EchoKind::kSecond, kMarkerSecond}, {EchoKind::kEnd, kMarkerEnd}};
  std::vector<SampleRange> taken;
  std::vector<FramedPeak> named;  // no peak is two echoes
  for (const auto& [kind, marker] : kNamed) {
    const auto frame = EchoFrame(curve, curve.markers[marker]);
    if (!frame) continue;
    const auto from = static_cast<size_t>(frame->from - curve.firstIndex);
    const auto to = static_cast<size_t>(frame->to - curve.firstIndex);
    // The echo is the peak nearest its marker, not the frame's highest: a
    // strong first echo within the second's frame is still the first.
    const auto at = static_cast<double>(curve.markers[marker] - curve.firstIndex);
    std::optional<FramedPeak> nearest;
    for (const FramedPeak& candidate : PeaksInFrame(x, peaks.baseline, options.threshold, from, to)) {
      const bool claimed = std::any_of(named.begin(), named.end(), [&](const FramedPeak& p) {
        return p.Holds(candidate.top) || candidate.Holds(p.top);
      });
      if (claimed) continue;
      const auto distance = [at](const FramedPeak& p) { return std::abs(static_cast<double>(p.top) - at); };
      if (!nearest || distance(candidate) < distance(*nearest)) nearest = candidate;
    }
    if (!nearest) continue;  // no echo where the marker says
    named.push_back(*nearest);
    const EchoPeak peak = finish(Measure(x, peaks.baseline, nearest->top, from, to), kind);
    (kind == EchoKind::kFirst ? peaks.first : kind == EchoKind::kSecond ? peaks.second : peaks.end) = peak;
    taken.push_back({static_cast<int64_t>(std::floor(peak.position)) - options.minSeparation,
                     static_cast<int64_t>(std::ceil(peak.position)) + options.minSeparation + 1});
  }

  // The others: the highest sample of each run above the threshold, runs
  // closer than the separation joined.
  const double level = peaks.baseline + options.threshold;
  size_t i = 0;
  const size_t n = x.size();
  while (i < n) {
    if (x[i] < level) {
      ++i;
      continue;
    }
    size_t runEnd = i;
    size_t gap = 0;
    for (size_t j = i; j < n && gap <= static_cast<size_t>(options.minSeparation); ++j) {
      if (x[j] >= level) {
        runEnd = j + 1;
        gap = 0;
      } else {
        ++gap;
      }
    }
    const size_t top = ArgMax(x, i, runEnd);
    const double index = static_cast<double>(top) + static_cast<double>(curve.firstIndex);
    const bool named = std::any_of(taken.begin(), taken.end(), [&](const SampleRange& r) { return r.Contains(index); });
    if (!named) {
      // Measured across the whole run and its flanks, up to the neighbours.
      const size_t from = i > static_cast<size_t>(options.minSeparation) ? i - options.minSeparation : 0;
      const size_t to = std::min(n, runEnd + options.minSeparation);
      peaks.others.push_back(finish(Measure(x, peaks.baseline, top, from, to), EchoKind::kOther));
    }
    i = runEnd;
  }
  return peaks;
}

const char* EchoKindName(EchoKind kind) {
  switch (kind) {
    case EchoKind::kFirst: return "first echo";
    case EchoKind::kSecond: return "second echo";
    case EchoKind::kEnd: return "end echo";
    case EchoKind::kOther: break;
  }
  return "peak";
}

}  // namespace tavro
