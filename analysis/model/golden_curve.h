#pragma once
// A model's golden curve: the per-sample median of the curves of good
// units, with a band from their lowest to their highest sample widened by a
// margin, the median markers, and the limits its echo check judges by. Kept
// as a versioned JSON file beside the recipes (RECIPES/<model>.golden, not
// *.json, which are the recipes):
//   {"format": "tavro-echo-golden", "version": 1, "model": "TDR6-CA",
//    "built": "2026-03-01T10:00:00Z", "curves": 5, "first": 1000,
//    "margin": 30, "markers": [1200, 2100, 3000, 5200],
//    "limits": {"insideBandMin": 99.5, "positionMm": 2, "amplitudePercent": 15,
//               "peakThreshold": 100},
//    "median": [...], "lower": [...], "upper": [...]}
// A file that does not parse, of a newer version, or with a bad entry is
// refused naming the first bad entry.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

#include "analysis/model/echo_peaks.h"

namespace tavro {

inline constexpr int kGoldenVersion = 1;
inline constexpr int kGoldenMinimumCurves = 3;
inline constexpr char kGoldenSuffix[] = ".golden";

struct EchoCheckLimits {
  double insideBandMin = 99.5;     // % of the samples outside the echoes' frames
  double positionMm = 2.0;         // each echo's position, either way
  double amplitudePercent = 15.0;  // each echo's amplitude, either way
  double peakThreshold = 100.0;    // counts above the baseline
  bool operator==(const EchoCheckLimits&) const = default;
};

struct GoldenCurve {
  QString model;
  QDateTime built;
  int curves = 0;  // how many good curves it was made of
  int64_t firstIndex = 0;
  double margin = 0;
  EchoMarkerSet markers{};
  EchoCheckLimits limits;
  std::vector<double> median, lower, upper;
  bool operator==(const GoldenCurve&) const = default;
};

// One good unit's curve: its window and the markers it came with.
struct EchoCurve {
  int64_t firstIndex = 0;
  std::vector<int16_t> samples;
  EchoMarkerSet markers{};
  EchoCurveView View() const { return {firstIndex, samples, markers}; }
};

struct GoldenBuild {
  std::optional<GoldenCurve> golden;
  QString error;
};

// All curves must cover the same window; at least kGoldenMinimumCurves.
GoldenBuild BuildGoldenCurve(const QString& model, const std::vector<EchoCurve>& curves, double margin,
                             const EchoCheckLimits& limits = {});

// The median as a curve of whole counts, with the median markers: what
// the echoes of the golden curve are found on.
EchoCurve GoldenMedianCurve(const GoldenCurve& golden);

QByteArray GoldenToJson(const GoldenCurve& golden);
GoldenBuild GoldenFromJson(const QByteArray& json);
GoldenBuild LoadGoldenFile(const QString& path);
// Written whole or not at all; the reason when it could not be written.
std::optional<QString> SaveGoldenFile(const QString& path, const GoldenCurve& golden);

// <model>.golden in the recipes folder; nothing for a model that is no file
// name (empty, a path, or with characters a file name cannot take).
std::optional<QString> GoldenFilePath(const QString& recipesFolder, const QString& model);

}  // namespace tavro
