#include "records/recorder/station.h"

#include <pwd.h>
#include <unistd.h>

#include <QSysInfo>
#include <atomic>

namespace tavro {
namespace {

std::atomic<bool> fastMode{false};

}  // namespace

bool FastModeOn() { return fastMode.load(); }
void SetFastMode(bool on) { fastMode = on; }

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
  return {QSysInfo::machineHostName(), ProgramVersion(), FastModeOn() ? QStringLiteral("fast") : QStringLiteral("spec"),
          OperatorLoginName()};
}

}  // namespace tavro
