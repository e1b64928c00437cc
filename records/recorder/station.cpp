/*
 * Gathers the station identity stamped on each run at its start: host, version, mode, login name
 * and station name. The station name is kept behind a mutex, so it can be set and read from
 * different threads.
 */
#include "records/recorder/station.h"

#include <pwd.h>
#include <unistd.h>

#include <QSysInfo>
#include <mutex>

#include "link/fast_mode.h"

namespace tavro {

QString ProgramVersion() { return QStringLiteral(TAVRO_VERSION); }

QString OperatorLoginName() {
  // The account the program runs under; the environment only when the
  // account database does not know it.
  if (const passwd* account = getpwuid(geteuid()); account != nullptr && account->pw_name != nullptr) {
    return QString::fromLocal8Bit(account->pw_name);
  }
  return qEnvironmentVariable("USER", qEnvironmentVariable("LOGNAME"));
}

namespace {

struct NameHolder {
  std::mutex mutex;
  QString name;
};

NameHolder& Holder() {
  static NameHolder holder;
  return holder;
}

}  // namespace

void SetStationName(const QString& name) {
  std::lock_guard lock(Holder().mutex);
  // The name is trimmed, so a name of only spaces counts as empty and the host's name is used.
  Holder().name = name.trimmed();
}

QString StationName() {
  std::lock_guard lock(Holder().mutex);
  return Holder().name.isEmpty() ? QSysInfo::machineHostName() : Holder().name;
}

StationIdentity ThisStation() {
  // The values are in StationIdentity's field order. The mode is read from FastMode at each call.
  return {QSysInfo::machineHostName(), ProgramVersion(), FastMode() ? QStringLiteral("fast") : QStringLiteral("design"),
          OperatorLoginName(), StationName()};
}

}  // namespace tavro
