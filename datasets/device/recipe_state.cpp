/*
 * One process-wide recipe state, created on first use; Reset clears the recipe and its file
 * together.
 */
#include "datasets/device/recipe_state.h"

namespace tavro {

void RecipeState::Reset() {
  active.reset();
  activeFile.clear();
}

RecipeState& recipeState() {
  static RecipeState state;
  return state;
}

}  // namespace tavro
