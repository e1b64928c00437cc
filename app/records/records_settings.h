#pragma once
// Where the records go, as "Setting.ini" says: the bench's database beside
// the settings, and the line's server in a section of its own:
//   [RECORDS]
//   SERVER=host=records.line port=5432 dbname=tavro user=bench
//   STATION=Line 2 bench A
// (a libpq connection string; absent or empty: the runs stay on the bench;
// the station's name, stored with every run: the host's name when absent).
#include "app/settings/vx_ini.h"
#include "records/recorder/records_state.h"

namespace tavro {

inline constexpr char kRecordsSection[] = "RECORDS";
inline constexpr char kRecordsServerKey[] = "SERVER";
inline constexpr char kRecordsStationKey[] = "STATION";

RecordsOptions RecordsOptionsFromSettings(const vx_ini& settings, const QString& folder);

}  // namespace tavro
