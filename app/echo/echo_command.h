#pragma once
// `tavro echo ...`: golden curves and echo checks for scripts, on curve
// files (the CSV of analysis/model/curve_csv.h), without the window.
//   golden build CURVE.csv CURVE.csv CURVE.csv ... -o FILE [--model M] [--margin COUNTS]
//   check CURVE.csv --golden FILE
#include <QString>
#include <QStringList>
#include <QTextStream>

namespace tavro {

// `arguments` after "echo". Exit status: 0 done (check: pass), 1 the golden
// curve could not be built or the curve failed its check, 2 arguments not
// understood or a file that cannot be read or written.
int RunEchoCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);

QString EchoCommandHelp();

}  // namespace tavro
