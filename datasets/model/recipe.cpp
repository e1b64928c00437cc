/*
 * Reads, checks and writes production-line recipes as JSON. RecipeToJson strips the unit-specific
 * entries from a copy of the dataset and wraps it with the format tag, the version, the model, the
 * settings and the output. RecipeFromJson checks those same parts in turn and refuses at the first
 * problem, with a message naming it. A setting must match an entry of kRecipeFields by both field
 * number and label, and its value must convert and fall within that field's range. LoadRecipeFile
 * and SaveRecipeFile put a file around the text, and RecipeFiles lists a folder's candidates.
 */
#include "datasets/model/recipe.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonDocument>
#include <cstdint>
#include <limits>

#include "datasets/model/dataset_file.h"
#include "datasets/model/dataset_parameters.h"
#include "widgets/conversion.h"

namespace tavro {
namespace {

constexpr char kFormat[] = "tavro-recipe";

// A failed load carries no recipe, only the reason, so callers test `recipe` to tell success from
// failure.
RecipeLoad Refused(const QString& error) { return {std::nullopt, error}; }

// Linear search of the table by field number; nullptr for a number no field has, which
// RecipeFromJson reports as "no such setting".
const RecipeField* FieldOf(int field) {
  for (const RecipeField& f : kRecipeFields) {
    if (f.field == field) return &f;
  }
  return nullptr;
}

}  // namespace

namespace {

using enum RecipeValue;
// The procedures read the whole numbers as 32-bit integers; none of these
// is negative. Accuracy goes to the meter's check as a float.
constexpr double kWholeMax = std::numeric_limits<int32_t>::max();
// Upper bound of the kReal fields; the largest finite float.
constexpr double kRealMax = std::numeric_limits<float>::max();

}  // namespace

// Labels repeat (Interval at 61 and 65, Delay Time at 57 and 68), so a setting is found by its
// field number, and its label only has to agree.
const std::array<RecipeField, 14> kRecipeFields{{
    {53, "Motor Offset", kWhole, 0, kWholeMax},
    {54, "Probe Length", kWhole, 0, kWholeMax},
    {55, "Low Point", kWhole, 0, kWholeMax},
    {56, "High Point", kWhole, 0, kWholeMax},
    {57, "Delay Time", kWhole, 0, kWholeMax},
    {60, "Distance", kWhole, 0, kWholeMax},
    {61, "Interval", kWhole, 0, kWholeMax},
    {62, "DT", kWhole, 0, kWholeMax},
    {63, "Accuracy", kReal, 0, kRealMax},
    {64, "Start Position", kWhole, 0, kWholeMax},
    {65, "Interval", kWhole, 0, kWholeMax},
    {66, "Tolerance", kReal, 0, kRealMax},
    {67, "End Position", kWhole, 0, kWholeMax},
    {68, "Delay Time", kWhole, 0, kWholeMax},
}};

std::optional<QString> RecipeValueProblem(const RecipeField& field, const QString& text) {
  double value = 0;
  try {
    // A text that does not convert throws EConvertError, and its message becomes the reason.
    value = field.kind == kWhole ? static_cast<double>(StrToInt(text)) : StrToFloat(text);
  } catch (const EConvertError& e) {
    return QString::fromStdString(e.what());
  }
  // Written as a negation so that a NaN, which fails both comparisons, is refused too. For
  // example, "-5" for Probe Length is refused as "-5 is out of range (0-2147483647)": precision 10
  // prints the int32 bound in full, while precision 6 prints the float bound as 3.40282e+38.
  if (!(value >= field.low && value <= field.high)) {
    return QStringLiteral("%1 is out of range (%2-%3)")
        .arg(text.trimmed())
        .arg(field.low, 0, 'g', 10)
        .arg(field.high, 0, 'g', field.kind == kWhole ? 10 : 6);
  }
  return std::nullopt;
}

QStringList RemoveUnitData(Dataset& dataset) {
  QStringList removed;
  // Removes in place and keeps the other entries in order; an entry whose register names no
  // parameter is kept.
  std::erase_if(dataset.entries, [&removed](const DatasetEntry& entry) {
    const DatasetParameter* parameter = DatasetParameterAt(entry.reg);
    if (parameter == nullptr || !parameter->unitSpecific) return false;
    removed << EntryLabel(entry.reg, entry.name);
    return true;
  });
  return removed;
}

QByteArray RecipeToJson(const Recipe& recipe) {
  // Works on a copy so the caller's recipe keeps its unit-specific entries; the removed labels are
  // not needed here.
  Dataset dataset = recipe.dataset;
  RemoveUnitData(dataset);
  QJsonArray settings;
  for (const RecipeSetting& s : recipe.settings) {
    settings.append(QJsonObject{{"field", s.field}, {"name", s.name}, {"value", s.value}});
  }
  const QJsonObject top{{"format", kFormat},
                        {"version", kRecipeVersion},
                        {"model", recipe.model},
                        {"settings", settings},
                        {"output", recipe.output},
                        {"dataset", DatasetToObject(dataset)}};
  return QJsonDocument(top).toJson(QJsonDocument::Indented);
}

RecipeLoad RecipeFromJson(const QByteArray& json) {
  QJsonObject top;
  if (const QString problem = JsonParseProblem(json, &top); !problem.isEmpty()) return Refused(problem);
  if (top.value("format").toString() != kFormat) {
    return Refused(QStringLiteral("not a recipe: \"format\" is not \"%1\"").arg(kFormat));
  }
  const QJsonValue version = top.value("version");
  // The version must be a JSON number that is a whole number from 1 to kRecipeVersion. For
  // example, 1.5 makes toInt(-1) give -1, so it is refused, and the message shows "1.5".
  if (!version.isDouble() || version.toInt(-1) < 1 || version.toInt(-1) > kRecipeVersion) {
    return Refused(QStringLiteral("recipe version %1 is not one this program reads (1 to %2)")
                       .arg(version.isDouble() ? QString::number(version.toDouble()) : QStringLiteral("missing"))
                       .arg(kRecipeVersion));
  }
  Recipe recipe;
  recipe.model = top.value("model").toString().trimmed();
  if (recipe.model.isEmpty()) return Refused(QStringLiteral("the recipe names no model"));
  for (const QJsonValue& value : top.value("settings").toArray()) {
    const QJsonObject item = value.toObject();
    // A missing field number becomes -1, which no RecipeField has. The value goes through
    // QVariant, so a JSON number such as 6000 is accepted as the text "6000".
    RecipeSetting setting{item.value("field").toInt(-1), item.value("name").toString(),
                          item.value("value").toVariant().toString()};
    const QString label = QStringLiteral("setting %1 \"%2\"").arg(setting.field).arg(setting.name);
    const RecipeField* field = FieldOf(setting.field);
    // The label is compared exactly, with no trimming or case folding.
    if (field == nullptr || setting.name != QString::fromUtf8(field->name)) {
      return Refused(label + QStringLiteral(": no such setting"));
    }
    if (const std::optional<QString> problem = RecipeValueProblem(*field, setting.value)) {
      return Refused(label + QStringLiteral(": ") + *problem);
    }
    recipe.settings.push_back(setting);
  }
  // A missing output reads as empty, which is allowed and leaves the current selection.
  recipe.output = top.value("output").toString();
  if (!recipe.output.isEmpty() && !kRecipeOutputs.contains(recipe.output)) {
    return Refused(QStringLiteral("output \"%1\" is not \"Output 1\" or \"Output 2\"").arg(recipe.output));
  }
  // The dataset is held to the same rules as a dataset file, and its error is prefixed with
  // "dataset: ".
  const DatasetLoad dataset = DatasetFromObject(top.value("dataset").toObject());
  if (!dataset.dataset) return Refused(QStringLiteral("dataset: ") + dataset.error);
  recipe.dataset = *dataset.dataset;
  // Left out rather than refused: the file stays as it is, the line keeps
  // its recipe, and the units keep their own calibration.
  recipe.ignored = RemoveUnitData(recipe.dataset);
  return {recipe, {}};
}

RecipeLoad LoadRecipeFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return Refused(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
  }
  RecipeLoad load = RecipeFromJson(file.readAll());
  // The path is prefixed only to a refusal from the content; a read failure already names it.
  if (!load.recipe) load.error = path + QStringLiteral(": ") + load.error;
  return load;
}

std::optional<QString> SaveRecipeFile(const QString& path, const Recipe& recipe) {
  return SaveFileWhole(path, RecipeToJson(recipe));
}

QStringList RecipeFiles(const QString& folder) {
  QStringList files;
  const QDir dir(folder);
  // Only regular files matching *.json, sorted by name and returned as full paths.
  for (const QString& name : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
    files << dir.filePath(name);
  }
  return files;
}

}  // namespace tavro
