/*
 * Helpers for the office workbook tests: they read Linux /proc to find the processes this test
 * started, their profile folder and their Unix socket paths. They also run an external Python
 * script that dumps an .xls as JSON, and they swap environment variables for one scope.
 * DescendantsNamed filters pgrep's list through ProcessAlive and DescendsFrom, and DescendsFrom
 * walks the parent chain with ParentOf. ScopedEnv keeps the old value at construction and puts it
 * back, or removes the variable, at destruction.
 */
#include "tests/reports/office_test_support.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSet>
#include <QUrl>

#include <cstdlib>
#include <signal.h>
#include <unistd.h>

#include "widgets/skin.h"

namespace tavro::test {

std::string ReportTemplatePath() {
  // toStdString yields UTF-8, so the non-ASCII file name survives the conversion.
  return (exe_dir() + QStringLiteral("style/KestromTDR出貨檢驗報告空白表單.xls")).toStdString();
}

QJsonObject ReadXls(const QString& path, QString* error) {
  QProcess reader;
  reader.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(TAVRO_XLS_DUMP), path});
  // A timeout, a crash or a nonzero exit all give the same error text, with the script's stderr;
  // callers detect failure by the empty object.
  if (!reader.waitForFinished(30000) || reader.exitStatus() != QProcess::NormalExit ||
      reader.exitCode() != 0) {
    *error = QStringLiteral("xls_dump.py failed on %1: %2 %3")
                 .arg(path, reader.errorString(), QString::fromUtf8(reader.readAllStandardError()));
    return {};
  }
  QJsonParseError parseError;
  const QJsonDocument document = QJsonDocument::fromJson(reader.readAllStandardOutput(), &parseError);
  // Valid JSON that is not an object, such as an array, fails here too.
  if (!document.isObject()) {
    *error = QStringLiteral("xls_dump.py printed no JSON object: ") + parseError.errorString();
    return {};
  }
  return document.object();
}

QJsonObject SheetCells(const QJsonObject& workbook, int index) {
  // A missing key or an out-of-range index gives an empty object, not an error, because Qt's JSON
  // conversions fall back to empty values.
  return workbook.value("sheets").toArray().at(index).toObject().value("cells").toObject();
}

namespace {

pid_t ParentOf(pid_t pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return 0;
  const QByteArray text = stat.readAll();
  // "pid (comm) state ppid ...": the name may hold spaces and parentheses.
  const qsizetype close = text.lastIndexOf(')');
  // Skipping ") " lands on the state field, so fields[1] is the parent id: "42 (a b) S 7 ..."
  // gives 7.
  const QList<QByteArray> fields = text.mid(close + 2).split(' ');
  // An unreadable or short line gives 0, which ends DescendsFrom's walk.
  return fields.size() > 1 ? static_cast<pid_t>(fields[1].toInt()) : 0;
}

bool DescendsFrom(pid_t pid, pid_t ancestor) {
  // The walk stops at init (1), at 0 from a failed read, or after 64 steps.
  for (int depth = 0; pid > 1 && depth < 64; ++depth) {
    pid = ParentOf(pid);
    if (pid == ancestor) return true;
  }
  return false;
}

}  // namespace

std::set<pid_t> DescendantsNamed(const char* name) {
  QProcess pgrep;
  pgrep.start(QStringLiteral("pgrep"), {QStringLiteral("-x"), QString::fromUtf8(name)});
  pgrep.waitForFinished(10000);
  std::set<pid_t> found;
  for (const QByteArray& line : pgrep.readAllStandardOutput().split('\n')) {
    const pid_t pid = static_cast<pid_t>(line.trimmed().toInt());
    // The alive check drops zombies that pgrep still lists; the ancestry check leaves out offices
    // of other programs.
    if (pid > 0 && ProcessAlive(pid) && DescendsFrom(pid, getpid())) found.insert(pid);
  }
  return found;
}

std::set<pid_t> OfficesOfThisProcess() { return DescendantsNamed("soffice.bin"); }

bool ProcessAlive(pid_t pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return false;
  const QByteArray text = stat.readAll();
  const qsizetype close = text.lastIndexOf(')');
  // A missing /proc entry gives false as well.
  return close >= 0 && text.mid(close + 2, 1) != "Z";
}

QString OfficeProfileFolder(pid_t office) {
  QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(office));
  if (!cmdline.open(QIODevice::ReadOnly)) return {};
  const QByteArray prefix = "-env:UserInstallation=";
  for (const QByteArray& arg : cmdline.readAll().split('\0')) {
    // The profile is passed as a file: URL among the NUL-separated arguments; toLocalFile turns it
    // into a path.
    if (arg.startsWith(prefix)) return QUrl(QString::fromUtf8(arg.mid(prefix.size()))).toLocalFile();
  }
  return {};
}

QStringList SocketFilesOf(pid_t pid) {
  QSet<QByteArray> inodes;
  const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
  for (const QString& fd : fds.entryList(QDir::System | QDir::NoDotAndDotDot)) {
    char link[64] = {};
    // readlink writes no terminator; the zeroed buffer and the size minus one leave room for it.
    if (readlink(fds.filePath(fd).toLocal8Bit().constData(), link, sizeof link - 1) <= 0) continue;
    const QByteArray target(link);  // "socket:[12345]"
    // For "socket:[12345]" (14 bytes), mid(8, 5) keeps "12345", the inode.
    if (target.startsWith("socket:[")) inodes.insert(target.mid(8, target.size() - 9));
  }
  QStringList files;
  QFile table(QStringLiteral("/proc/%1/net/unix").arg(pid));
  if (!table.open(QIODevice::ReadOnly)) return files;
  // "Num RefCount Protocol Flags Type St Inode Path"
  for (const QByteArray& line : table.readAll().split('\n')) {
    const QList<QByteArray> fields = line.simplified().split(' ');
    // Field 6 is the inode and field 7 the bound path. Unnamed sockets have no path, so only named
    // sockets that this process holds are kept.
    if (fields.size() >= 8 && fields[7].startsWith('/') && inodes.contains(fields[6])) {
      files << QString::fromUtf8(fields[7]);
    }
  }
  return files;
}

ScopedEnv::ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
  // The old value is copied before setenv can change what getenv's pointer shows.
  if (const char* old = std::getenv(name)) saved_ = old;
  if (value) {
    setenv(name, value->c_str(), 1);
  } else {
    unsetenv(name);
  }
}

ScopedEnv::~ScopedEnv() {
  // A variable that was absent at construction is removed again.
  if (saved_) {
    setenv(name_.c_str(), saved_->c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

}  // namespace tavro::test
