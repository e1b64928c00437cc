/*
 * Builds a model's golden curve from the curves of good units and keeps it as JSON.
 * BuildGoldenCurve works sample by sample: it takes the median of the units and their lowest and
 * highest values, widened by the margin, plus the rounded median of each marker. GoldenToJson
 * writes the keys that GoldenFromJson reads back strictly, refusing at the first bad value.
 * LoadGoldenFile and SaveGoldenFile move the JSON to and from a file, and GoldenFilePath names
 * that file after the model. GoldenMedianCurve turns the median back into samples for peak
 * finding.
 */
#include "analysis/model/golden_curve.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSaveFile>
#include <algorithm>
#include <cmath>

#include "echo/echo_window.h"

namespace tavro {
namespace {

// Written as "format" and required on reading, so any other JSON file is refused at once.
constexpr char kFormat[] = "tavro-echo-golden";

GoldenBuild Refused(const QString& error) { return {std::nullopt, error}; }

// Reorders `values` in place. nth_element puts the upper middle value at `half`, and for an even
// count the largest value before it is the lower middle. For {3, 1, 2, 5}: half is 2, upper is 3,
// lower is 2, and the median is 2.5.
double MedianOf(std::vector<double>& values) {
  const size_t half = values.size() / 2;
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(half), values.end());
  if (values.size() % 2) return values[half];
  const double upper = values[half];
  const double lower = *std::max_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(half));
  return (lower + upper) / 2;
}

QJsonArray ToArray(const std::vector<double>& values) {
  QJsonArray array;
  for (double v : values) array.append(v);
  return array;
}

// The array under `key`, every entry a finite number; the first bad entry
// named otherwise.
std::optional<QString> FromArray(const QJsonObject& top, const char* key, std::vector<double>& out) {
  // Replaces the contents of `out`; after a refusal `out` holds the entries read before the bad
  // one.
  const QJsonValue value = top.value(QLatin1String(key));
  if (!value.isArray()) return QStringLiteral("\"%1\" is missing or not a list").arg(QLatin1String(key));
  const QJsonArray array = value.toArray();
  out.clear();
  out.reserve(static_cast<size_t>(array.size()));
  for (qsizetype i = 0; i < array.size(); ++i) {
    // Any JSON number passes isDouble, so non-finite values are refused separately.
    if (!array[i].isDouble() || !std::isfinite(array[i].toDouble())) {
      return QStringLiteral("%1[%2] is not a number").arg(QLatin1String(key)).arg(i);
    }
    out.push_back(array[i].toDouble());
  }
  return std::nullopt;
}

// Accepts a finite number above 0, or 0 and above when `zeroAllowed`. `out` is left untouched on a
// refusal.
std::optional<QString> PositiveNumber(const QJsonObject& object, const char* key, double& out, bool zeroAllowed) {
  const QJsonValue value = object.value(QLatin1String(key));
  const bool good = value.isDouble() && std::isfinite(value.toDouble()) &&
                    (zeroAllowed ? value.toDouble() >= 0 : value.toDouble() > 0);
  if (!good) {
    return QStringLiteral("\"%1\" is missing or not a %2")
        .arg(QLatin1String(key), zeroAllowed ? QStringLiteral("number of 0 or more") : QStringLiteral("positive number"));
  }
  out = value.toDouble();
  return std::nullopt;
}

}  // namespace

GoldenBuild BuildGoldenCurve(const QString& model, const std::vector<EchoCurve>& curves, double margin,
                             const EchoCheckLimits& limits) {
  if (model.isEmpty()) return Refused(QStringLiteral("the golden curve needs a model name"));
  if (curves.size() < static_cast<size_t>(kGoldenMinimumCurves)) {
    return Refused(QStringLiteral("a golden curve needs the curves of at least %1 good units, not %2")
                       .arg(kGoldenMinimumCurves)
                       .arg(curves.size()));
  }
  // Written as !(margin >= 0) so that a NaN margin, which fails every comparison, is refused too;
  // isfinite refuses infinity.
  if (!(margin >= 0) || !std::isfinite(margin)) return Refused(QStringLiteral("the margin must be 0 or more"));
  const EchoCurve& one = curves.front();
  if (one.samples.empty()) return Refused(QStringLiteral("curve 1 holds no samples"));
  for (size_t c = 1; c < curves.size(); ++c) {
    // Every curve must share the first curve's window, so entry i of each curve is the same sample
    // index.
    if (curves[c].firstIndex != one.firstIndex || curves[c].samples.size() != one.samples.size()) {
      return Refused(QStringLiteral("curve %1 covers samples %2-%3, curve 1 %4-%5: all must cover the same")
                         .arg(c + 1)
                         .arg(curves[c].firstIndex)
                         .arg(curves[c].firstIndex + static_cast<int64_t>(curves[c].samples.size()) - 1)
                         .arg(one.firstIndex)
                         .arg(one.firstIndex + static_cast<int64_t>(one.samples.size()) - 1));
    }
  }
  GoldenCurve golden;
  golden.model = model;
  // The build time is taken in UTC and written with milliseconds by GoldenToJson.
  golden.built = QDateTime::currentDateTimeUtc();
  golden.curves = static_cast<int>(curves.size());
  golden.firstIndex = one.firstIndex;
  golden.margin = margin;
  golden.limits = limits;
  const size_t n = one.samples.size();
  golden.median.resize(n);
  golden.lower.resize(n);
  golden.upper.resize(n);
  // Holds one value per curve and is refilled for each sample and then for each marker, so
  // MedianOf's reordering does no harm.
  std::vector<double> column(curves.size());
  for (size_t i = 0; i < n; ++i) {
    for (size_t c = 0; c < curves.size(); ++c) column[c] = curves[c].samples[i];
    // The envelope: units at 2040, 2050 and 2061 with a margin of 30 give lower 2010, upper 2091
    // and median 2050.
    const auto [low, high] = std::minmax_element(column.begin(), column.end());
    golden.lower[i] = *low - margin;
    golden.upper[i] = *high + margin;
    golden.median[i] = MedianOf(column);
  }
  for (size_t m = 0; m < golden.markers.size(); ++m) {
    for (size_t c = 0; c < curves.size(); ++c) column[c] = curves[c].markers[m];
    // Marker medians are rounded half away from zero, so 1200 and 1203 give 1201.5, stored as
    // 1202. A marker of 0 counts like any other index.
    golden.markers[m] = static_cast<int>(std::lround(MedianOf(column)));
  }
  return {golden, {}};
}

EchoCurve GoldenMedianCurve(const GoldenCurve& golden) {
  EchoCurve curve;
  curve.firstIndex = golden.firstIndex;
  curve.markers = golden.markers;
  curve.samples.reserve(golden.median.size());
  for (double v : golden.median) {
    // Rounds to the nearest count and clamps to the 16-bit range, so 2047.5 becomes 2048.
    curve.samples.push_back(static_cast<int16_t>(std::clamp<long>(std::lround(v), INT16_MIN, INT16_MAX)));
  }
  return curve;
}

QByteArray GoldenToJson(const GoldenCurve& golden) {
  QJsonObject limits;
  limits.insert("insideBandMin", golden.limits.insideBandMin);
  limits.insert("positionMm", golden.limits.positionMm);
  limits.insert("amplitudePercent", golden.limits.amplitudePercent);
  limits.insert("peakThreshold", golden.limits.peakThreshold);
  QJsonArray markers;
  for (int m : golden.markers) markers.append(m);
  QJsonObject top;
  top.insert("format", QLatin1String(kFormat));
  top.insert("version", kGoldenVersion);
  top.insert("model", golden.model);
  // Always written in UTC with milliseconds, the form GoldenFromJson parses.
  top.insert("built", golden.built.toUTC().toString(Qt::ISODateWithMs));
  top.insert("curves", golden.curves);
  // Stored as qint64 so the JSON number carries the 64-bit first index.
  top.insert("first", static_cast<qint64>(golden.firstIndex));
  top.insert("margin", golden.margin);
  top.insert("markers", markers);
  top.insert("limits", limits);
  top.insert("median", ToArray(golden.median));
  top.insert("lower", ToArray(golden.lower));
  top.insert("upper", ToArray(golden.upper));
  return QJsonDocument(top).toJson(QJsonDocument::Indented);
}

GoldenBuild GoldenFromJson(const QByteArray& json) {
  QJsonParseError parse{};
  const QJsonDocument document = QJsonDocument::fromJson(json, &parse);
  if (parse.error != QJsonParseError::NoError) {
    // The byte offset points at the spot in the file where parsing stopped.
    return Refused(QStringLiteral("parse error: %1 at byte %2").arg(parse.errorString()).arg(parse.offset));
  }
  if (!document.isObject()) return Refused(QStringLiteral("not a golden curve file (no object at the top)"));
  const QJsonObject top = document.object();
  // A missing "format" reads as an empty string and is refused the same way.
  if (top.value("format").toString() != QLatin1String(kFormat)) {
    return Refused(QStringLiteral("not a golden curve file (\"format\" is not \"%1\")").arg(QLatin1String(kFormat)));
  }
  const QJsonValue version = top.value("version");
  // Must be a whole number of at least 1, so 1.5 and 0 are refused.
  if (!version.isDouble() || version.toDouble() != std::floor(version.toDouble()) || version.toDouble() < 1) {
    return Refused(QStringLiteral("\"version\" is missing or not a whole number"));
  }
  // Older versions are read; a newer one is refused, naming both versions.
  if (version.toDouble() > kGoldenVersion) {
    return Refused(QStringLiteral("version %1 is newer than this program reads (%2)")
                       .arg(version.toDouble())
                       .arg(kGoldenVersion));
  }
  GoldenCurve golden;
  golden.model = top.value("model").toString();
  if (golden.model.isEmpty()) return Refused(QStringLiteral("\"model\" is missing or empty"));
  // Not checked: an absent or unreadable "built" gives an invalid QDateTime rather than a refusal.
  golden.built = QDateTime::fromString(top.value("built").toString(), Qt::ISODateWithMs);
  const QJsonValue curves = top.value("curves");
  // Must be a whole number of at least 1, as with the version.
  if (!curves.isDouble() || curves.toDouble() < 1 || curves.toDouble() != std::floor(curves.toDouble())) {
    return Refused(QStringLiteral("\"curves\" is missing or not a whole number of 1 or more"));
  }
  golden.curves = curves.toInt();
  const QJsonValue first = top.value("first");
  // "first" must be a whole sample index from 0 to kEchoCurveLength - 1. The window's end is
  // checked once the median's length is known.
  if (!first.isDouble() || first.toDouble() < 0 || first.toDouble() != std::floor(first.toDouble()) ||
      first.toDouble() >= kEchoCurveLength) {
    return Refused(QStringLiteral("\"first\" is missing or not a sample index 0-%1").arg(kEchoCurveLength - 1));
  }
  golden.firstIndex = static_cast<int64_t>(first.toDouble());
  // The margin must be 0 or more. It is kept for display, since the envelope is read from the file
  // and not rebuilt from it.
  if (auto bad = PositiveNumber(top, "margin", golden.margin, true)) return Refused(*bad);
  const QJsonArray markers = top.value("markers").toArray();
  if (markers.size() != 4) return Refused(QStringLiteral("\"markers\" must list 4 sample indexes"));
  for (qsizetype m = 0; m < 4; ++m) {
    const double v = markers[m].toDouble(-1);
    if (!markers[m].isDouble() || v < 0 || v >= kEchoCurveLength || v != std::floor(v)) {
      return Refused(QStringLiteral("markers[%1] is not a sample index 0-%2").arg(m).arg(kEchoCurveLength - 1));
    }
    golden.markers[static_cast<size_t>(m)] = static_cast<int>(v);
  }
  if (!top.value("limits").isObject()) return Refused(QStringLiteral("\"limits\" is missing"));
  const QJsonObject limits = top.value("limits").toObject();
  // insideBandMin is a percentage that may be 0 and may not exceed 100; the three limits after it
  // must be above 0.
  if (auto bad = PositiveNumber(limits, "insideBandMin", golden.limits.insideBandMin, true)) {
    return Refused(QStringLiteral("limits: ") + *bad);
  }
  if (golden.limits.insideBandMin > 100) return Refused(QStringLiteral("limits: \"insideBandMin\" is above 100 %"));
  if (auto bad = PositiveNumber(limits, "positionMm", golden.limits.positionMm, false)) {
    return Refused(QStringLiteral("limits: ") + *bad);
  }
  if (auto bad = PositiveNumber(limits, "amplitudePercent", golden.limits.amplitudePercent, false)) {
    return Refused(QStringLiteral("limits: ") + *bad);
  }
  if (auto bad = PositiveNumber(limits, "peakThreshold", golden.limits.peakThreshold, false)) {
    return Refused(QStringLiteral("limits: ") + *bad);
  }
  // Reads the three arrays in this order and refuses at the first bad one.
  for (const auto& [key, values] : {std::pair{"median", &golden.median}, std::pair{"lower", &golden.lower},
                                    std::pair{"upper", &golden.upper}}) {
    if (auto bad = FromArray(top, key, *values)) return Refused(*bad);
  }
  const size_t n = golden.median.size();
  if (n == 0) return Refused(QStringLiteral("\"median\" holds no samples"));
  // lower and upper must match the median's length, so every index has a band.
  if (golden.lower.size() != n || golden.upper.size() != n) {
    return Refused(QStringLiteral("\"lower\" (%1) and \"upper\" (%2) must hold as many samples as \"median\" (%3)")
                       .arg(golden.lower.size())
                       .arg(golden.upper.size())
                       .arg(n));
  }
  // The window must fit the curve: first 1000 with n samples needs 1000 + n to be at most
  // kEchoCurveLength.
  if (golden.firstIndex + static_cast<int64_t>(n) > kEchoCurveLength) {
    return Refused(QStringLiteral("samples %1-%2 leave the curve of %3")
                       .arg(golden.firstIndex)
                       .arg(golden.firstIndex + static_cast<int64_t>(n) - 1)
                       .arg(kEchoCurveLength));
  }
  for (size_t i = 0; i < n; ++i) {
    // Negated so that an out-of-order sample is refused; the band must enclose the median at every
    // index, as BuildGoldenCurve makes it.
    if (!(golden.lower[i] <= golden.median[i] && golden.median[i] <= golden.upper[i])) {
      return Refused(QStringLiteral("sample %1: the median %2 is not between lower %3 and upper %4")
                         .arg(golden.firstIndex + static_cast<int64_t>(i))
                         .arg(golden.median[i])
                         .arg(golden.lower[i])
                         .arg(golden.upper[i]));
    }
  }
  return {golden, {}};
}

GoldenBuild LoadGoldenFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return Refused(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
  }
  GoldenBuild load = GoldenFromJson(file.readAll());
  // Only refusals get the path, placed in front of the parse or validation message.
  if (!load.golden) load.error = path + QStringLiteral(": ") + load.error;
  return load;
}

std::optional<QString> SaveGoldenFile(const QString& path, const GoldenCurve& golden) {
  // QSaveFile replaces `path` only at commit, so any failure leaves an earlier golden file as it
  // was.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
  const QByteArray bytes = GoldenToJson(golden);
  // A file smaller than its write buffer reaches the disk at the commit,
  // which does not see a write that fails there: flushed and checked first.
  if (file.write(bytes) != bytes.size() || !file.flush() || !file.commit()) {
    return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
  }
  return std::nullopt;
}

std::optional<QString> GoldenFilePath(const QString& recipesFolder, const QString& model) {
  static const QString kForbidden = QStringLiteral("/\\:*?\"<>|");
  // Names starting with a dot, including "." and "..", are refused. Together with the slashes
  // refused below, this keeps the path from leaving the folder.
  if (model.isEmpty() || model == QLatin1String(".") || model == QLatin1String("..") || model.startsWith('.')) {
    return std::nullopt;
  }
  for (const QChar c : model) {
    if (kForbidden.contains(c) || c.unicode() < 0x20) return std::nullopt;
  }
  // Joins the model name plus kGoldenSuffix to the recipes folder, so "X-200" becomes X-200
  // followed by the suffix inside recipesFolder.
  return QDir(recipesFolder).filePath(model + QLatin1String(kGoldenSuffix));
}

}  // namespace tavro
