/*
 * Converts datasets to and from the JSON file form, and reads and writes the files. Loading checks
 * the format tag and the version, then each entry's register, value, words and raw mark, and
 * refuses duplicate registers. It finally applies the whole dataset to a scratch image, so any
 * entry that is no value of its parameter refuses the file. Saving serialises the dataset and
 * reloads that JSON through the same loader. It writes only if the reload succeeds, and it writes
 * through QSaveFile so the old file stays until the new one is committed.
 */
#include "datasets/model/dataset_file.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>

#include "datasets/model/dataset_parameters.h"

namespace tavro {
namespace {

constexpr char kFormat[] = "tavro-dataset";

// A value as text: the window's text, or a number someone typed bare.
std::optional<QString> ValueText(const QJsonValue& value) {
  if (value.isString()) return value.toString();
  // A bare JSON number is turned into text with up to 15 significant digits; for example, 1234.5
  // becomes "1234.5".
  if (value.isDouble()) return QString::number(value.toDouble(), 'g', 15);
  return std::nullopt;
}

std::optional<uint16_t> Word(const QJsonValue& value) {
  if (!value.isDouble()) return std::nullopt;
  const double number = value.toDouble();
  // Negatives, values over 65535 and fractions are refused. The round trip through uint32_t turns
  // a fraction such as 3.5 into 3, which then no longer equals the number. The range checks come
  // first, so the cast only sees values from 0 to 65535.
  if (number < 0 || number > 0xFFFF || number != static_cast<double>(static_cast<uint32_t>(number))) {
    return std::nullopt;
  }
  return static_cast<uint16_t>(number);
}

DatasetLoad Refused(const QString& error) { return {std::nullopt, error}; }

// A raw entry's flag as its words earn it: none when the words are a value
// of the parameter after all, or when the value was edited in the file (it
// is then taken as typed).
QString RawFlagOfWords(const DatasetEntry& entry) {
  const DatasetParameter* parameter = DatasetParameterAt(entry.reg);
  // An unknown register or a wrong word count gets no flag here; ApplyDataset refuses such an
  // entry later.
  if (parameter == nullptr || entry.words.size() != parameter->words) return {};
  RegisterImage image{};
  SetWords(image, *parameter, entry.words);
  // A value that no longer reads as its words show was edited in the file, so it is taken as
  // typed, without a flag.
  if (ShowValue(image, *parameter) != entry.value) return {};
  // This is empty when the words are a proper value of the parameter after all. A file's "raw"
  // mark is therefore kept only when the words earn it.
  return RawValueFlag(image, *parameter);
}

}  // namespace

QJsonObject DatasetToObject(const Dataset& dataset) {
  QJsonArray parameters;
  for (const DatasetEntry& entry : dataset.entries) {
    QJsonArray words;
    for (uint16_t word : entry.words) words.append(word);
    QJsonObject item{{"register", entry.reg}, {"name", entry.name}, {"value", entry.value}};
    // Words and raw are left out when they are empty. The loader reads a missing "words" as a
    // value to be taken as typed.
    if (!entry.words.empty()) item.insert("words", words);
    if (!entry.raw.isEmpty()) item.insert("raw", entry.raw);
    parameters.append(item);
  }
  return QJsonObject{
      {"format", kFormat},
      {"version", kDatasetVersion},
      {"saved", dataset.saved.toUTC().toString(Qt::ISODate)},
      {"program", dataset.program},
      {"unit", QJsonObject{{"firmware", dataset.unit.firmware},
                           {"name", dataset.unit.name},
                           {"serial", dataset.unit.serial},
                           {"date", dataset.unit.date},
                           {"line", dataset.unit.line}}},
      {"parameters", parameters},
  };
}

QByteArray DatasetToJson(const Dataset& dataset) {
  return QJsonDocument(DatasetToObject(dataset)).toJson(QJsonDocument::Indented);
}

DatasetLoad DatasetFromObject(const QJsonObject& object) {
  if (object.value("format").toString() != kFormat) {
    return Refused(QStringLiteral("not a dataset: \"format\" is not \"%1\"").arg(kFormat));
  }
  const QJsonValue version = object.value("version");
  const int number = version.toInt(-1);
  if (!version.isDouble() || number < 1 || number > kDatasetVersion || version.toDouble() != number) {
    return Refused(QStringLiteral("dataset version %1 is not one this program reads (1 to %2)")
                       .arg(version.isDouble() ? QString::number(version.toDouble()) : QStringLiteral("missing"))
                       .arg(kDatasetVersion));
  }
  Dataset dataset;
  dataset.version = number;
  // A missing or malformed "saved" gives an invalid QDateTime rather than a refusal. Missing
  // program and unit fields likewise become empty strings.
  dataset.saved = QDateTime::fromString(object.value("saved").toString(), Qt::ISODate);
  dataset.program = object.value("program").toString();
  const QJsonObject unit = object.value("unit").toObject();
  dataset.unit = {unit.value("firmware").toString(), unit.value("name").toString(),
                  unit.value("serial").toString(), unit.value("date").toString(),
                  unit.value("line").toString()};
  if (!object.value("parameters").isArray()) return Refused(QStringLiteral("no \"parameters\" list"));
  const QJsonArray parameters = object.value("parameters").toArray();
  for (qsizetype i = 0; i < parameters.size(); ++i) {
    const QJsonObject item = parameters[i].toObject();
    // Messages count entries from 1, so the first entry is "parameter 1".
    const QString label = QStringLiteral("parameter %1").arg(i + 1);
    const QJsonValue reg = item.value("register");
    const std::optional<uint16_t> regNumber = Word(reg);
    // A non-object item becomes an empty object above, so it is refused here with the same "no
    // register number" message.
    if (!parameters[i].isObject() || !regNumber) {
      return Refused(label + QStringLiteral(": no register number"));
    }
    DatasetEntry entry;
    entry.reg = *regNumber;
    entry.name = item.value("name").toString();
    const std::optional<QString> value = ValueText(item.value("value"));
    if (!value) return Refused(EntryLabel(entry.reg, entry.name) + QStringLiteral(": no value"));
    entry.value = *value;
    // A present "words" that is empty or is not an array is refused, unlike a missing one.
    if (item.contains("words")) {
      const QJsonArray words = item.value("words").toArray();
      for (const QJsonValue& word : words) {
        const std::optional<uint16_t> w = Word(word);
        if (!w) return Refused(EntryLabel(entry.reg, entry.name) + QStringLiteral(": a word is not 0-65535"));
        entry.words.push_back(*w);
      }
      if (entry.words.empty()) return Refused(EntryLabel(entry.reg, entry.name) + QStringLiteral(": no words"));
    }
    if (const QJsonValue raw = item.value("raw"); raw.isString() && !raw.toString().isEmpty()) {
      // The file's raw text is not kept as written; the flag is worked out again from the words.
      entry.raw = RawFlagOfWords(entry);
    }
    // A register given twice is refused even when the two entries carry different names.
    for (const DatasetEntry& earlier : dataset.entries) {
      if (earlier.reg == entry.reg) {
        return Refused(EntryLabel(entry.reg, entry.name) + QStringLiteral(": given twice"));
      }
    }
    dataset.entries.push_back(entry);
  }
  // Every value is held to its parameter before anything may be written.
  RegisterImage scratch{};
  // Applying the dataset to a zeroed scratch image holds every value to its parameter's range and
  // list before the dataset is handed out.
  if (const std::optional<QString> bad = ApplyDataset(dataset, scratch)) return Refused(*bad);
  return {dataset, {}};
}

QString JsonParseProblem(const QByteArray& json, QJsonObject* object) {
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(json, &error);
  if (error.error != QJsonParseError::NoError) {
    return QStringLiteral("not a readable file: %1 at byte %2").arg(error.errorString()).arg(error.offset);
  }
  if (!document.isObject()) return QStringLiteral("not a readable file: no object at the top");
  *object = document.object();
  return {};
}

DatasetLoad DatasetFromJson(const QByteArray& json) {
  QJsonObject object;
  if (const QString problem = JsonParseProblem(json, &object); !problem.isEmpty()) return Refused(problem);
  return DatasetFromObject(object);
}

DatasetLoad LoadDatasetFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return Refused(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
  }
  DatasetLoad load = DatasetFromJson(file.readAll());
  // Only a failed load gets the path prefixed to its message; a successful load keeps its empty
  // error.
  if (!load.dataset) load.error = path + QStringLiteral(": ") + load.error;
  return load;
}

std::optional<QString> SaveFileWhole(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  // A file smaller than its write buffer reaches the disk at the commit,
  // which does not see a write that fails there: flushed and checked first.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush() || !file.commit()) {
    return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
  }
  return std::nullopt;
}

std::optional<QString> SaveDatasetFile(const QString& path, const Dataset& dataset) {
  // A backup that would not load again is none: say so before anything is
  // replaced.
  const QByteArray json = DatasetToJson(dataset);
  // The JSON is checked by loading it again. For example, a product text with a character CP950
  // cannot hold fails here, and the existing file is left untouched.
  if (const DatasetLoad again = DatasetFromJson(json); !again.dataset) {
    return QStringLiteral("%1 not written: it would not load again: %2").arg(path, again.error);
  }
  return SaveFileWhole(path, json);
}

}  // namespace tavro
