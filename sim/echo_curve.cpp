/*
 * Simulates a transmitter's echo curve and frames it for the echo-data protocol. MarkersFor places
 * the reference pulse, which temperature shifts, and the level, double-bounce and probe-end echoes
 * as sample indexes. PeaksFor derives each echo's height from those markers, the scene's strength
 * and its flaws. SynthesizeEcho adds Gaussian pulses at the markers to the baseline, then adds
 * seeded noise. The request and reply builders end each frame with a word that makes all its
 * little-endian words sum to zero modulo 65536, and ParseEchoRequest checks that sum.
 */
#include "sim/echo_curve.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace tavro::sim {
namespace {

constexpr float kReferenceHeight = 1650.0f;
constexpr float kLevelHeight = 900.0f;
constexpr float kEndHeight = 520.0f;
// AddPulse draws each pulse over ±6 sigma, that is ±66 samples around its centre, and leaves the
// rest of the curve untouched.
constexpr double kPulseSigma = 11.0;  // samples

int ReferencePosition(const EchoScene& scene) {
  // Rounds 0.8 samples per degree away from 25 ℃: at 45 ℃ lround(16.0) puts the pulse at 1216, at
  // 0 ℃ lround(-20.0) puts it at 1180.
  return kReferenceSample + static_cast<int>(std::lround((scene.temperatureC - 25.0) * 0.8));
}

uint16_t MarkerAt(double sample) {
  // Positions off the curve become 0, the value PeaksFor and SynthesizeEcho read as "no echo"; an
  // echo rounded onto sample 0 is also taken as absent.
  return sample >= 0 && sample < kEchoSampleCount ? static_cast<uint16_t>(std::lround(sample)) : 0;
}

void PutLe16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value & 0xFF));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void AddPulse(std::vector<double>& signal, double centre, double height) {
  // Pulses centred at or past either end, or of zero height, are dropped; the window is clipped so
  // every index written stays within the signal.
  if (centre <= 0 || centre >= kEchoSampleCount || height == 0) return;
  const int from = std::max(0, static_cast<int>(centre - 6 * kPulseSigma));
  const int to = std::min(kEchoSampleCount - 1, static_cast<int>(centre + 6 * kPulseSigma));
  for (int i = from; i <= to; ++i) {
    const double x = (i - centre) / kPulseSigma;
    signal[i] += height * std::exp(-0.5 * x * x);
  }
}

}  // namespace

EchoMarkers MarkersFor(const EchoScene& scene) {
  const int reference = ReferencePosition(scene);
  EchoMarkers markers;
  // With the default scene at 25 ℃ this is 0 and the reference pulse sits at 1200.
  markers.shift = static_cast<int16_t>(reference - kReferenceSample);
  markers.max = MarkerAt(reference);
  // Default scene: 1200 + 1000 × 4 = 5200 for the level echo, 9200 for the second and 1200 + 6000
  // × 4 = 25200 for the end; a level near 3600 mm or more pushes the second echo past 30000, so it
  // reads 0.
  markers.first = MarkerAt(reference + scene.levelMm * kEchoSamplesPerMm);
  markers.second = MarkerAt(reference + 2 * scene.levelMm * kEchoSamplesPerMm);
  markers.end = MarkerAt(reference + (scene.probeLengthMm + scene.flaws.endShiftMm) * kEchoSamplesPerMm);
  return markers;
}

EchoPeaks PeaksFor(const EchoScene& scene) {
  const EchoMarkers markers = MarkersFor(scene);
  // Strength is clamped to 0–1 and levelScale floored at 0; levelScale alters the level echo
  // alone, not its double-bounce.
  const float strength = static_cast<float>(std::clamp(scene.levelStrength, 0.0, 1.0));
  const auto level = static_cast<float>(std::max(0.0, scene.flaws.levelScale));
  EchoPeaks peaks;
  peaks.amplitude[0] = kReferenceHeight;
  peaks.amplitude[1] = markers.first ? kLevelHeight * strength * level : 0.0f;
  peaks.amplitude[2] = markers.second ? kLevelHeight * strength * 0.3f : 0.0f;
  // The end echo grows as the level echo weakens: strength 1 gives 520 × 0.3 = 156, strength 0
  // gives 520 × 1.1 = 572.
  peaks.amplitude[3] = markers.end ? kEndHeight * (1.1f - 0.8f * strength) : 0.0f;
  const uint16_t at[4] = {markers.max, markers.first, markers.second, markers.end};
  for (int i = 0; i < 4; ++i) peaks.position[i] = at[i];
  return peaks;
}

std::vector<int16_t> SynthesizeEcho(const EchoScene& scene) {
  std::vector<double> signal(kEchoSampleCount, kEchoBaseline);
  const EchoMarkers markers = MarkersFor(scene);
  const EchoPeaks peaks = PeaksFor(scene);
  const uint16_t at[4] = {markers.max, markers.first, markers.second, markers.end};
  for (int i = 0; i < 4; ++i) {
    if (at[i] != 0) AddPulse(signal, at[i], peaks.amplitude[i]);
  }
  if (scene.flaws.extraAtMm > 0) {
    // The extra echo is measured from the temperature-shifted reference marker, so extraAtMm 500
    // at 25 ℃ lands at 1200 + 2000 = 3200.
    AddPulse(signal, markers.max + scene.flaws.extraAtMm * kEchoSamplesPerMm, scene.flaws.extraHeight);
  }
  // A fixed seed makes the ±5-count noise, and so the whole curve, repeat exactly for the same
  // scene.
  std::mt19937 rng(scene.noiseSeed);
  std::uniform_int_distribution<int> noise(-5, 5);
  std::vector<int16_t> samples(kEchoSampleCount);
  for (int i = 0; i < kEchoSampleCount; ++i) {
    const long value = std::lround(signal[i]) + noise(rng);
    // Clamps to the 12-bit range 0–4095 that the samples are declared to have.
    samples[i] = static_cast<int16_t>(std::clamp(value, 0L, 4095L));
  }
  return samples;
}

uint16_t WordSum(std::span<const uint8_t> bytes) {
  uint32_t sum = 0;
  for (size_t i = 0; i < bytes.size(); i += 2) {
    // Sums in 32 bits and keeps the low 16, so the total is taken modulo 65536.
    sum += bytes[i] | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0);
  }
  return static_cast<uint16_t>(sum);
}

std::optional<EchoRequest> ParseEchoRequest(std::span<const uint8_t> frame) {
  // Index and count are big-endian even though the checksum treats the frame as little-endian
  // words.
  if (frame.size() != 8 || frame[1] != 0xFF || WordSum(frame) != 0) return std::nullopt;
  return EchoRequest{frame[0], static_cast<uint16_t>(frame[2] << 8 | frame[3]),
                     static_cast<uint16_t>(frame[4] << 8 | frame[5])};
}

std::vector<uint8_t> BuildEchoRequest(uint8_t address, uint16_t firstIndex, uint16_t count) {
  std::vector<uint8_t> frame{address, 0xFF,
                             static_cast<uint8_t>(firstIndex >> 8), static_cast<uint8_t>(firstIndex),
                             static_cast<uint8_t>(count >> 8), static_cast<uint8_t>(count)};
  // 0x10000 minus the sum is the word that brings the total to 0; a sum of 0 gives 0x10000, which
  // truncates to 0.
  PutLe16(frame, static_cast<uint16_t>(0x10000 - WordSum(frame)));
  return frame;
}

std::vector<uint8_t> BuildEchoReply(const EchoRequest& request, std::span<const int16_t> samples,
                                    const EchoMarkers& markers) {
  std::vector<uint8_t> reply{request.address, 0xFF,
                             static_cast<uint8_t>(request.firstIndex >> 8),
                             static_cast<uint8_t>(request.firstIndex),
                             static_cast<uint8_t>(request.count >> 8),
                             static_cast<uint8_t>(request.count)};
  // Six header bytes, ten marker bytes, 2n sample bytes and a two-byte checksum.
  reply.reserve(18 + 2u * request.count);
  PutLe16(reply, static_cast<uint16_t>(markers.shift));
  PutLe16(reply, markers.max);
  PutLe16(reply, markers.first);
  PutLe16(reply, markers.second);
  PutLe16(reply, markers.end);
  for (uint32_t i = 0; i < request.count; ++i) {
    const size_t index = size_t{request.firstIndex} + i;
    // The index is widened to size_t so firstIndex plus i cannot wrap at 65535.
    PutLe16(reply, index < samples.size() ? static_cast<uint16_t>(samples[index]) : 0);
  }
  // The bytes before this word are always an even count, so the checksum fills one whole word.
  PutLe16(reply, static_cast<uint16_t>(0x10000 - WordSum(reply)));
  return reply;
}

}  // namespace tavro::sim
