/*
 * Records which process owns a run as host, boot id, pid and the start time read from /proc, and
 * later judges from those values whether that process is surely gone. RunOwner::Text and FromText
 * turn an owner into the stored "host|boot|pid|start" string and back.
 */
#include "records/store/run_owner.h"

#include <signal.h>
#include <unistd.h>

#include <QFile>
#include <QSysInfo>
#include <cerrno>

namespace tavro {
namespace {

// Returns empty when the file cannot be read; OwnerAlive then skips the boot comparison.
QString BootId() {
  QFile file(QStringLiteral("/proc/sys/kernel/random/boot_id"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromLatin1(file.readAll()).trimmed();
}

// Field 22 of /proc/<pid>/stat; the command name before it may hold spaces
// and parentheses, so the fields are counted from its last ')'.
int64_t StartTicks(int64_t pid) {
  QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!file.open(QIODevice::ReadOnly)) return 0;
  const QByteArray stat = file.readAll();
  const qsizetype close = stat.lastIndexOf(')');
  if (close < 0) return 0;
  // Skipping ") " puts the process state at index 0. For example, "12 (a b) S 1 …" becomes "S 1
  // …", so field 22 sits at index 19.
  const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
  // After the name: state is field 3, start time field 22.
  constexpr int kStartField = 22 - 3;
  if (fields.size() <= kStartField) return 0;
  bool ok = false;
  const qlonglong ticks = fields[kStartField].toLongLong(&ok);
  return ok ? ticks : 0;
}

// Signal 0 only checks for the process. EPERM means it exists but belongs to another user, so it
// still counts as present.
bool PidExists(int64_t pid) { return pid > 0 && (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM); }

}  // namespace

QString RunOwner::Text() const {
  // The two-argument arg fills %1 and %2 at once, leaving %3 and %4 for the pid and start ticks.
  return QStringLiteral("%1|%2|%3|%4").arg(host, boot).arg(pid).arg(startTicks);
}

std::optional<RunOwner> RunOwner::FromText(const QString& text) {
  const QStringList parts = text.split(QLatin1Char('|'));
  // Exactly four parts are needed; a missing or extra '|' rejects the text.
  if (parts.size() != 4) return std::nullopt;
  bool pidOk = false;
  bool startOk = false;
  // Both numbers are parsed before the check, so either one failing to parse rejects the whole
  // owner.
  RunOwner owner{parts[0], parts[1], parts[2].toLongLong(&pidOk), parts[3].toLongLong(&startOk)};
  if (!pidOk || !startOk) return std::nullopt;
  return owner;
}

RunOwner ThisProcessOwner() { return OwnerOfProcess(getpid()); }

RunOwner OwnerOfProcess(int64_t pid) { return {QSysInfo::machineHostName(), BootId(), pid, StartTicks(pid)}; }

bool OwnerAlive(const RunOwner& owner) {
  if (owner.host != QSysInfo::machineHostName()) return true;
  if (!owner.boot.isEmpty() && owner.boot != BootId()) return false;
  if (!PidExists(owner.pid)) return false;
  // A stored start of 0 is unknown, so only the pid is checked. Otherwise the live start must
  // match; one that cannot be read gives 0 and fails the match.
  return owner.startTicks == 0 || StartTicks(owner.pid) == owner.startTicks;
}

}  // namespace tavro
