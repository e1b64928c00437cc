#pragma once
// The one-button run on a line that works to a recipe writes the recipe's
// parameters first, in one checked block write, and names the recipe in
// its record. False when they did not all go in: the chain then ends with
// the reason, before the table moves.
namespace tavro {

bool WriteLineRecipe();

}  // namespace tavro
