// The hooks start-up installs, called from a second thread as the HART
// monitor would: the message and the progress step reach the user-interface
// thread later, without the caller waiting; the pump does nothing there.
#include "app/shell/ui_thread.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

#include <thread>

namespace tavro {
namespace {

class UiThreadHooks : public ::testing::Test {
 protected:
  void TearDown() override {
    SetMessageHandler(nullptr);
    SetEventPump(nullptr);
    SetProgressStep(nullptr);
  }
  std::vector<std::string> shown;
  std::vector<QThread*> shownOn;
  int steps = 0;
  int pumps = 0;
};

TEST_F(UiThreadHooks, FromAnotherThreadMessagesAndStepsAreHandedOverAndThePumpIsSkipped) {
  SetMessageHandler(HandedToUiThread([this](const std::string& text) {
    shown.push_back(text);
    shownOn.push_back(QThread::currentThread());
  }));
  SetProgressStep(HandedToUiThread([this] { ++steps; }));
  SetEventPump(OnlyOnUiThread([this] { ++pumps; }));

  std::thread worker([] {
    ShowMessage("寫入失敗");  // returns at once: nobody waits for a box here
    StepProgress();
    PumpEvents();
  });
  worker.join();
  EXPECT_TRUE(shown.empty()) << "shown on the worker's thread";
  EXPECT_EQ(steps, 0);

  QCoreApplication::processEvents();
  EXPECT_EQ(shown, std::vector<std::string>{"寫入失敗"});
  ASSERT_EQ(shownOn.size(), 1u);
  EXPECT_EQ(shownOn[0], QCoreApplication::instance()->thread());
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(pumps, 0);

  // On the user-interface thread everything runs at once.
  ShowMessage("Reading Error");
  StepProgress();
  PumpEvents();
  EXPECT_EQ(shown.size(), 2u);
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(pumps, 1);
}

}  // namespace
}  // namespace tavro
