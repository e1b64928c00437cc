#pragma once
// The office engine's scratch folders (its profile, the template's copy, its
// temporary files and the bridge's log): one per workbook, in the system's
// temporary folder, named after the process that made it. A process that
// was killed cannot remove its own; the next one that opens a workbook
// removes those whose process is gone.
#include <QString>

namespace tavro {

// The pattern for QTemporaryDir: "<temp>/tavro-office-<pid>-XXXXXX".
QString OfficeScratchPattern();

// Removes the scratch folders of processes that no longer run; the number
// removed.
int RemoveStaleOfficeScratch();

// Whether a process with this id runs (false for ids that cannot be one).
bool ProcessRuns(qint64 pid);

}  // namespace tavro
