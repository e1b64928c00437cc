#pragma once
// `tavro records list|show|export ...`: the records window's questions for
// scripts, on the bench's database beside the executable (or --db).
//   list   [filters] [--limit N]   one run per line, tab-separated, newest first
//   show   <run-id>                the run, its fields and measurements
//   export [filters] [--output F]  CSV (one line per measurement) to F or stdout
// Filters: --serial S --work-order W --kind K --outcome O --from DAY --to DAY
// (days as YYYY-MM-DD, the bench's local days, both included).
#include <QString>
#include <QStringList>
#include <QTextStream>

namespace tavro {

// `arguments` after "records"; the exit status (0, 1 for a database or a
// run that cannot be read, 2 for arguments not understood).
int RunRecordsCommand(const QStringList& arguments, const QString& defaultDatabase, QTextStream& out,
                      QTextStream& err);

QString RecordsCommandHelp();

}  // namespace tavro
