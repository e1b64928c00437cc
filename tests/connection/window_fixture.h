#pragma once
// The real main window offscreen for the connection tests (the shared
// window fixture); the event pump of the waits runs the operator's script.
#include "tests/connection/operator_script.h"
#include "tests/support/window_test.h"
#include "widgets/main_window_handles.h"

namespace tavro::test {

// The operator's actions, through the window's own handlers.
void Click(StripButton button);
void ClickButton(int button);

class ConnectionWindowTest : public WindowTest {
 protected:
  // Waits of the live monitor run this much faster (the serial time-outs
  // never scale). Set before SetUp runs, in the test's constructor.
  double timeScale = 0.05;
  // Replies end at their complete frame (link/fast_mode.h) unless a test is
  // about the line's silence or the design's timings: those set false.
  bool fastMode = true;

  void SetUp() override;
  void TearDown() override;

  OperatorScript script;
};

}  // namespace tavro::test
