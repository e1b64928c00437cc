/*
 * Writes the active recipe's dataset to the unit before a one-button chain. On failure it stores
 * that failure in the procedure state as the chain's last outcome, so the chain's record ends with
 * it.
 */
#include "procedures/recipe_write.h"

#include "datasets/device/recipe_state.h"
#include "datasets/device/window_dataset.h"
#include "link/message_box.h"
#include "procedures/procedure_state.h"
#include "records/recorder/recorder.h"

namespace tavro {

bool WriteLineRecipe() {
  const RecipeState& recipes = recipeState();
  // With no active recipe there is nothing to write, and the chain goes on.
  if (!recipes.active) return true;
  ProcedureState& state = procedureState();
  // The recipe is named in the chain's record only while a one-button run has one.
  if (!state.one_button_run.isEmpty()) RecordField(state.one_button_run, QStringLiteral("recipe"), recipes.active->model);
  const RestoreOutcome outcome =
      RestoreOnWindowLine(recipes.active->dataset, recipes.activeFile, recipes.active->model, state.one_button_run);
  if (outcome.ok) return true;
  // Marked as a dataset-write error, so OneButtonRecord keeps this error and its message instead
  // of looking for a QC verdict.
  state.one_button_last = Outcome::kError;
  state.one_button_last_kind = RunKind::kDatasetWrite;
  state.one_button_message = QStringLiteral("recipe ") + recipes.active->model + QStringLiteral(": ") + outcome.message;
  ShowMessage(state.one_button_message.toStdString());
  return false;
}

}  // namespace tavro
