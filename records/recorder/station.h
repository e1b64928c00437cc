#pragma once
// The station a run is recorded on: this host, this program's version, the
// line's mode and the operator's login name.
#include <QString>

#include "records/model/run_record.h"

namespace tavro {

QString ProgramVersion();
QString OperatorLoginName();
StationIdentity ThisStation();

}  // namespace tavro
