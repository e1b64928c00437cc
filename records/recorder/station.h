#pragma once
// The station a run is recorded on: this host, this program's version, the
// line's mode and the operator's login name.
#include <QString>

#include "records/model/run_record.h"

namespace tavro {

// Whether the station runs in fast mode; spec mode until the application
// says otherwise when it opens the records.
bool FastModeOn();
void SetFastMode(bool on);

QString ProgramVersion();
QString OperatorLoginName();
StationIdentity ThisStation();

}  // namespace tavro
