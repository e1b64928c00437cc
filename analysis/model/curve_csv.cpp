/*
 * Writes an EchoCurve as CSV text and parses such text back, refusing at the first bad line and
 * naming its number. CurveToCsv and CurveFromCsv work on bytes. LoadCurveCsv and SaveCurveCsv wrap
 * them around a file and add the path to any error.
 */
#include "analysis/model/curve_csv.h"

#include <QFile>
#include <QList>
#include <QSaveFile>
#include <limits>

#include "echo/echo_window.h"

namespace tavro {
namespace {

constexpr char kHeader[] = "sample,value,max,first,second,end";

// Returns the field as a whole number after trimming spaces, or nothing when the field is empty or
// not an integer.
std::optional<long long> Whole(const QByteArray& field) {
  bool ok = false;
  const long long value = field.trimmed().toLongLong(&ok);
  return ok ? std::optional<long long>(value) : std::nullopt;
}

CurveCsvRead Refused(const QString& error) { return {std::nullopt, error}; }

}  // namespace

QByteArray CurveToCsv(const EchoCurve& curve) {
  QByteArray out(kHeader);
  out += '\n';
  for (size_t k = 0; k < curve.samples.size(); ++k) {
    out += QByteArray::number(curve.firstIndex + static_cast<int64_t>(k));
    out += ',';
    out += QByteArray::number(curve.samples[k]);
    for (int marker : curve.markers) {
      out += ',';
      // Marker values go on the first row only. Later rows keep the commas, so they have as many
      // fields as the first.
      if (k == 0) out += QByteArray::number(marker);
    }
    out += '\n';
  }
  return out;
}

CurveCsvRead CurveFromCsv(const QByteArray& text) {
  QList<QByteArray> lines = text.split('\n');
  while (!lines.isEmpty() && lines.back().trimmed().isEmpty()) lines.removeLast();
  if (lines.isEmpty() || lines.front().trimmed() != kHeader) {
    return Refused(QStringLiteral("line 1: expected the header \"%1\"").arg(QLatin1String(kHeader)));
  }
  EchoCurve curve;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QString where = QStringLiteral("line %1: ").arg(i + 1);
    const QList<QByteArray> fields = lines[i].trimmed().split(',');
    if (fields.size() != 6) return Refused(where + QStringLiteral("expected 6 fields, found %1").arg(fields.size()));
    const std::optional<long long> index = Whole(fields[0]);
    const std::optional<long long> value = Whole(fields[1]);
    if (!index) return Refused(where + QStringLiteral("the sample index is no whole number"));
    // The value must fit int16_t, from -32768 to 32767.
    if (!value || *value < std::numeric_limits<int16_t>::min() || *value > std::numeric_limits<int16_t>::max()) {
      return Refused(where + QStringLiteral("the value is no 16-bit whole number"));
    }
    if (i == 1) {
      // The first row sets where the window starts and sets the markers. An empty marker field
      // keeps the value the EchoCurve starts with.
      curve.firstIndex = *index;
      for (size_t m = 0; m < curve.markers.size(); ++m) {
        const QByteArray& field = fields[static_cast<qsizetype>(m) + 2];
        if (field.trimmed().isEmpty()) continue;
        const std::optional<long long> marker = Whole(field);
        // A marker may range from 0 up to kEchoCurveLength itself.
        if (!marker || *marker < 0 || *marker > kEchoCurveLength) {
          return Refused(where + QStringLiteral("marker %1 is no sample index").arg(m + 1));
        }
        curve.markers[m] = static_cast<int>(*marker);
      }
    } else if (*index != curve.firstIndex + static_cast<int64_t>(curve.samples.size())) {
      return Refused(where + QStringLiteral("sample %1 does not follow the one before").arg(*index));
    }
    // This check runs for every row, the first included.
    if (*index < 0 || *index >= kEchoCurveLength) return Refused(where + QStringLiteral("sample %1 is outside the curve").arg(*index));
    curve.samples.push_back(static_cast<int16_t>(*value));
  }
  // A file with a header but no rows is refused.
  if (curve.samples.empty()) return Refused(QStringLiteral("no samples"));
  return {std::move(curve), {}};
}

CurveCsvRead LoadCurveCsv(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return Refused(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
  // A whole curve is some 30000 short rows; anything far larger is no curve.
  if (file.size() > 8 * 1024 * 1024) return Refused(path + QStringLiteral(": too large for a curve"));
  CurveCsvRead read = CurveFromCsv(file.readAll());
  // Only refusals get the path prefix; a curve that was read keeps an empty error.
  if (!read.curve) read.error = path + QStringLiteral(": ") + read.error;
  return read;
}

std::optional<QString> SaveCurveCsv(const QString& path, const EchoCurve& curve) {
  // QSaveFile writes to a temporary file and replaces `path` only at commit, so any failure leaves
  // an earlier file as it was.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
  const QByteArray bytes = CurveToCsv(curve);
  // A file smaller than its write buffer reaches the disk at the commit,
  // which does not see a write that fails there: flushed and checked first.
  if (file.write(bytes) != bytes.size() || !file.flush() || !file.commit()) {
    return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
  }
  return std::nullopt;
}

}  // namespace tavro
