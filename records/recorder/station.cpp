#include "records/recorder/station.h"

#include <pwd.h>
#include <unistd.h>

#include <QSysInfo>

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

StationIdentity ThisStation() {
  return {QSysInfo::machineHostName(), ProgramVersion(), FastMode() ? QStringLiteral("fast") : QStringLiteral("design"),
          OperatorLoginName()};
}

}  // namespace tavro
