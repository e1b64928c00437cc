// The monitor log's day save and the start-up recovery of a journal left
// behind, with a journal of 800 000 samples: the
// window keeps processing events while the workbook is written (a 1 ms
// timer on the user-interface thread measures its longest stall).
#include <QCoreApplication>
#include <QDir>
#include <QTimer>
#include <chrono>
#include <thread>

#include "echo/echo_state.h"
#include "reports/export_workbooks.h"
#include "reports/monitor_log.h"
#include "reports/report_names.h"
#include "reports/reports_state.h"
#include "tests/echo/echo_fixture.h"
#include "tests/support/timing_verdict.h"
#include "widgets/window_controls.h"

namespace tavro::test {
namespace {

using SteadyClock = std::chrono::steady_clock;

// A fifth of a day at 30 s in cells; long columns keep the journal's
// flushes few.
constexpr int kColumns = 40;
constexpr int kSamples = 20000;

class MonitorSaveTimingTest : public EchoBenchTest {
 protected:
  void SetUp() override {
    EchoBenchTest::SetUp();
    reportsState().clock = [this] { return now; };
    SetChoiceIndex(19, 0);  // "1 min"
    SetEchoWindow(0, "100", "400");
    SetButtonCaption(20, ".....");
  }
  void TearDown() override {
    form->Timer5.stop();
    EchoBenchTest::TearDown();
  }
  QString Folder() const { return exeDir->path() + "TDR_AdcData/"; }
  QStringList Workbooks() const { return QDir(Folder()).entryList({"*.xlsx"}, QDir::Files, QDir::Name); }

  // A day's journal open, `kColumns` columns in it.
  void FillADay() {
    reportsState().monitor_day = DayText(now);
    OpenExportWorkbook(ExportKind::kMonitorLog);
    ASSERT_TRUE(reportsState().monitorJournal);
    std::vector<int16_t> samples(kSamples);
    for (int c = 0; c < kColumns; ++c) {
      for (int i = 0; i < kSamples; ++i) samples[static_cast<size_t>(i)] = static_cast<int16_t>((i * 7 + c) % 4096);
      reportsState().monitorJournal->Append({TimeStamp(now.addSecs(10 * c)).toStdString(), 1.0f, 2.0f, samples});
    }
  }

  // Runs `start`, then the event loop until `workbooks` workbooks are there
  // and the log has said so; the longest stall of the user-interface thread
  // from the start to then.
  double LongestStallUntil(const std::function<void()>& start, int workbooks) {
    std::vector<SteadyClock::time_point> ticks{SteadyClock::now()};
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] { ticks.push_back(SteadyClock::now()); });
    ticker.start(1);
    start();
    const auto deadline = SteadyClock::now() + std::chrono::seconds(60);
    const auto saved = [&] {
      return Workbooks().size() >= workbooks &&
             mainWindow().log_box->lines().filter(QStringLiteral(" saved: ")).size() >= workbooks;
    };
    while (!saved() && SteadyClock::now() < deadline) {
      QCoreApplication::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ticker.stop();
    ticks.push_back(SteadyClock::now());
    EXPECT_TRUE(saved()) << "no workbook within 60 s";
    double longest = 0;
    for (size_t i = 1; i < ticks.size(); ++i) longest = std::max(longest, MsBetween(ticks[i - 1], ticks[i]));
    return longest;
  }

  QDateTime now{QDate(2019, 6, 11), QTime(23, 0, 0)};
};

TEST_F(MonitorSaveTimingTest, TheWindowStaysAliveWhileTheDaysWorkbookIsWritten) {
  std::vector<double> stalls;
  int workbooks = 0;
  for (int day = 0; day < 3; ++day) {
    FillADay();
    now = now.addDays(1);
    stalls.push_back(LongestStallUntil([&] { Timer5Timer(form->Timer5); }, ++workbooks));
    now = now.addSecs(1);
  }
  // A journal left by a crash, saved at the next start.
  for (int start = 0; start < 2; ++start) {
    FillADay();
    reportsState().monitorJournal.reset();
    now = now.addDays(1);
    stalls.push_back(LongestStallUntil([] { RecoverMonitorJournal(); }, ++workbooks));
  }
  EXPECT_TRUE(WithinTiming(stalls, {0, 50, 400}));
  EXPECT_TRUE(messages->messages.empty());
}

}  // namespace
}  // namespace tavro::test
