// A recipe file as a line may have edited it: it loads or is refused with a
// reason, never both; what loads carries no unit-specific entry (they are
// named as ignored instead) and writes back to a file that loads the same.
#include "datasets/model/dataset_parameters.h"
#include "datasets/model/recipe.h"
#include "fuzz_support.h"

using namespace tavro;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray json(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const RecipeLoad load = RecipeFromJson(json);
  FUZZ_CHECK(load.recipe.has_value() == load.error.isEmpty());
  if (!load.recipe) return 0;

  Dataset copy = load.recipe->dataset;
  FUZZ_CHECK(RemoveUnitData(copy).isEmpty());

  const RecipeLoad again = RecipeFromJson(RecipeToJson(*load.recipe));
  if (!again.recipe) std::fprintf(stderr, "written back, refused: %s\n", qPrintable(again.error));
  FUZZ_CHECK(again.recipe.has_value());
  Recipe expected = *load.recipe;
  expected.ignored.clear();  // what was ignored is not written back
  FUZZ_CHECK(*again.recipe == expected);
  return 0;
}
