#pragma once
// The recipe the line works to: chosen in the datasets window, it filled
// the Chart page's fields, and the one-button run writes its dataset first.
#include <QString>
#include <optional>

#include "datasets/model/recipe.h"

namespace tavro {

struct RecipeState {
  std::optional<Recipe> active;
  QString activeFile;

  // As at start: no recipe.
  void Reset();
};

RecipeState& recipeState();

}  // namespace tavro
