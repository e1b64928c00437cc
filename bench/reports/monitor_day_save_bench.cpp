// The monitor log's day save in the real window (offscreen): a full day at
// the shortest interval (30 s: 2880 columns of 4000 samples) in the day's
// journal, then the first tick of the next day. A 1 ms timer on the
// user-interface thread measures its longest stall from the tick until the
// day's workbook is written; the figure is its ratio to 50 ms. Beside it,
// in the same run, the same journal written to a workbook on the
// user-interface thread, as the save did before it had a thread of its own:
// the stall the window would have had.
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

#include "app/main_window/tform1.h"
#include "bench/support/figures.h"
#include "bench/support/offscreen_window.h"
#include "reports/export_workbooks.h"
#include "reports/monitor_journal.h"
#include "reports/monitor_log.h"
#include "reports/report_names.h"
#include "reports/reports_state.h"
#include "sim/simulated_bench.h"
#include "widgets/main_window_handles.h"
#include "widgets/window_controls.h"

namespace {

using tavro::bench::Ms;

using SteadyClock = std::chrono::steady_clock;

constexpr int kColumns = 2880;
constexpr int kSamples = 4000;
constexpr double kStallGoalMs = 50.0;

}  // namespace

int main(int argc, char** argv) {
  tavro::bench::OffscreenBenchApp app(argc, argv);
  tavro::sim::SimulatedBench bench;
  auto form = std::make_unique<tavro::TForm1>();
  form->FormCreate();
  form->show();

  QDateTime now(QDate(2019, 6, 11), QTime(0, 0, 0));
  tavro::ReportsState& state = tavro::reportsState();
  state.clock = [&] { return now; };
  tavro::SetChoiceIndex(19, 0);  // "1 min": every 30 s
  tavro::SetButtonCaption(20, QStringLiteral("....."));
  state.monitor_day = tavro::DayText(now);
  tavro::OpenExportWorkbook(tavro::ExportKind::kMonitorLog);
  if (!state.monitorJournal) {
    std::fprintf(stderr, "no journal\n");
    return 1;
  }
  std::vector<int16_t> samples(kSamples);
  const auto filling = SteadyClock::now();
  for (int c = 0; c < kColumns; ++c) {
    for (int i = 0; i < kSamples; ++i) samples[static_cast<size_t>(i)] = static_cast<int16_t>((i * 7 + c) % 4096);
    state.monitorJournal->Append({tavro::TimeStamp(now.addSecs(30 * c)).toStdString(), 1.0f, 2.0f, samples});
  }
  const double fillMs = Ms(SteadyClock::now() - filling);
  const std::string journalPath = state.monitorJournal->Path();
  const QString copy = app.exeDir.path() + QStringLiteral("/copy.tvj");
  std::filesystem::copy_file(journalPath, copy.toStdString());

  // The day's save: the first tick of the next day.
  now = now.addDays(1);
  const QString folder = tavro::exe_dir() + QStringLiteral("TDR_AdcData");
  std::vector<SteadyClock::time_point> ticks{SteadyClock::now()};
  QTimer ticker;
  ticker.setTimerType(Qt::PreciseTimer);
  QObject::connect(&ticker, &QTimer::timeout, [&] { ticks.push_back(SteadyClock::now()); });
  ticker.start(1);
  const auto start = SteadyClock::now();
  form->Timer5.stop();
  tavro::Timer5Timer(form->Timer5);
  const double tickMs = Ms(SteadyClock::now() - start);
  const auto saved = [&] {
    return !QDir(folder).entryList({QStringLiteral("*.xlsx")}, QDir::Files).isEmpty() &&
           tavro::mainWindow().log_box->lines().filter(QStringLiteral("Workbook saved: ")).size() > 0;
  };
  while (!saved()) {
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const double saveMs = Ms(SteadyClock::now() - start);
  ticker.stop();
  ticks.push_back(SteadyClock::now());
  double stallMs = 0;
  for (size_t i = 1; i < ticks.size(); ++i) stallMs = std::max(stallMs, Ms(ticks[i] - ticks[i - 1]));
  form->Timer5.stop();
  form.reset();

  // The peer: the same journal written where the tick ran.
  double inlineMs = 0;
  {
    tavro::MonitorJournal journal(copy.toStdString());
    const auto written = SteadyClock::now();
    journal.WriteWorkbook((app.exeDir.path() + QStringLiteral("/inline.xlsx")).toStdString());
    inlineMs = Ms(SteadyClock::now() - written);
  }

  std::printf("Monitor log, a day at 30 s: %d columns of %d samples (journal %.1f MB, filled in %.1f s)\n",
              kColumns, kSamples, std::filesystem::file_size(copy.toStdString()) / 1e6, fillMs / 1000);
  std::printf("  the day's tick %.2f ms; the workbook written %.2f s after it\n", tickMs, saveMs / 1000);
  std::printf("  UI thread's longest stall %.2f ms, ratio to the %.0f ms goal %.3f: %s\n", stallMs, kStallGoalMs,
              stallMs / kStallGoalMs, stallMs < kStallGoalMs ? "met" : "missed");
  std::printf("  written on the user-interface thread instead: a stall of %.2f s, ratio to the goal %.1f\n",
              inlineMs / 1000, inlineMs / kStallGoalMs);
  return stallMs < kStallGoalMs ? 0 : 1;
}
