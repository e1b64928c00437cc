#include "widgets/main_window_handles.h"

#include <QWidget>

#include "skin_fixture.h"

namespace tavro {
namespace {

using MainWindowHandlesWithWindow = test::SkinFixture;

TEST_F(MainWindowHandlesWithWindow, LogAppendsAndProgressWrapsAtItsMaximum) {
  WriteAll();
  QWidget window;
  vx_richedit log(&window, 0, 0, 100, 300);
  QProgressBar bar(&window);
  bar.setRange(0, 10);
  bar.setValue(0);
  mainWindow().log_box = &log;
  mainWindow().progress_bar = &bar;

  LogLine("first");
  LogLine("second");
  EXPECT_EQ(log.lines(), QStringList({"first", "second"}));
  std::vector<int> seen;
  for (int i = 0; i < 12; ++i) {
    StepProgressBar();
    seen.push_back(bar.value());
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 1}));
  mainWindow() = MainWindowHandles{};
}

// Once the window is torn down its handles are cleared: the log and the bar
// it had are left alone (they may be gone), and nothing fails.
TEST_F(MainWindowHandlesWithWindow, LogAndProgressDoNothingOnceTheWindowIsGone) {
  WriteAll();
  QWidget window;
  vx_richedit log(&window, 0, 0, 100, 300);
  QProgressBar bar(&window);
  bar.setRange(0, 10);
  bar.setValue(3);
  mainWindow().log_box = &log;
  mainWindow().progress_bar = &bar;
  LogLine("while the window is there");
  StepProgressBar();
  mainWindow() = MainWindowHandles{};

  LogLine("nobody hears this");
  StepProgressBar();
  EXPECT_EQ(log.lines(), QStringList({"while the window is there"}));
  EXPECT_EQ(bar.value(), 4);
}

}  // namespace
}  // namespace tavro
