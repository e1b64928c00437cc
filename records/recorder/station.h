#pragma once
// The station a run is recorded on: this host, this program's version, the
// line's mode, the operator's login name and the station's name ("Setting.ini"
// names it; the host's name when it does not).
#include <QString>

#include "records/model/run_record.h"

namespace tavro {

QString ProgramVersion();
QString OperatorLoginName();
StationIdentity ThisStation();
// The station's name from now on; empty: the host's name.
void SetStationName(const QString& name);
QString StationName();

}  // namespace tavro
