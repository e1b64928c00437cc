#include "records/store/run_export.h"

#include <QSaveFile>

#include "records/model/csv.h"

namespace tavro {

std::optional<int> ExportRunsCsv(LocalStore& store, const std::vector<QString>& runIds, const QString& path,
                                 QString* error) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    *error = file.errorString();
    return std::nullopt;
  }
  const auto put = [&](const QByteArray& bytes) { return file.write(bytes) == bytes.size(); };
  bool ok = put(QByteArray(kCsvByteOrderMark)) && put(CsvHeader().toUtf8());
  int written = 0;
  for (const QString& id : runIds) {
    if (!ok) break;
    const std::optional<RunRecord> run = store.LoadRun(id);
    if (!run) continue;
    ok = put(CsvLines(*run).toUtf8());
    ++written;
  }
  // The last writes wait in the file's buffer: a failure to flush them at
  // the commit is not seen by it, so they are flushed and checked here.
  ok = ok && file.flush();
  if (ok && file.commit()) return written;
  *error = file.errorString();
  if (error->isEmpty() || error->startsWith(QStringLiteral("Unknown"))) {
    *error = QStringLiteral("the disk took only part of it");
  }
  if (ok) return std::nullopt;
  file.cancelWriting();
  return std::nullopt;
}

}  // namespace tavro
