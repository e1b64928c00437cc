/*
 * Builds the report and export paths from a folder, a time stamp and a text; the report's work
 * order is first made fit for a file name, one character at a time.
 */
#include "reports/report_names.h"

namespace tavro {
namespace {

// Well under the 255 bytes of a file name, leaving room for the stamp and
// the extension.
constexpr int kMaxWorkOrderBytes = 120;

bool Unsafe(QChar c) {
  if (c.unicode() < 0x20 || c.unicode() == 0x7f) return true;
  return QStringLiteral("/\\:*?\"<>|").contains(c);
}

}  // namespace

QString TimeStamp(const QDateTime& when) { return when.toString(QStringLiteral("yyyyMMdd hh_mm_ss")); }

QString DayText(const QDateTime& when) { return QString::number(when.date().day()); }

QString SafeFileNamePart(const QString& text) {
  QString safe;
  for (QChar c : text) safe += Unsafe(c) ? QChar('_') : c;
  // Only the leading run of dots is replaced, so "..a.b" becomes "__a.b".
  for (int i = 0; i < safe.size() && safe[i] == '.'; ++i) safe[i] = '_';
  // Cut whole characters only.
  while (safe.toUtf8().size() > kMaxWorkOrderBytes) {
    safe.chop(1);
    // Chopping the low half of a surrogate pair leaves its high half alone at the end, so that
    // half goes too and no broken pair remains.
    if (!safe.isEmpty() && safe.back().isHighSurrogate()) safe.chop(1);
  }
  return safe;
}

QString ReportPath(const QString& folder, const QString& workOrder, const QDateTime& when) {
  return folder + kReportFolder + '/' + SafeFileNamePart(workOrder) + '-' + TimeStamp(when) +
         QStringLiteral(".xls");
}

QString ExportBase(const QString& folder, const QString& prefix, const QDateTime& when) {
  return folder + kExportFolder + '/' + prefix + TimeStamp(when);
}

}  // namespace tavro
