/*
 * Converts the record's enums to the texts stored in both databases and in the CSV, and reads them
 * back. The reverse lookups for kinds and outcomes search the kAll arrays through the same text
 * functions, so the two directions agree. Also makes run ids and converts times to and from their
 * stored UTC text.
 */
#include "records/model/run_record.h"

#include <QUuid>

namespace tavro {
namespace {

template <typename Enum, size_t N>
std::optional<Enum> FromText(const Enum (&all)[N], QString (*text)(Enum), const QString& wanted) {
  for (Enum e : all) {
    if (text(e) == wanted) return e;
  }
  return std::nullopt;
}

}  // namespace

QString KindText(RunKind kind) {
  switch (kind) {
    case RunKind::kDistanceCalibration: return QStringLiteral("distance_calibration");
    case RunKind::kTwoPointCalibration: return QStringLiteral("two_point_calibration");
    case RunKind::kCurrentCalibration: return QStringLiteral("current_calibration");
    case RunKind::kQcVerify: return QStringLiteral("qc_verify");
    case RunKind::kOneButton: return QStringLiteral("one_button");
    case RunKind::kParameterSync: return QStringLiteral("parameter_sync");
    case RunKind::kProductData: return QStringLiteral("product_data");
    case RunKind::kTableWrite: return QStringLiteral("calibration_table_write");
    case RunKind::kDatasetWrite: return QStringLiteral("dataset_write");
  }
  // A value outside the listed enumerators gives an empty text.
  return {};
}

QString OutcomeText(Outcome outcome) {
  switch (outcome) {
    case Outcome::kRunning: return QStringLiteral("running");
    case Outcome::kPass: return QStringLiteral("pass");
    case Outcome::kFail: return QStringLiteral("fail");
    case Outcome::kStopped: return QStringLiteral("stopped");
    case Outcome::kError: return QStringLiteral("error");
    case Outcome::kInterrupted: return QStringLiteral("interrupted");
  }
  return {};
}

QString VerdictText(Verdict verdict) {
  switch (verdict) {
    case Verdict::kNone: return {};
    case Verdict::kPass: return QStringLiteral("pass");
    case Verdict::kFail: return QStringLiteral("fail");
  }
  return {};
}

std::optional<RunKind> KindFromText(const QString& text) { return FromText(kAllRunKinds, KindText, text); }
std::optional<Outcome> OutcomeFromText(const QString& text) { return FromText(kAllOutcomes, OutcomeText, text); }

Verdict VerdictFromText(const QString& text) {
  if (text == QLatin1String("pass")) return Verdict::kPass;
  if (text == QLatin1String("fail")) return Verdict::kFail;
  // Anything else, the empty text included, reads as kNone.
  return Verdict::kNone;
}

// Returns the first field of that name. An absent field and an empty value both give an empty
// text.
QString RunRecord::Field(const QString& name) const {
  for (const RunField& field : fields) {
    if (field.name == name) return field.value;
  }
  return {};
}

QString NewRunId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

QString StoredTime(const QDateTime& time) {
  if (!time.isValid()) return {};
  // Example: 2019-06-11T10:00:00.123Z, with milliseconds always written. An invalid time gives the
  // empty text, which TimeFromStored reads back as invalid.
  return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

QDateTime TimeFromStored(const QString& text) {
  if (text.isEmpty()) return {};
  // The bench's own form parses here; a failure falls back to PostgreSQL's form below.
  QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
  if (!time.isValid()) {
    // PostgreSQL's own rendering ("2019-06-11 10:00:00.123+00").
    QString iso = text;
    iso.replace(QLatin1Char(' '), QLatin1Char('T'));
    // "2019-06-11 10:00:00.123+00" becomes "2019-06-11T10:00:00.123Z" and parses on the second
    // try.
    if (iso.endsWith(QLatin1String("+00"))) iso = iso.chopped(3) + QLatin1Char('Z');
    time = QDateTime::fromString(iso, Qt::ISODateWithMs);
  }
  return time.toUTC();
}

}  // namespace tavro
