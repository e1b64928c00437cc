/*
 * Carries out the operator's clicks through the window's own caption widgets and brackets each
 * connection test. Setup installs the progress step, the wait scale and fast mode after the base
 * window setup; teardown removes them before the base teardown.
 */
#include "tests/connection/window_fixture.h"

#include "connection/control/link_state.h"
#include "link/clock.h"
#include "link/fast_mode.h"
#include "link/wait.h"

namespace tavro::test {

void Click(StripButton button) {
  ClickableLabel* caption = mainWindow().strip_buttons[button];
  ASSERT_NE(caption, nullptr);
  caption->click();
}

void ClickButton(int button) { Button(button).caption->click(); }

void ConnectionWindowTest::SetUp() {
  WindowTest::SetUp();
  SetProgressStep([] { StepProgressBar(); });
  // timeScale and fastMode are read only here, so a test must set them in its constructor.
  clock::SetTimeScale(timeScale);
  SetFastMode(fastMode);
}

void ConnectionWindowTest::TearDown() {
  // A loop that a failed assertion left running would hold the stack.
  linkState().modbusSyncActive = false;
  SetProgressStep(nullptr);
  WindowTest::TearDown();
}

}  // namespace tavro::test
