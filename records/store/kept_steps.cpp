/*
 * Saves a list of run steps to a file and reads them back, one JSON object per line after a header
 * line that carries the format number. SaveKeptSteps turns each step variant into an object keyed
 * by its kind ("begin", "measurement", "field", "attachment", "end") through StepJson.
 * LoadKeptSteps parses each later line back through StepFrom, which checks what each kind needs.
 * One bad line refuses the whole file instead of dropping that step, so the caller gets every step
 * in its order or none. Numbers that are absent or not finite travel as JSON null and come back
 * empty.
 */
#include "records/store/kept_steps.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <cmath>

namespace tavro {
namespace {

// LoadKeptSteps refuses a file whose first line lacks this key or holds another number under it.
constexpr char kHeaderKey[] = "tavro_unsaved_steps";
constexpr int kFormat = 1;

// Merges the lambdas in StepJson into one visitor for std::visit. The deduction guide below lets
// it be built from a braced list of lambdas without naming their types.
template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// JSON has no NaN or infinity, so those and nullopt all become null. A NaN value therefore comes
// back from the file as nullopt, not as NaN.
QJsonValue Number(std::optional<double> value) {
  if (!value || !std::isfinite(*value)) return QJsonValue::Null;
  return *value;
}

// Only a JSON number counts: a missing key, a null or a string gives nullopt, not 0.
std::optional<double> NumberFrom(const QJsonValue& value) {
  if (!value.isDouble()) return std::nullopt;
  return value.toDouble();
}

QJsonObject MeasurementJson(const Measurement& m) {
  return {{"seq", m.seq},
          {"step", m.step},
          {"name", m.name},
          {"value", Number(m.value)},
          {"previous", Number(m.previous)},
          {"unit", m.unit},
          {"low", Number(m.low)},
          {"high", Number(m.high)},
          {"position", Number(m.position)},
          {"verdict", VerdictText(m.verdict)},
          {"text", m.text},
          {"taken_at", StoredTime(m.takenAt)}};
}

// Nothing is checked here: missing keys give 0, empty text or nullopt. StepFrom refuses the result
// when seq is not positive or taken_at does not parse.
Measurement MeasurementFrom(const QJsonObject& o) {
  Measurement m;
  m.seq = o["seq"].toInt();
  m.step = o["step"].toString();
  m.name = o["name"].toString();
  m.value = NumberFrom(o["value"]);
  m.previous = NumberFrom(o["previous"]);
  m.unit = o["unit"].toString();
  m.low = NumberFrom(o["low"]);
  m.high = NumberFrom(o["high"]);
  m.position = NumberFrom(o["position"]);
  m.verdict = VerdictFromText(o["verdict"].toString());
  m.text = o["text"].toString();
  m.takenAt = TimeFromStored(o["taken_at"].toString());
  return m;
}

// Unit, station and instruments go out as positional arrays. Their order must match the indexes
// BeginFrom reads back, or values land in the wrong members without any error.
QJsonObject HeaderJson(const RunRecord& run, const RunOwner& owner) {
  QJsonArray fields;
  for (const RunField& field : run.fields) fields.append(QJsonArray{field.name, field.value});
  return {{"id", run.id},
          {"parent_id", run.parentId},
          {"kind", KindText(run.kind)},
          {"started_at", StoredTime(run.startedAt)},
          {"unit", QJsonArray{run.unit.name, run.unit.model, run.unit.date, run.unit.workOrder, run.unit.customer,
                              run.unit.firmware, run.unit.deviceName, run.unit.deviceSerial, run.unit.deviceDate}},
          {"station", QJsonArray{run.station.host, run.station.version, run.station.mode, run.station.operatorName,
                                 run.station.name}},
          {"instruments", QJsonArray{run.instruments.meter, run.instruments.stageKind, run.instruments.stagePort,
                                     run.instruments.transmitterLine}},
          {"fields", fields},
          {"owner", owner.Text()}};
}

// Nine, five and four texts: what the header's arrays hold.
bool Texts(const QJsonValue& value, qsizetype count, QStringList* texts) {
  // toArray of a value that is not an array gives an empty array, so the size check refuses it.
  const QJsonArray array = value.toArray();
  if (array.size() != count) return false;
  for (const QJsonValue& item : array) {
    if (!item.isString()) return false;
    texts->append(item.toString());
  }
  return true;
}

// The id, kind, owner, the three arrays and a valid started_at are required. A missing parent_id
// gives empty text, and missing fields give none.
std::optional<BeginStep> BeginFrom(const QJsonObject& o) {
  BeginStep step;
  RunRecord& run = step.header;
  run.id = o["id"].toString();
  run.parentId = o["parent_id"].toString();
  const std::optional<RunKind> kind = KindFromText(o["kind"].toString());
  const std::optional<RunOwner> owner = RunOwner::FromText(o["owner"].toString());
  QStringList unit, station, instruments;
  if (run.id.isEmpty() || !kind || !owner || !Texts(o["unit"], 9, &unit) || !Texts(o["station"], 5, &station) ||
      !Texts(o["instruments"], 4, &instruments)) {
    return std::nullopt;
  }
  run.kind = *kind;
  run.startedAt = TimeFromStored(o["started_at"].toString());
  if (!run.startedAt.isValid()) return std::nullopt;
  run.unit = {unit[0], unit[1], unit[2], unit[3], unit[4], unit[5], unit[6], unit[7], unit[8]};
  run.station = {station[0], station[1], station[2], station[3], station[4]};
  run.instruments = {instruments[0], instruments[1], instruments[2], instruments[3]};
  // A field entry that is not a two-item array refuses the whole begin step.
  for (const QJsonValue& field : o["fields"].toArray()) {
    const QJsonArray pair = field.toArray();
    if (pair.size() != 2) return std::nullopt;
    run.fields.push_back({pair[0].toString(), pair[1].toString()});
  }
  step.owner = *owner;
  return step;
}

// A begin step carries no "run" key, since its header holds the id. Every other kind names its run
// under "run", and attachment bytes travel as base64 text.
QJsonObject StepJson(const RunStep& step) {
  return std::visit(
      Overloaded{
          [](const BeginStep& s) { return QJsonObject{{"begin", HeaderJson(s.header, s.owner)}}; },
          [](const MeasurementStep& s) {
            return QJsonObject{{"run", s.runId}, {"measurement", MeasurementJson(s.measurement)}};
          },
          [](const FieldStep& s) {
            return QJsonObject{{"run", s.runId}, {"field", QJsonArray{s.field.name, s.field.value}}};
          },
          [](const AttachmentStep& s) {
            return QJsonObject{{"run", s.runId},
                               {"attachment", QJsonArray{s.attachment.name, s.attachment.contentType,
                                                         QString::fromLatin1(s.attachment.data.toBase64())}}};
          },
          [](const EndStep& s) {
            return QJsonObject{{"run", s.runId},
                               {"end", QJsonArray{StoredTime(s.endedAt), OutcomeText(s.outcome), s.message}}};
          },
      },
      step);
}

// "begin" is tested first, by presence alone. The rest are tried by the type of their key in the
// order measurement, field, attachment, end; the first match wins. An object with none of them
// gives nullopt.
std::optional<RunStep> StepFrom(const QJsonObject& o) {
  if (o.contains("begin")) {
    if (std::optional<BeginStep> begin = BeginFrom(o["begin"].toObject())) return *begin;
    return std::nullopt;
  }
  const QString run = o["run"].toString();
  if (run.isEmpty()) return std::nullopt;
  if (o["measurement"].isObject()) {
    Measurement m = MeasurementFrom(o["measurement"].toObject());
    if (m.seq <= 0 || !m.takenAt.isValid()) return std::nullopt;
    return MeasurementStep{run, std::move(m)};
  }
  if (o["field"].isArray()) {
    const QJsonArray pair = o["field"].toArray();
    if (pair.size() != 2 || !pair[0].isString() || !pair[1].isString()) return std::nullopt;
    return FieldStep{run, {pair[0].toString(), pair[1].toString()}};
  }
  if (o["attachment"].isArray()) {
    const QJsonArray a = o["attachment"].toArray();
    if (a.size() != 3 || !a[0].isString() || !a[2].isString()) return std::nullopt;
    return AttachmentStep{run, {a[0].toString(), a[1].toString(), QByteArray::fromBase64(a[2].toString().toLatin1())}};
  }
  if (o["end"].isArray()) {
    const QJsonArray e = o["end"].toArray();
    // The end array is [ended_at, outcome, message]; the message is not required to be a string.
    if (e.size() != 3) return std::nullopt;
    const std::optional<Outcome> outcome = OutcomeFromText(e[1].toString());
    const QDateTime ended = TimeFromStored(e[0].toString());
    if (!outcome || !ended.isValid()) return std::nullopt;
    return EndStep{run, ended, *outcome, e[2].toString()};
  }
  return std::nullopt;
}

}  // namespace

// For example "/data/records.sqlite3" gives "/data/records.sqlite3.unsaved".
QString KeptStepsPath(const QString& databasePath) { return databasePath + QStringLiteral(".unsaved"); }

bool SaveKeptSteps(const QString& path, const std::vector<RunStep>& steps, QString* error) {
  // QSaveFile writes to a temporary file, and only commit replaces `path`. An empty `steps` still
  // writes a file holding the header line alone.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    *error = file.errorString();
    return false;
  }
  const auto put = [&](const QByteArray& line) { return file.write(line) == line.size(); };
  bool ok = put(QJsonDocument(QJsonObject{{kHeaderKey, kFormat}}).toJson(QJsonDocument::Compact) + '\n');
  for (const RunStep& step : steps) {
    // Stops at the first short write; the failure is reported below.
    if (!ok) break;
    ok = put(QJsonDocument(StepJson(step)).toJson(QJsonDocument::Compact) + '\n');
  }
  // The last lines wait in the file's buffer; a failure to write them at
  // the commit goes unseen there, so they are flushed and checked first.
  ok = ok && file.flush();
  if (!ok) {
    *error = file.errorString();
    // Discards the temporary file, so whatever stood at `path` stays as it was.
    file.cancelWriting();
    return false;
  }
  // A failed rename at the commit also leaves the earlier file in place.
  if (!file.commit()) {
    *error = file.errorString();
    return false;
  }
  return true;
}

std::optional<std::vector<RunStep>> LoadKeptSteps(const QString& path, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    *error = file.errorString();
    return std::nullopt;
  }
  // A trailing newline leaves an empty last element, which the blank-line check below skips.
  const QList<QByteArray> lines = file.readAll().split('\n');
  // An empty file gives an empty first line. That parses to a null document whose key reads as 0,
  // so it is refused like any foreign file.
  const QJsonDocument header = QJsonDocument::fromJson(lines.value(0));
  if (header.object()[kHeaderKey].toInt() != kFormat) {
    *error = QStringLiteral("not a file of unsaved run steps");
    return std::nullopt;
  }
  std::vector<RunStep> steps;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    if (lines[i].trimmed().isEmpty()) continue;
    QJsonParseError parse{};
    const QJsonDocument line = QJsonDocument::fromJson(lines[i], &parse);
    std::optional<RunStep> step;
    if (parse.error == QJsonParseError::NoError && line.isObject()) step = StepFrom(line.object());
    if (!step) {
      *error = QStringLiteral("line %1 is not a run step").arg(i + 1);
      return std::nullopt;
    }
    steps.push_back(std::move(*step));
  }
  return steps;
}

}  // namespace tavro
