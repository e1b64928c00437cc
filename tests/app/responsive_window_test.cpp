// The window inside an exchange: what the operator does waits for the
// exchange's end and is then let through only if the running operation
// allows it; a tick that needs a line waits for the exchange on it. Input
// comes as the platform delivers it, into the window system's queue.
#include <qpa/qwindowsysteminterface.h>

#include <QCoreApplication>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <thread>

#include "app/dispatch/operation_gate.h"
#include "app/dispatch/operations.h"
#include "connection/control/link_objects.h"
#include "link/fast_mode.h"
#include "link/wait.h"
#include "procedures/procedure_state.h"
#include "tests/connection/bench_fixture.h"
#include "tests/procedures/procedure_fixture.h"
#include "widgets/main_window_handles.h"
#include "widgets/window_controls.h"

namespace tavro::test {
namespace {

// A press and a release of the left button on `widget`, queued as the
// platform queues them.
void QueueClick(QWidget* widget) {
  QWindow* window = widget->window()->windowHandle();
  ASSERT_NE(window, nullptr);
  const QPointF local = widget->mapTo(widget->window(), QPointF(widget->width() / 2.0, widget->height() / 2.0));
  const QPointF global = widget->mapToGlobal(QPointF(widget->width() / 2.0, widget->height() / 2.0));
  using Delivery = QWindowSystemInterface::AsynchronousDelivery;
  QWindowSystemInterface::handleMouseEvent<Delivery>(window, local, global, Qt::LeftButton, Qt::LeftButton,
                                                     QEvent::MouseButtonPress);
  QWindowSystemInterface::handleMouseEvent<Delivery>(window, local, global, Qt::NoButton, Qt::LeftButton,
                                                     QEvent::MouseButtonRelease);
}

// While the live monitor waits for a reply, the operator clicks "Write"
// (one table entry): nothing happens in the middle of the read, and once it
// is over the click is refused (the monitor runs), never readings and
// writes of its own between the monitor's requests.
TEST_F(ConnectionBenchTest, AClickDuringAMonitorReadStartsNoNestedExchange) {
  SetFastMode(false);  // reads that last their silence, long enough to click in
  Build();
  ClickableLabel* write = Button(6).caption;
  for (ClickableLabel* tab : form->build()->main_page->tab_captions) {
    if (write->isVisible()) break;
    tab->click();
  }
  ASSERT_TRUE(write->isVisible());
  SetFieldText(59, "0");
  SetFieldText(60, "300");
  mainWindow().id_field->setText(QStringLiteral("1"));
  bool queued = false;
  bool clickSeenMidRead = false;
  QTimer poke;
  poke.setInterval(2);
  QObject::connect(&poke, &QTimer::timeout, [&] {
    if (queued || !LineWaitInProgress() || !transmitterLink().IsOpen()) return;
    queued = true;
    QueueClick(write);
  });
  int clicks = 0;
  QObject::connect(write, &ClickableLabel::clicked, [&] {
    ++clicks;
    if (LineWaitInProgress()) clickSeenMidRead = true;
  });
  poke.start();
  script.When("two passes shown", Shown(1, 2), [] { Click(kSyncButton); });
  script.Start();
  transmitter().ClearWrites();
  Click(kModbusButton);
  poke.stop();
  EXPECT_TRUE(script.Pending().empty());
  EXPECT_TRUE(queued);
  EXPECT_EQ(clicks, 1) << mainWindow().log_box->lines().join('\n').toStdString();
  EXPECT_FALSE(clickSeenMidRead);
  EXPECT_TRUE(mainWindow().log_box->lines().contains(QString::fromLatin1(kBusyLine)));
  EXPECT_TRUE(transmitter().Writes().empty());
  // Every request the line carried was one of the monitor's, whole, and
  // answered.
  const sim::PortStats stats = bench->Stats(sim::Device::kTransmitter);
  EXPECT_EQ(stats.discardedBytes, 0u);
  EXPECT_EQ(stats.replies, stats.frames);
  EXPECT_EQ((stats.frames - 1) % 4, 0u);  // the probe and whole passes
}

class HeldTickTest : public ProcedureBenchTest {
 protected:
  HeldTickTest() {
    timeScale = 1.0;
    fastMode = false;  // the set-up's reads last long enough for ticks to fall due
  }
};

// The stepped run's tick comes due while "Initial" talks to the drive: it
// waits until the whole set-up is sent, and the drive hears the set-up's
// writes one after another, the move after them.
TEST_F(HeldTickTest, ATickThatNeedsTheBusyLineWaitsForTheExchange) {
  ClickButton(2);  // Connect
  SetFieldText(55, "1000");
  SetFieldText(56, "5000");
  SetFieldText(57, "0");  // a step every tick
  SetFieldText(58, "100");
  ClickButton(3);
  ASSERT_TRUE(form->Timer4.isActive());
  // A tick falls due in the middle of a read, and the stepped run's
  // operation never runs inside one.
  bool dueMidRead = false;
  bool ranMidRead = false;
  QObject watching;
  QObject::connect(&form->Timer4, &QTimer::timeout, &watching, [&] {
    if (LineWaitInProgress()) dueMidRead = true;
  });
  struct TickWatch {
    const TimerOperation tick = operations().timer4_tick;
    ~TickWatch() { operations().timer4_tick = tick; }
  } watchedTick;
  operations().timer4_tick = [&ranMidRead, tick = watchedTick.tick](QTimer& timer) {
    if (LineWaitInProgress()) ranMidRead = true;
    tick(timer);
  };
  // Ticks fall due during the set-up, which takes over two seconds.
  bench->servoDrive()->ClearWrites();
  ClickButton(0);
  EXPECT_TRUE(dueMidRead);
  EXPECT_FALSE(ranMidRead);
  const Writes initial{{542, 5}, {522, 1}, {774, 65281}, {304, 100}, {305, 30}, {303, 203}, {306, 0}, {307, 60536}};
  const Writes writes = Pairs(DriveWrites());
  ASSERT_GE(writes.size(), initial.size());
  EXPECT_EQ(Writes(writes.begin(), writes.begin() + static_cast<long>(initial.size())), initial);
  // The held ticks move the table once the set-up is over.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (Pairs(DriveWrites()).size() == initial.size() && std::chrono::steady_clock::now() < deadline) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  const Writes after = Pairs(DriveWrites());
  ASSERT_GT(after.size(), initial.size());
  EXPECT_EQ(after[initial.size()].first, 271);
  ClickButton(2);  // Stop
}

}  // namespace
}  // namespace tavro::test
