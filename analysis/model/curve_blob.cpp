/*
 * Packs an EchoCurve into a compressed blob and unpacks it again. CurveToBlob writes the 30-byte
 * header and then the samples, little-endian through Put, and compresses the result. CurveFromBlob
 * first checks the size that qCompress puts before the stream, inflates with a ceiling through
 * InflateAtMost, and reads the header back through Take in the same order. It refuses any window
 * that leaves the transmitter's curve. ReferenceBand stands apart from the blob and turns one
 * curve into a one-curve GoldenCurve.
 */
#include "analysis/model/curve_blob.h"

#include <QtEndian>
#include <cstring>
#include <optional>

#include <zlib.h>

#include "echo/echo_window.h"

namespace tavro {
namespace {

constexpr char kMagic[4] = {'T', 'V', 'E', 'C'};
constexpr quint16 kVersion = 1;
// The magic takes 4 bytes, the version 2, the first index 4, the four markers 16 and the sample
// count 4, so 30 bytes come before the first sample.
constexpr qsizetype kHeaderBytes = 4 + 2 + 4 + 4 * 4 + 4;

template <typename T>
void Put(QByteArray& out, T value) {
  char bytes[sizeof(T)];
  qToLittleEndian(value, bytes);
  out.append(bytes, sizeof(T));
}

template <typename T>
T Take(const char*& at) {
  const T value = qFromLittleEndian<T>(at);
  at += sizeof(T);
  return value;
}

// The zlib stream inflated whole, or nothing when it is broken, cut short
// or would inflate to more than `limit` bytes (qCompress's size claim is
// only a hint to qUncompress, which grows its buffer to whatever the stream
// holds).
std::optional<QByteArray> InflateAtMost(const QByteArray& stream, qsizetype limit) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return std::nullopt;
  // The buffer is one byte larger than the limit. A stream that fills it is too long, while a
  // stream of exactly `limit` bytes still ends with Z_STREAM_END and leaves that byte free.
  QByteArray out(limit + 1, Qt::Uninitialized);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.constData()));
  z.avail_in = static_cast<uInt>(stream.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  // A single call with Z_FINISH, so any status other than Z_STREAM_END means the stream is broken,
  // cut short or too large for the buffer.
  const int status = inflate(&z, Z_FINISH);
  const qsizetype produced = out.size() - static_cast<qsizetype>(z.avail_out);
  inflateEnd(&z);
  if (status != Z_STREAM_END || produced > limit) return std::nullopt;
  out.truncate(produced);
  return out;
}

}  // namespace

QByteArray CurveToBlob(const EchoCurve& curve) {
  QByteArray raw;
  raw.reserve(kHeaderBytes + static_cast<qsizetype>(curve.samples.size() * 2));
  raw.append(kMagic, sizeof kMagic);
  Put<quint16>(raw, kVersion);
  Put<qint32>(raw, static_cast<qint32>(curve.firstIndex));
  for (int marker : curve.markers) Put<qint32>(raw, marker);
  Put<quint32>(raw, static_cast<quint32>(curve.samples.size()));
  for (int16_t sample : curve.samples) Put<qint16>(raw, sample);
  // Level 9 is zlib's strongest compression; qCompress writes the uncompressed size, big-endian,
  // before the stream.
  return qCompress(raw, 9);
}

CurveFromBlobResult CurveFromBlob(const QByteArray& blob) {
  // A curve is never more than the transmitter's 30000 samples: a claim of
  // more is refused at once, and whatever the claim, inflating stops there.
  constexpr qsizetype kLargest = kHeaderBytes + 2 * kEchoCurveLength;
  // The first 4 bytes are qCompress's size claim. Any claim above 30 + 2 × kEchoCurveLength bytes
  // (60030 for 30000 samples) is refused before inflating.
  if (blob.size() < 4 || qFromBigEndian<quint32>(blob.constData()) > static_cast<quint32>(kLargest)) {
    return {std::nullopt, QStringLiteral("not a stored echo curve")};
  }
  // The size claim is skipped and only the zlib stream is inflated, capped at the same largest
  // size.
  const std::optional<QByteArray> inflated = InflateAtMost(blob.mid(4), kLargest);
  if (!inflated) return {std::nullopt, QStringLiteral("not a stored echo curve")};
  const QByteArray& raw = *inflated;
  if (raw.size() < kHeaderBytes || std::memcmp(raw.constData(), kMagic, sizeof kMagic) != 0) {
    return {std::nullopt, QStringLiteral("not a stored echo curve")};
  }
  const char* at = raw.constData() + sizeof kMagic;
  const auto version = Take<quint16>(at);
  // Only kVersion is read; any other version is named in the error.
  if (version != kVersion) return {std::nullopt, QStringLiteral("stored echo curve of version %1").arg(version)};
  EchoCurve curve;
  curve.firstIndex = Take<qint32>(at);
  for (int& marker : curve.markers) marker = Take<qint32>(at);
  const auto count = Take<quint32>(at);
  // The size must match the count exactly, so trailing or missing bytes are refused. The window
  // must also fit the curve: first index 1000 with 500 samples needs kEchoCurveLength to be at
  // least 1500.
  if (raw.size() != kHeaderBytes + 2 * static_cast<qsizetype>(count) || curve.firstIndex < 0 ||
      curve.firstIndex + static_cast<int64_t>(count) > kEchoCurveLength) {
    return {std::nullopt, QStringLiteral("stored echo curve with a bad window")};
  }
  curve.samples.resize(count);
  for (int16_t& sample : curve.samples) sample = Take<qint16>(at);
  return {std::move(curve), {}};
}

// Each sample s becomes the band [s - margin, s + margin]. For example, 2048 with a margin of 30
// gives 2018 to 2078.
GoldenCurve ReferenceBand(const EchoCurve& reference, double margin, const EchoCheckLimits& limits) {
  GoldenCurve band;
  band.model = QStringLiteral("reference");
  band.curves = 1;
  band.firstIndex = reference.firstIndex;
  band.margin = margin;
  band.markers = reference.markers;
  band.limits = limits;
  band.median.assign(reference.samples.begin(), reference.samples.end());
  band.lower.reserve(band.median.size());
  band.upper.reserve(band.median.size());
  for (double s : band.median) {
    band.lower.push_back(s - margin);
    band.upper.push_back(s + margin);
  }
  return band;
}

}  // namespace tavro
