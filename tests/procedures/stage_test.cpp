// The motion stage operations on each table kind, end to end: what the
// simulated drive or controller receives for each button.
#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <thread>

#include "app/dispatch/dispatcher.h"
#include "widgets/window_controls.h"
#include "procedures/procedure_activity.h"
#include "procedures/procedure_state.h"
#include "procedures/stage_operations.h"
#include "tests/procedures/procedure_fixture.h"
#include "widgets/main_window_handles.h"

namespace tavro::test {
namespace {

const Writes kInitial6m{{542, 5}, {522, 1}, {774, 65281}, {304, 100}, {305, 30}, {303, 203}, {306, 0}, {307, 60536}};
const Writes kHome6m{{306, 0}, {307, 0}, {304, 100}, {305, 30}, {1031, 1}, {1031, 8193}};
const Writes kInitial4m{{542, 5}, {310, 10}, {290, 1000}, {291, 1000}, {292, 1000}, {300, 100}, {301, 52}, {4, 0}, {5, 1}};
const Writes kHome4m{{304, 50}, {305, 20}, {306, 0}, {307, 60536}, {1031, 1}, {1031, 8193}};

Writes Move(uint16_t high, uint16_t low, uint16_t speed) {
  return {{271, high}, {272, low}, {548, speed}, {1031, 1}, {1031, 257}};
}

bool StageButtonsEnabled(bool enabled) {
  for (int k : {0, 1, 3, 4, 5}) {
    if (Button(k).caption->isEnabled() != enabled) return false;
  }
  return Button(2).caption->isEnabled();
}

// At real speed: the stage operations have no long waits, only the 2 m
// controller's pauses between commands.
class StageTest : public ProcedureBenchTest {
 protected:
  StageTest() { timeScale = 1.0; }
};

class Stage6mTest : public StageTest {};

TEST_F(Stage6mTest, ConnectInitialOrgMoveToAndStop) {
  ASSERT_TRUE(StageButtonsEnabled(false));
  ClickButton(2);
  EXPECT_EQ(Button(2).caption->text(), "Stop");
  EXPECT_TRUE(StageButtonsEnabled(true));
  EXPECT_EQ(Pairs(DriveWrites()), kInitial6m);

  bench->servoDrive()->ClearWrites();
  ClickButton(0);
  EXPECT_EQ(Pairs(DriveWrites()), kInitial6m);

  bench->servoDrive()->ClearWrites();
  ClickButton(1);
  EXPECT_EQ(Pairs(DriveWrites()), kHome6m);

  // 1225 mm less the offset 225: 1000 mm, 192307 pulses; "Delay Time" 150
  // is the speed.
  bench->servoDrive()->ClearWrites();
  SetFieldText(57, "150");
  SetFieldText(58, "1225");
  ClickButton(4);
  EXPECT_EQ(Pairs(DriveWrites()), Move(19, 2307, 150));

  bench->servoDrive()->ClearWrites();
  ClickButton(2);
  EXPECT_EQ(Pairs(DriveWrites()), (Writes{{1031, 0}}));
  EXPECT_FALSE(procedureState().stage_port_6m.IsOpen());
  EXPECT_EQ(Button(2).caption->text(), "Connect");
  EXPECT_TRUE(StageButtonsEnabled(false));
  EXPECT_TRUE(messages->messages.empty());
}

TEST_F(Stage6mTest, MoveToLimitsAndSpeed) {
  ClickButton(2);
  bench->servoDrive()->ClearWrites();
  struct Case {
    const char* moveTo;
    const char* delay;
    Writes writes;
    std::vector<std::string> messages;
  };
  // 5999 - 225 = 5774 mm: 1110384.6 pulses.
  for (const Case& c : {Case{"6000", "150", {}, {"超過可移動距離,請重新輸入"}},
                        Case{"5999", "10000", Move(111, 384, 200), {}},
                        Case{"5999", "150", Move(111, 384, 150), {}},
                        Case{"", "150", {}, {"請輸入移動距離"}}}) {
    messages->messages.clear();
    bench->servoDrive()->ClearWrites();
    SetFieldText(57, c.delay);
    SetFieldText(58, c.moveTo);
    StartMoveTo();  // Enter in "Move To"
    EXPECT_EQ(Pairs(DriveWrites()), c.writes) << c.moveTo << " / " << c.delay;
    EXPECT_EQ(messages->messages, c.messages) << c.moveTo;
  }
}

TEST_F(Stage6mTest, MoveToWithThePortClosedDoesNothing) {
  SetFieldText(58, "1225");
  StartMoveTo();
  EXPECT_TRUE(DriveWrites().empty());
  EXPECT_TRUE(messages->messages.empty());
}

// A failed read of 257 proves nothing about the drive: the bytes left in
// the reply buffer would read "set up". Every reply is corrupted here, so
// the drive carries out each write but the tool sees each fail: the drive
// is told to set itself up, and the writes that depend on a failed one are
// skipped.
TEST_F(Stage6mTest, FailedSetupReadCountsAsNotSetUp) {
  bench->SetFaults(sim::Device::kStage, {.wrongChecksum = true});
  ClickButton(2);
  EXPECT_EQ(Pairs(DriveWrites()),
            (Writes{{257, 1}, {542, 5}, {522, 1}, {774, 65281}, {304, 100}, {303, 203}, {306, 0}}));
  EXPECT_EQ(messages->messages, std::vector<std::string>{"please reset the power again"});
}

TEST_F(Stage6mTest, SteppedRunFromLowToHighPoint) {
  // Low 1000, High 1700, step 250, a step every tick: table positions 775,
  // then 1025 and 1275 at speed 1000; 1525 reaches High - offset (1475), so
  // the run ends with a move to the Low Point value itself (1000).
  ClickButton(2);
  SetFieldText(55, "1000");
  SetFieldText(56, "1700");
  SetFieldText(57, "0");
  SetFieldText(58, "250");
  bench->servoDrive()->ClearWrites();
  ClickButton(3);
  ASSERT_TRUE(form->Timer4.isActive());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (form->Timer4.isActive() && std::chrono::steady_clock::now() < deadline) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_FALSE(form->Timer4.isActive());
  Writes expected = Move(14, 9038, 200);  // 775 mm: 149038 pulses
  for (const Writes& step : {Move(19, 7115, 1000), Move(24, 5192, 1000), Move(19, 2307, 1000)}) {
    expected.insert(expected.end(), step.begin(), step.end());
  }
  EXPECT_EQ(Pairs(DriveWrites()), expected);
}

// Processes events for `ms`, as the window does while nothing else runs.
void RunEventsFor(int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// "Stop" ends the stepped run with the port: a "Connect" after it, with a
// step long due, moves nothing. The button shows the run while it goes.
TEST_F(Stage6mTest, TheSteppedRunEndsWhenThePortCloses) {
  ClickButton(2);
  SetFieldText(55, "1000");
  SetFieldText(56, "5000");
  SetFieldText(57, "0");  // a step every tick
  SetFieldText(58, "100");
  ClickButton(3);
  EXPECT_EQ(ButtonCaption(3), "Stepping...");
  EXPECT_TRUE(LogHas("Auto Test Start"));
  ClickButton(2);
  EXPECT_FALSE(form->Timer4.isActive());
  EXPECT_EQ(ButtonCaption(3), "Auto Test");
  EXPECT_TRUE(LogHas("Auto Test Stop: the Motor Port closed"));
  RunEventsFor(1200);
  ClickButton(2);
  bench->servoDrive()->ClearWrites();
  RunEventsFor(2500);
  EXPECT_TRUE(DriveWrites().empty());
  EXPECT_FALSE(form->Timer4.isActive());
}

// A field that does not convert in a tick: its message once, and the run
// ends instead of raising it again every second.
TEST_F(Stage6mTest, AFieldThatDoesNotConvertEndsTheSteppedRunOnce) {
  ClickButton(2);
  SetFieldText(55, "1000");
  SetFieldText(56, "5000");
  SetFieldText(57, "0");
  SetFieldText(58, "100");
  ClickButton(3);
  SetFieldText(56, "");
  RunEventsFor(3000);
  EXPECT_EQ(messages->messages, std::vector<std::string>{"'' is not a valid integer value"});
  EXPECT_FALSE(form->Timer4.isActive());
  EXPECT_EQ(ButtonCaption(3), "Auto Test");
  EXPECT_TRUE(LogHas("Auto Test Stop: a field does not convert"));
}

// Rebuilding the window (the engineering layout unlocked) keeps showing
// the table that is connected: its buttons enabled, "Stop" to close it.
TEST_F(Stage6mTest, ARebuiltWindowShowsTheConnectedTable) {
  ClickButton(2);
  form->FormDestroy();
  form->FormCreate();
  EXPECT_EQ(ButtonCaption(2), "Stop");
  EXPECT_TRUE(StageButtonsEnabled(true));
  ClickButton(2);
  EXPECT_FALSE(procedureState().stage_port_6m.IsOpen());
  EXPECT_EQ(ButtonCaption(2), "Connect");
}

// While a procedure measures, the buttons that move the table refuse.
TEST_F(Stage6mTest, TheTableStaysPutUnderARunningProcedure) {
  ClickButton(2);
  bench->servoDrive()->ClearWrites();
  SetButtonCaption(10, "TESTING.");
  SetFieldText(58, "1225");
  for (int button : {0, 1, 3, 4}) ClickButton(button);
  EXPECT_TRUE(DriveWrites().empty());
  EXPECT_EQ(messages->messages, std::vector<std::string>(4, kStageBusyMessage));
  EXPECT_FALSE(form->Timer4.isActive());
  SetButtonCaption(10, "Verify");
}

// A target below the motor offset, or past the table's travel, is refused
// on every table before anything is sent ("Move To" 0 with the offset 225
// would send 6328.6 mm to the 4 m table).
class StageReachTest : public StageTest, public ::testing::WithParamInterface<sim::StageKind> {
 protected:
  StageReachTest() { options.stageKind = GetParam(); }
  bool Servo() { return bench->servoDrive() != nullptr; }
  // What the stage received, once at least `atLeast` entries have: the 2 m
  // controller answers nothing, so its commands may still be on the way
  // when the click returns (a servo drive's writes are answered first).
  std::vector<std::string> Sent(size_t atLeast = 0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;) {
      std::vector<std::string> sent;
      if (Servo()) {
        for (const auto& [reg, value] : Pairs(DriveWrites())) {
          sent.push_back(std::to_string(reg) + "=" + std::to_string(value));
        }
      } else {
        sent = bench->asciiStage()->Commands();
      }
      if (sent.size() >= atLeast || std::chrono::steady_clock::now() > deadline) return sent;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  void ClearSent() {
    if (Servo()) bench->servoDrive()->ClearWrites();
    else bench->asciiStage()->ClearCommands();
  }
};

TEST_P(StageReachTest, TargetsOutOfReachAreRefusedBeforeAnythingIsSent) {
  ClickButton(2);  // Motor Offset 225
  ClearSent();
  for (const char* target : {"0", "224"}) {
    messages->messages.clear();
    SetFieldText(58, target);
    ClickButton(4);
    ASSERT_EQ(messages->messages.size(), 1u) << target;
    EXPECT_EQ(messages->messages[0].rfind("Target " + std::string(target) + " mm is out of the table's reach", 0), 0u)
        << messages->messages[0];
    EXPECT_TRUE(Sent().empty()) << target;
  }
  // The move of a procedure: refused, with its message.
  messages->messages.clear();
  EXPECT_FALSE(MoveTarget(100));
  EXPECT_EQ(messages->messages.size(), 1u);
  // At the offset itself the table goes to its zero. Its move is the first
  // thing the stage receives: nothing of the refusals came before it on
  // the line.
  SetFieldText(58, "225");
  ClickButton(4);
  const size_t moveEntries = Servo() ? 5 : 1;
  const std::vector<std::string> sent = Sent(moveEntries);
  ASSERT_EQ(sent.size(), moveEntries);
  EXPECT_EQ(sent.front(), Servo() ? "271=0" : "@01X0");
}

INSTANTIATE_TEST_SUITE_P(EveryTable, StageReachTest,
                         ::testing::Values(sim::StageKind::k6m, sim::StageKind::k4m, sim::StageKind::k2m));

class Stage4mTest : public StageTest {
 protected:
  Stage4mTest() { options.stageKind = sim::StageKind::k4m; }
};

TEST_F(Stage4mTest, ConnectOrgMoveToAutoTestAndStop) {
  ClickButton(2);
  EXPECT_EQ(Pairs(DriveWrites()), kInitial4m);
  EXPECT_TRUE(messages->messages.empty());

  bench->servoDrive()->ClearWrites();
  ClickButton(1);
  EXPECT_EQ(Pairs(DriveWrites()), kHome4m);

  // 1225 - 225 = 1000 mm: 10000 tenths at speed 1000, whatever the delay.
  bench->servoDrive()->ClearWrites();
  SetFieldText(57, "150");
  SetFieldText(58, "1225");
  ClickButton(4);
  EXPECT_EQ(Pairs(DriveWrites()), Move(10, 0, 1000));

  bench->servoDrive()->ClearWrites();
  ClickButton(3);
  EXPECT_EQ(Pairs(DriveWrites()), Move(0, 0, 1000));
  EXPECT_FALSE(form->Timer4.isActive());

  bench->servoDrive()->ClearWrites();
  ClickButton(2);
  EXPECT_TRUE(DriveWrites().empty());
  EXPECT_FALSE(procedureState().stage_port_4m.IsOpen());
  EXPECT_EQ(Button(2).caption->text(), "Connect");
}

class Stage4mFreshDriveTest : public StageTest {
 protected:
  Stage4mFreshDriveTest() {
    options.stageKind = sim::StageKind::k4m;
    options.stageSetUp = false;
  }
};

TEST_F(Stage4mFreshDriveTest, ConnectSetsTheDriveUpAndAsksForAPowerCycle) {
  ClickButton(2);
  EXPECT_EQ(Pairs(DriveWrites()), (Writes{{542, 5}, {257, 1}, {522, 101}, {527, 124}, {528, 123},
                                          {529, 122}, {774, 65281}, {303, 203}}));
  EXPECT_EQ(messages->messages, std::vector<std::string>{"The Power Supply of Servo Motor Must ReStart!!"});
  EXPECT_EQ(Button(2).caption->text(), "Stop");
}

class Stage2mTest : public StageTest {
 protected:
  Stage2mTest() { options.stageKind = sim::StageKind::k2m; }
  // The commands received, once `count` of them have: the controller
  // answers nothing, so the last ones may still be on the way when the
  // click returns.
  std::vector<std::string> Commands(size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (bench->asciiStage()->Commands().size() < count && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return bench->asciiStage()->Commands();
  }
};

TEST_F(Stage2mTest, AsciiCommandsOfEachButton) {
  ClickButton(2);
  EXPECT_EQ(Commands(5), (std::vector<std::string>{"@01HSPD=7000", "@01LSPD=1400", "@01PX=0", "@01EX=0", "@01abs"}));
  EXPECT_EQ(Button(2).caption->text(), "Stop");

  bench->asciiStage()->ClearCommands();
  ClickButton(1);
  SetFieldText(58, "1225");
  ClickButton(4);
  ClickButton(3);
  // 1000 mm: 7142 steps; "Auto Test" goes to 0 and starts no timer.
  EXPECT_EQ(Commands(3), (std::vector<std::string>{"@01H-", "@01X7142", "@01X0"}));
  EXPECT_FALSE(form->Timer4.isActive());

  ClickButton(2);
  EXPECT_FALSE(procedureState().stage_port_2m.IsOpen());
  EXPECT_EQ(Button(2).caption->text(), "Connect");
}

}  // namespace
}  // namespace tavro::test
