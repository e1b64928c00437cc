#include "procedures/stage_settings.h"

namespace tavro {

// Returns one shared instance, created on first use and kept for the life of the program.
StageSettings& stageSettings() {
  static StageSettings settings;
  return settings;
}

}  // namespace tavro
