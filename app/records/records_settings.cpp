/*
 * Fills RecordsOptions with the given folder and the trimmed SERVER and STATION values of the
 * RECORDS section. Keys that are absent read as empty.
 */
#include "app/settings/vx_ini.h"
#include "app/records/records_settings.h"

namespace tavro {

RecordsOptions RecordsOptionsFromSettings(const vx_ini& settings, const QString& folder) {
  RecordsOptions options;
  options.folder = folder;
  options.server = settings.Read(QString::fromLatin1(kRecordsSection), QString::fromLatin1(kRecordsServerKey), {})
                       .trimmed()
                       .toStdString();
  options.station =
      settings.Read(QString::fromLatin1(kRecordsSection), QString::fromLatin1(kRecordsStationKey), {}).trimmed();
  return options;
}

}  // namespace tavro
