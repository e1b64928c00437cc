#include "datasets/model/recipe.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonDocument>

#include "datasets/model/dataset_file.h"
#include "datasets/model/dataset_parameters.h"
#include "widgets/conversion.h"

namespace tavro {
namespace {

constexpr char kFormat[] = "tavro-recipe";

RecipeLoad Refused(const QString& error) { return {std::nullopt, error}; }

const RecipeField* FieldOf(int field) {
  for (const RecipeField& f : kRecipeFields) {
    if (f.field == field) return &f;
  }
  return nullptr;
}

}  // namespace

const std::array<RecipeField, 14> kRecipeFields{{
    {53, "Motor Offset"},
    {54, "Probe Length"},
    {55, "Low Point"},
    {56, "High Point"},
    {57, "Delay Time"},
    {60, "Distance"},
    {61, "Interval"},
    {62, "DT"},
    {63, "Accuracy"},
    {64, "Start Position"},
    {65, "Interval"},
    {66, "Tolerance"},
    {67, "End Position"},
    {68, "Delay Time"},
}};

QStringList RemoveUnitData(Dataset& dataset) {
  QStringList removed;
  std::erase_if(dataset.entries, [&removed](const DatasetEntry& entry) {
    const DatasetParameter* parameter = DatasetParameterAt(entry.reg);
    if (parameter == nullptr || !parameter->unitSpecific) return false;
    removed << EntryLabel(entry.reg, entry.name);
    return true;
  });
  return removed;
}

QByteArray RecipeToJson(const Recipe& recipe) {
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
    RecipeSetting setting{item.value("field").toInt(-1), item.value("name").toString(),
                          item.value("value").toVariant().toString()};
    const QString label = QStringLiteral("setting %1 \"%2\"").arg(setting.field).arg(setting.name);
    const RecipeField* field = FieldOf(setting.field);
    if (field == nullptr || setting.name != QString::fromUtf8(field->name)) {
      return Refused(label + QStringLiteral(": no such setting"));
    }
    try {
      StrToFloat(setting.value);
    } catch (const EConvertError& e) {
      return Refused(label + QStringLiteral(": ") + QString::fromStdString(e.what()));
    }
    recipe.settings.push_back(setting);
  }
  recipe.output = top.value("output").toString();
  if (!recipe.output.isEmpty() && !kRecipeOutputs.contains(recipe.output)) {
    return Refused(QStringLiteral("output \"%1\" is not \"Output 1\" or \"Output 2\"").arg(recipe.output));
  }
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
  if (!load.recipe) load.error = path + QStringLiteral(": ") + load.error;
  return load;
}

std::optional<QString> SaveRecipeFile(const QString& path, const Recipe& recipe) {
  return SaveFileWhole(path, RecipeToJson(recipe));
}

QStringList RecipeFiles(const QString& folder) {
  QStringList files;
  const QDir dir(folder);
  for (const QString& name : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
    files << dir.filePath(name);
  }
  return files;
}

}  // namespace tavro
