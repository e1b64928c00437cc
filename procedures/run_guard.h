#pragma once
// A run that ends by an exception (a field whose text does not convert,
// read at a checkpoint after the run's button already showed its running
// caption) must not leave that caption behind: the next click on the
// button would be taken for a stop and close the transmitter link. The
// error itself goes on to the top-level handler, which shows it.
#include <QString>
#include <functional>

#include "widgets/window_controls.h"

namespace tavro {

// Runs `run`; on an exception sets `button` back to `idleCaption`, runs
// `cleanUp` (closing the meter, say) and rethrows.
template <typename Run>
auto RestoringCaptionOnError(int button, const QString& idleCaption, const std::function<void()>& cleanUp,
                             Run&& run) -> decltype(run()) {
  try {
    return run();
  } catch (...) {
    SetButtonCaption(button, idleCaption);
    if (cleanUp) cleanUp();
    throw;
  }
}

}  // namespace tavro
