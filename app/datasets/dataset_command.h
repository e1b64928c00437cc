#pragma once
// `tavro dataset save|diff|restore ...`: datasets for service scripts,
// without the window. The port and the address are given as on the strip;
// port names resolve through the "PORTS" section of "Setting.ini" beside
// the executable, and a restore is recorded in the bench's records there.
//   save    --port P [--id N] [--baud B] --output FILE
//   diff    FILE [FILE2]            two files, or the device at --port and FILE
//   restore FILE --port P [--id N] [--baud B] [--with-unit-data]
// and with --hart each device verb goes over the HART modem on the port.
#include <QString>
#include <QStringList>
#include <QTextStream>

namespace tavro {

// `arguments` after "dataset"; `folder` holds "Setting.ini" and the records.
// Exit status: 0 done (diff: no differences), 1 failed (diff: differences
// found), 2 arguments not understood or a file or device that cannot be read.
// `folder` holds the settings; the records go to `recordsFolder` (the
// settings' folder when empty).
int RunDatasetCommand(const QStringList& arguments, const QString& folder, QTextStream& out, QTextStream& err,
                      const QString& recordsFolder = {});

QString DatasetCommandHelp();

}  // namespace tavro
