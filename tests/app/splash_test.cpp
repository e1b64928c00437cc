// The splash shows for 3000 ms of real time, then hands over to the main
// window.
#include <QTest>
#include <chrono>
#include <vector>

#include "app/shell/shell_state.h"
#include "app/shell/tform2.h"
#include "tests/app/app_fixture.h"
#include "tests/support/timing_verdict.h"

namespace tavro::test {
namespace {

TEST_F(MainWindowTest, SplashHandsOverAfterThreeSeconds) {
  shellState().engineering_mode = false;
  std::vector<double> samples;
  for (int i = 0; i < 3; ++i) {
    form = std::make_unique<TForm1>();
    form->FormCreate();
    // From before the splash exists: its timer starts with it.
    const auto start = std::chrono::steady_clock::now();
    TForm2 splash(form.get());
    EXPECT_EQ(splash.Timer1.timerType(), Qt::PreciseTimer);
    splash.show();
    EXPECT_EQ(splash.size(), QSize(405, 303));
    EXPECT_FALSE(form->isVisible());
    // The splash shows until the window does; the strict lower bound below
    // says it was not before 3000 ms.
    bool neitherShown = false;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          neitherShown = neitherShown || (!splash.isVisible() && !form->isVisible());
          return form->isVisible();
        },
        5000));
    samples.push_back(MsSince(start));
    EXPECT_FALSE(neitherShown);
    EXPECT_FALSE(splash.isVisible());
    EXPECT_FALSE(splash.Timer1.isActive());
    form.reset();
  }
  // Never before 3000 ms; the hand-over is seen within a step of the
  // wait's 10 ms polling.
  EXPECT_TRUE(WithinTiming(samples, {3000, 3100, 4000}));
}

}  // namespace
}  // namespace tavro::test
