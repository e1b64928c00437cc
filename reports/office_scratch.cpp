#include "reports/office_scratch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#ifdef __unix__
#include <cerrno>
#include <csignal>
#endif

namespace tavro {
namespace {

const QString kPrefix = QStringLiteral("tavro-office-");

}  // namespace

QString OfficeScratchPattern() {
  return QDir::tempPath() + '/' + kPrefix + QString::number(QCoreApplication::applicationPid()) +
         QStringLiteral("-XXXXXX");
}

bool ProcessRuns(qint64 pid) {
  if (pid <= 0) return false;
#ifdef __unix__
  // EPERM: it runs, under another user.
  if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM) return false;
  // A zombie (killed, its parent gone too and nobody reaping it) has ended.
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return true;
  const QByteArray text = stat.readAll();
  const qsizetype close = text.lastIndexOf(')');
  const QByteArray state = close < 0 ? QByteArray() : text.mid(close + 1).trimmed().left(1);
  return state != "Z" && state != "X";
#else
  return true;  // nothing is removed where it cannot be told
#endif
}

int RemoveStaleOfficeScratch() {
  static const QRegularExpression name(QStringLiteral("^tavro-office-(\\d+)-[A-Za-z0-9]{6}$"));
  int removed = 0;
  const QDir temp(QDir::tempPath());
  for (const QString& entry : temp.entryList({kPrefix + '*'}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
    const QRegularExpressionMatch match = name.match(entry);
    if (!match.hasMatch() || ProcessRuns(match.captured(1).toLongLong())) continue;
    if (QDir(temp.filePath(entry)).removeRecursively()) ++removed;
  }
  return removed;
}

}  // namespace tavro
