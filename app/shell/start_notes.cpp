/*
 * Builds the start-up notes from the given facts alone. It adds the two file-place lines when
 * files are not beside the program, and the two hardware hints on a first start with no port named
 * and no simulated bench.
 */
#include "app/shell/start_notes.h"

namespace tavro {

QStringList StartNotes(const StartFacts& facts) {
  QStringList notes;
  if (!facts.places.besideProgram) {
    notes << QStringLiteral("Settings are kept in %1").arg(facts.settingsFile)
          << QStringLiteral("Reports, exports and records are saved under %1").arg(facts.places.data);
  }
  if (facts.firstStart && !facts.hardwareNamed && !facts.simulatedBench) {
    notes << QStringLiteral("No hardware is named. To try the tool without it, start it on the simulated bench: "
                            "tavro --simulated-bench")
          << QStringLiteral("Name real ports with --port COMn=/dev/path, or in the [PORTS] section of %1")
                 .arg(facts.settingsFile);
  }
  return notes;
}

}  // namespace tavro
