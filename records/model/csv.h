#pragma once
// Runs as CSV for a spreadsheet or a script: one line per measurement, the
// run's columns repeated on each (a run without measurements has one line).
// Texts that a spreadsheet would take for a formula are written with a
// leading apostrophe, so a work order typed as "=..." stays text.
#include <QString>
#include <vector>

#include "records/model/run_record.h"

namespace tavro {

// The byte-order mark a file of runs starts with: a spreadsheet on Windows
// then reads its texts (Chinese among them) as UTF-8.
inline constexpr char kCsvByteOrderMark[] = "\xEF\xBB\xBF";

QString CsvHeader();
QString CsvLines(const RunRecord& run);

// One field, quoted when it holds a comma, a quote or a line end.
QString CsvField(const QString& text);

}  // namespace tavro
