#pragma once
// A recipe for a production line: a model's name, the dataset its units
// get, and the settings of the procedures on the Chart page (probe length,
// table positions, delays, QC plan and tolerance, output selection). One
// recipe per JSON file in a folder beside the settings, so a line can keep
// them under version control:
//   {"format": "tavro-recipe", "version": 1, "model": "TDR6-CA",
//    "settings": [{"field": 54, "name": "Probe Length", "value": "6000"}, ...],
//    "output": "Output 1", "dataset": {a dataset, as its own file holds it}}
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

#include "datasets/model/dataset.h"

namespace tavro {

inline constexpr int kRecipeVersion = 1;
inline constexpr char kRecipeFolderName[] = "RECIPES";

struct RecipeSetting {
  int field = 0;
  QString name;  // the field's label
  QString value;
  bool operator==(const RecipeSetting&) const = default;
};

struct Recipe {
  QString model;
  std::vector<RecipeSetting> settings;
  QString output;  // "Output 1" or "Output 2"; empty leaves the selection
  // Configuration only: a recipe never carries a unit's own calibration or
  // product texts (DatasetParameter::unitSpecific). A file that holds them
  // loads without them, and `ignored` names them for the operator.
  Dataset dataset;
  QStringList ignored = {};
  bool operator==(const Recipe&) const = default;
};

// How the procedures read a field of the Chart page: a whole number (a
// distance, a position, a delay in mm or ms) or a number with decimals (an
// accuracy, a tolerance).
enum class RecipeValue { kWhole, kReal };

// The Chart page's fields a recipe may set, with their labels, and the
// values each takes: a recipe's value is held to them when it loads, so a
// run never stops on a field it filled.
struct RecipeField {
  int field;
  const char* name;
  RecipeValue kind;
  double low, high;
};
extern const std::array<RecipeField, 14> kRecipeFields;
// Why `text` is no value of the field; nothing when it is one.
std::optional<QString> RecipeValueProblem(const RecipeField& field, const QString& text);
inline const QStringList kRecipeOutputs{QStringLiteral("Output 1"), QStringLiteral("Output 2")};

struct RecipeLoad {
  std::optional<Recipe> recipe;
  QString error;
};

// Written without the unit-specific entries.
QByteArray RecipeToJson(const Recipe& recipe);
// Refused like a dataset file, naming the first bad setting or entry.
RecipeLoad RecipeFromJson(const QByteArray& json);
RecipeLoad LoadRecipeFile(const QString& path);
std::optional<QString> SaveRecipeFile(const QString& path, const Recipe& recipe);

// The dataset's unit-specific entries taken out; their labels.
QStringList RemoveUnitData(Dataset& dataset);

// The recipe files of `folder` (*.json), by name.
QStringList RecipeFiles(const QString& folder);

}  // namespace tavro
