#pragma once
// The dataset file: JSON, readable and versioned.
//   {"format": "tavro-dataset", "version": 1, "saved": "2026-03-01T10:00:00Z",
//    "program": "0.1.0", "unit": {"firmware": ..., "name": ..., "serial": ...,
//    "date": ..., "line": ...},
//    "parameters": [{"register": 4233, "name": "Max Level", "value": "1234.50",
//                    "words": [0, 17562]},
//                   {"register": 4245, "name": "Language", "value": "65535",
//                    "words": [65535], "raw": "outside its list"}, ...]}
// A file of this version or an older one loads; "words" may be left out
// (the value is then taken as typed). "raw" marks a value the unit held that
// the window cannot type: it loads as its words while the value still reads
// as they show. A file that does not parse, or whose
// entry is no value of its parameter, is refused with a message naming the
// first bad entry.
#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>

#include "datasets/model/dataset.h"

namespace tavro {

struct DatasetLoad {
  std::optional<Dataset> dataset;
  QString error;  // empty when loaded
};

QByteArray DatasetToJson(const Dataset& dataset);
DatasetLoad DatasetFromJson(const QByteArray& json);

// The same as an object inside another file (a recipe).
QJsonObject DatasetToObject(const Dataset& dataset);
DatasetLoad DatasetFromObject(const QJsonObject& object);

DatasetLoad LoadDatasetFile(const QString& path);
// Written whole or not at all (an existing file stays until the new one is
// complete), and only when it would load again; the reason when it could
// not be written.
std::optional<QString> SaveDatasetFile(const QString& path, const Dataset& dataset);
std::optional<QString> SaveFileWhole(const QString& path, const QByteArray& bytes);

// "parse error: unterminated string at byte 120" and the like.
QString JsonParseProblem(const QByteArray& json, QJsonObject* object);

}  // namespace tavro
