// The dispatcher: no button pretends to work before its operation exists;
// plugged-in operations get the right arguments; the dispatcher's own steps.
#include <QCoreApplication>
#include <QScrollBar>
#include <QTimer>

#include "app/dispatch/operation_gate.h"
#include "app/dispatch/operations.h"
#include "procedures/stage_settings.h"
#include "tests/app/app_fixture.h"
#include "widgets/main_window_handles.h"

namespace tavro::test {
namespace {

// The captions of all buttons in index order, taken before and after the clicks and then compared.
QStringList Captions() {
  QStringList captions;
  for (int k = 0; k < kButtonCount; ++k) captions << Button(k).caption->text();
  return captions;
}

std::vector<bool> Enabled() {
  std::vector<bool> enabled;
  for (int k = 0; k < kButtonCount; ++k) enabled.push_back(Button(k).caption->isEnabled());
  return enabled;
}

// With an empty Operations table, each button is forced enabled, clicked, and put back to its own
// enabled state, so buttons that start disabled are tried too. Captions, enablement, timers, log,
// messages and the window must all stay as they were.
TEST_F(MainWindowTest, UnbuiltOperationsChangeNothing) {
  operations() = Operations{};  // before any subsystem plugs in
  Build(true);
  const QStringList captions = Captions();
  const std::vector<bool> enabled = Enabled();
  for (int k = 0; k < kButtonCount; ++k) {
    Button(k).caption->setEnabled(true);
    Button(k).caption->click();
    Button(k).caption->setEnabled(enabled[k]);
  }
  for (ClickableLabel* strip : {mainWindow().strip_buttons[kHartButton],
                                mainWindow().strip_buttons[kModbusButton],
                                mainWindow().strip_buttons[kSyncButton]}) {
    strip->click();
  }
  EXPECT_EQ(Captions(), captions);
  EXPECT_EQ(Enabled(), enabled);
  for (QTimer* timer : {&form->Timer1, &form->Timer2, &form->Timer3, &form->Timer4, &form->Timer5}) {
    EXPECT_FALSE(timer->isActive());
  }
  EXPECT_TRUE(mainWindow().log_box->lines().join(QString()).isEmpty());
  EXPECT_TRUE(messages->messages.empty());
  EXPECT_TRUE(form->isVisible());
}

// The hook checks the stage settings at the moment it runs, which proves field 53 is read into
// `motor_offset` before connect starts.
TEST_F(MainWindowTest, ConnectTakesTheMotorOffsetFirst) {
  int connects = 0;
  operations().stage_connect = [&connects] {
    EXPECT_EQ(stageSettings().motor_offset, 310);
    ++connects;
  };
  Build();
  Field(53).setText(QStringLiteral("310"));
  Button(2).caption->click();
  EXPECT_EQ(connects, 1);

  // A non-integer offset shows the conversion message and connect does not run; the earlier 310
  // stays.
  Field(53).setText(QStringLiteral("abc"));
  Button(2).caption->click();
  EXPECT_EQ(connects, 1);
  EXPECT_EQ(messages->messages, std::vector<std::string>{"'abc' is not a valid integer value"});
  EXPECT_EQ(stageSettings().motor_offset, 310);
}

// Buttons 13 to 18 come in pairs, one pair per row: even steps from 13 call get_adc with Timer2,
// and odd steps call cycle_echo_view. For example, button 16 is step 3, which gives row 1 and 'O'.
TEST_F(MainWindowTest, EchoButtonsPassTheirRow) {
  std::vector<std::pair<char, int>> calls;
  operations().get_adc = [&](int row, QTimer& timer2) {
    EXPECT_EQ(&timer2, &form->Timer2);
    calls.emplace_back('G', row);
  };
  operations().cycle_echo_view = [&](int row) { calls.emplace_back('O', row); };
  Build(true);
  for (int k = 13; k <= 18; ++k) Button(k).caption->click();
  const std::vector<std::pair<char, int>> expected{{'G', 0}, {'O', 0}, {'G', 1},
                                                   {'O', 1}, {'G', 2}, {'O', 2}};
  EXPECT_EQ(calls, expected);
}

// The first click on 11 starts a one-button run and locks 13 to 19 while leaving 20 enabled. The
// second click stops it without a new start and restores the captions of 8 to 11; a plain click on
// 8 then starts the run with `false`.
TEST_F(MainWindowTest, OneButtonRunTogglesThroughItsCaption) {
  std::vector<bool> starts;
  operations().auto_calibration = [&starts](bool oneButton) { starts.push_back(oneButton); };
  Build();
  Button(11).caption->click();
  EXPECT_EQ(starts, std::vector<bool>{true});
  EXPECT_EQ(Button(11).caption->text(), QStringLiteral("Running...."));
  for (int k = 13; k <= 19; ++k) EXPECT_FALSE(Button(k).caption->isEnabled()) << k;
  EXPECT_TRUE(Button(20).caption->isEnabled());

  Button(8).caption->setText(QStringLiteral("Stop"));  // as the running procedure shows
  Button(9).caption->setText(QStringLiteral("Stop"));
  Button(11).caption->click();
  EXPECT_EQ(starts.size(), 1u);
  EXPECT_EQ(Button(8).caption->text(), QStringLiteral("Auto"));
  EXPECT_EQ(Button(9).caption->text(), QStringLiteral("Calibration"));
  EXPECT_EQ(Button(10).caption->text(), QStringLiteral("Verify"));
  EXPECT_EQ(Button(11).caption->text(), QStringLiteral("懶人按鈕"));

  Button(8).caption->click();
  EXPECT_EQ(starts, (std::vector<bool>{true, false}));
}

// The click only starts Timer1 and locks buttons 13 to 20; the export itself runs on the tick, so
// no tick has happened yet.
TEST_F(MainWindowTest, ExcelSaveHandsTheExportToTimer1) {
  int ticks = 0;
  operations().timer1_tick = [&ticks](QTimer& timer) {
    ++ticks;
    timer.stop();
  };
  Build(true);
  Button(19).caption->click();
  EXPECT_TRUE(form->Timer1.isActive());
  EXPECT_EQ(Button(19).caption->text(), QStringLiteral("....."));
  for (int k = 13; k <= 20; ++k) EXPECT_FALSE(Button(k).caption->isEnabled()) << k;
  EXPECT_EQ(ticks, 0);
  // The timeout is emitted at once instead of waiting for the interval, and the hook stops the
  // timer as a finished export would.
  QMetaObject::invokeMethod(&form->Timer1, "timeout");
  EXPECT_EQ(ticks, 1);
  EXPECT_FALSE(form->Timer1.isActive());
}

TEST_F(MainWindowTest, TimerOperationsGetTheirTimers) {
  QTimer* seen[3] = {};
  operations().stage_auto_test = [&](QTimer& timer) { seen[0] = &timer; };
  operations().echo_monitor = [&](QTimer& timer) { seen[1] = &timer; };
  operations().timer5_tick = [&](QTimer& timer) { seen[2] = &timer; };
  Build(true);
  // Button 3 is enabled by hand, so the click reaches it whatever state it starts in.
  Button(3).caption->setEnabled(true);
  Button(3).caption->click();
  Button(20).caption->click();
  QMetaObject::invokeMethod(&form->Timer5, "timeout");
  EXPECT_EQ(seen[0], &form->Timer4);
  EXPECT_EQ(seen[1], &form->Timer5);
  EXPECT_EQ(seen[2], &form->Timer5);
}

TEST_F(MainWindowTest, StripButtonsRunTheirOperations) {
  std::string order;
  operations().hart_link = [&order] { order += 'H'; };
  operations().modbus_link = [&order] { order += 'M'; };
  operations().sync = [&order] { order += 'S'; };
  Build();
  mainWindow().strip_buttons[kModbusButton]->click();
  mainWindow().strip_buttons[kSyncButton]->click();
  mainWindow().strip_buttons[kHartButton]->click();
  // "MSH" shows that each strip button runs its own hook, once, in click order.
  EXPECT_EQ(order, "MSH");
}

TEST_F(MainWindowTest, ExitClosesTheWindowFromCaptionOrPicture) {
  Build();
  // With the wired operations, the Exit caption closes the window.
  mainWindow().strip_buttons[kExitButton]->click();
  EXPECT_FALSE(form->isVisible());
  form->show();
  int exits = 0;
  operations().exit_program = [&exits] { ++exits; };
  // Once exit_program is replaced, the Exit picture calls that hook once and the window stays
  // open, so the picture's exit goes through the hook.
  form->build()->title_bar->button_pictures[kExitButton]->click();
  EXPECT_EQ(exits, 1);
  EXPECT_TRUE(form->isVisible());
}

TEST_F(MainWindowTest, ErrorsOfOperationsAreShownAndTheWindowGoesOn) {
  operations().clear_calibration_table = [] { throw std::runtime_error("Cannot open file"); };
  Build();
  // The exception's text becomes the one message shown, and the window stays up.
  Button(7).caption->click();
  EXPECT_EQ(messages->messages, std::vector<std::string>{"Cannot open file"});
  EXPECT_TRUE(form->isVisible());
}

TEST_F(MainWindowTest, LogBoxFollowsItsLastLine) {
  Build();
  // Two hundred lines overflow the box, so the scroll bar has a range; processing events lets that
  // range update before it is read.
  for (int i = 0; i < 200; ++i) LogLine(QStringLiteral("line %1").arg(i));
  QCoreApplication::processEvents();
  const QScrollBar* bar = mainWindow().log_box->text_box->verticalScrollBar();
  EXPECT_GT(bar->maximum(), 0);
  EXPECT_EQ(bar->value(), bar->maximum());
}

}  // namespace
}  // namespace tavro::test

namespace tavro::test {
namespace {

// Which clicks a running operation lets through; everything else is
// refused rather than run inside it.
TEST(OperationGate, WhatARunningOperationLetsThrough) {
  // Controls are numbered by button index, and strip buttons use the kStrip constants; `running`
  // lists what is in progress.
  const std::vector<int> none, monitor{kStripModbus}, resumedMonitor{kStripModbus, kStripSync},
      calibration{8}, qcTest{10}, exportTick{19};
  const struct {
    std::vector<int> running;
    int control;
    bool showsRunning;
    bool admitted;
  } cases[] = {
      {none, 8, false, true},               // nothing runs
      {calibration, 8, true, true},         // "Stop" on its own button
      {calibration, 10, false, false},      // a QC test inside a calibration
      {calibration, 11, false, false},
      {calibration, kStripModbus, false, false},
      {calibration, kStripExit, false, true},
      {calibration, 14, false, true},       // "Shift Peak" only redraws
      {qcTest, 10, false, true},            // a click on its own button is its stop
      {monitor, kStripSync, false, true},   // "Stop Sync"
      {monitor, kStripModbus, false, true}, // disconnect
      {resumedMonitor, kStripSync, false, true},
      {monitor, 4, false, true},            // the target placed while watching
      {monitor, 13, false, true},           // "Get ADC" takes the line over
      {monitor, 20, false, true},           // so does "Monitor"
      {monitor, 8, false, false},           // a calibration inside the monitor's pause
      {monitor, 12, false, false},          // product data between its requests
      {monitor, kStripHart, false, false},
      {exportTick, 8, false, false},        // nothing inside the export's long wait
      {exportTick, 19, true, true},
  };
  // `showsRunning` is set only when the clicked control is the running operation's own button
  // showing its running state. For example, calibration {8} with control 8 is admitted as its
  // "Stop", and export {19} with 19 is admitted likewise.
  for (const auto& c : cases) {
    EXPECT_EQ(AdmittedWhileRunning(c.running, c.control, c.showsRunning), c.admitted)
        << "control " << c.control << " with " << c.running.size() << " running";
  }
}

}  // namespace
}  // namespace tavro::test
