#pragma once
// Runs written to a CSV file for a spreadsheet: the byte-order mark, the
// header, each run's lines. Written under a temporary name, every write
// checked, and put in place only when whole: a full disk or a folder that
// cannot be written leaves no short file under the name asked for, and
// whatever stood there before stays as it was.
#include <QString>
#include <vector>

#include "records/store/local_store.h"

namespace tavro {

// How many runs were written; nullopt with the reason in `error`.
std::optional<int> ExportRunsCsv(LocalStore& store, const std::vector<QString>& runIds, const QString& path,
                                 QString* error);

}  // namespace tavro
