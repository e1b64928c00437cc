#pragma once
// The steps the writer could not commit before the program ended (the
// database locked by another program, a full disk), kept in a file beside
// the database that the next start commits and then removes. One JSON
// object per line after a header line; written whole to a temporary name
// and renamed, so a crash while writing leaves the file before it.
#include <QString>
#include <optional>
#include <vector>

#include "records/store/run_steps.h"

namespace tavro {

// "<database>.unsaved".
QString KeptStepsPath(const QString& databasePath);

// Replaces the file with `steps`; false with the reason in `error`.
bool SaveKeptSteps(const QString& path, const std::vector<RunStep>& steps, QString* error);

// The steps in order; nullopt with the reason in `error` for a file that is
// not one of these (its first bad line named).
std::optional<std::vector<RunStep>> LoadKeptSteps(const QString& path, QString* error);

}  // namespace tavro
