// The window's longest stall in each operation, at real speed, the real
// window (offscreen) against the whole simulated bench, operated by its
// buttons as a person would. A watchdog timer of 10 ms records the gaps
// between its ticks: a gap is the time the user-interface thread went
// without processing events. Each operation runs three times; its figure is
// the median of the three longest gaps, as a ratio to the window's budget of
// 50 ms (a stall of the machine itself may stretch one run's gap). Every
// ratio must be at most 1. CI's mode runs each operation once: one sample
// cannot tell a stall of the window from one of a loaded machine (up to
// about 120 ms), so there each operation's gap is capped at 4 budgets
// against gross faults, and the median of all the operations' gaps must be
// within the budget. A refused operation stalls nothing, so each run must
// also have done its work: no message box (but the HART write's success
// notice), no failure in the log, and the state it leaves (a run recorded
// as passed, a curve fetched, a file saved, a value the device holds). The
// exit status says whether every goal was met and every run did its work.
//   app_stall_bench [--ci]   (about 11 minutes; --ci about 4)
#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QDateTime>
#include <QTemporaryDir>

#include "app/datasets/datasets_window.h"
#include "app/dispatch/operation_gate.h"
#include "app/main_window/tform1.h"
#include "app/shell/startup.h"
#include "bench/support/figures.h"
#include "bench/support/offscreen_window.h"
#include "bench/support/window_driving.h"
#include "bench/support/work_check.h"
#include "connection/control/link_objects.h"
#include "echo/echo_state.h"
#include "hart/hart_state.h"
#include "link/shutdown.h"
#include "link/wait.h"
#include "procedures/procedure_state.h"
#include "reports/reports_state.h"
#include "sim/simulated_bench.h"
#include "widgets/main_window_handles.h"
#include "widgets/window_controls.h"

namespace {

using tavro::bench::Median;
using tavro::bench::Ms;
using SteadyClock = std::chrono::steady_clock;

constexpr double kBudgetMs = 50.0;

class Watchdog {
 public:
  Watchdog() {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      const auto now = SteadyClock::now();
      longest_ = std::max(longest_, Ms(now - last_));
      last_ = now;
    });
  }
  void Start() {
    longest_ = 0;
    last_ = SteadyClock::now();
    timer_.start();
  }
  // The longest gap, the one still open included.
  double Stop() {
    timer_.stop();
    return std::max(longest_, Ms(SteadyClock::now() - last_));
  }

 private:
  QTimer timer_;
  SteadyClock::time_point last_{};
  double longest_ = 0;
};

bool RunUntil(const std::function<bool()>& done, int limitMs = 120000) {
  return tavro::bench::RunUntil(done, limitMs);
}

using tavro::bench::Strip;
using tavro::bench::Press;
// Clicks `button` of the strip `afterMs` from now, from the event loop.
void StripLater(tavro::StripButton button, int afterMs) {
  QTimer::singleShot(afterMs, [button] { Strip(button); });
}
using tavro::bench::StripCaption;

struct Operation {
  const char* name;
  std::function<void()> prepare;  // not measured
  std::function<void()> run;      // measured, until the operation is over
  // Not measured: what the run left undone, empty when it did its work.
  std::function<std::string()> check;
};

constexpr double kGrossStallMs = 4 * kBudgetMs;  // CI's cap on one sample

// Nonzero samples at the end of a 4000-sample curve: a fetch cut short
// leaves them as they were cleared.
bool CurveFetched() {
  for (const auto& curve : tavro::echoState().EchoSamples) {
    for (size_t i = 3900; i < 4000; ++i) {
      if (curve[i] != 0) return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  tavro::bench::OffscreenBenchApp app(argc, argv);
  const bool ci = QCoreApplication::arguments().contains(QStringLiteral("--ci"));
  const int kRuns = ci ? 1 : 3;
  tavro::bench::WorkWitness witness;
  tavro::SetEventPump([] { QCoreApplication::processEvents(); });
  tavro::InstallQuietPump();
  tavro::SetProgressStep([] { tavro::StepProgressBar(); });

  tavro::sim::BenchOptions options;
  options.bench.stageSpeedOverrideMmPerS = 50000.0;
  tavro::sim::SimulatedBench bench(options);
  auto form = std::make_unique<tavro::TForm1>();
  form->FormCreate();
  form->show();
  tavro::bench::FillBenchPage();

  // The Modbus link open in editing, the monitor not running.
  const auto linkInEditing = [] {
    if (tavro::transmitterLink().IsOpen() && StripCaption(tavro::kSyncButton) == "Sync") return;
    if (tavro::transmitterLink().IsOpen()) Strip(tavro::kModbusButton);
    StripLater(tavro::kSyncButton, 500);
    Strip(tavro::kModbusButton);
  };
  const auto linkClosed = [] {
    if (tavro::transmitterLink().IsOpen()) Strip(tavro::kModbusButton);
  };
  const auto stageConnected = [] {
    if (!tavro::procedureState().stage_port_6m.IsOpen()) Press(2);
  };
  const auto hartClosed = [] {
    if (StripCaption(tavro::kHartButton) == "Stop") Strip(tavro::kHartButton);
    RunUntil([] { return StripCaption(tavro::kHartButton) == "Hart"; }, 10000);
  };
  int maxLevel = 200;
  // The datasets window's save and restore, the device changed before each.
  QTemporaryDir datasetFolder;
  const QString datasetFile = datasetFolder.filePath(QStringLiteral("unit.json"));
  tavro::DatasetsWindow* datasets = form->OpenDatasetsWindow();
  const auto changeTheUnit = [&bench, &maxLevel] {
    const float level = static_cast<float>(++maxLevel);
    bench.transmitter().Edit([level](tavro::RegisterImage& r) {
      r.maxLevel = level;
      r.unit = r.unit == 2 ? 0 : 2;
      r.windowRange = static_cast<uint16_t>(r.windowRange + 1);
    });
  };
  const auto hartInEditing = [] {
    if (StripCaption(tavro::kHartButton) != "Stop") {
      Strip(tavro::kHartButton);
      const auto until = SteadyClock::now() + std::chrono::seconds(4);
      RunUntil([until] { return SteadyClock::now() > until; });
    }
    if (StripCaption(tavro::kSyncButton) == "Stop Sync") Strip(tavro::kSyncButton);
    RunUntil([] { return StripCaption(tavro::kSyncButton) == "Sync"; }, 10000);
  };
  std::string datasetProblem;
  const auto saveAndRestore = [&] {
    datasetProblem.clear();
    if (!datasets->PrepareRestore(datasetFile) || !datasets->WritePending() ||
        !datasets->SaveFromDevice(datasetFile)) {
      datasetProblem = "dataset: " + datasets->Status().toStdString();
    }
  };
  const auto datasetDone = [&] { return datasetProblem; };
  using tavro::bench::RunPassed;
  using tavro::RunKind;
  // What each run is checked against: the run that ended before it, the
  // files saved, the transmitter's replies.
  QString runBefore;
  QDateTime runBegan;
  uint64_t repliesBefore = 0;
  const QString exeDir = app.exeDir.path();
  const auto replies = [&bench] { return bench.Stats(tavro::sim::Device::kTransmitter).replies; };
  const auto passed = [&](RunKind kind) { return [&, kind] { return RunPassed(kind, runBefore); }; };
  const auto fileSaved = [&](const char* what) {
    return [&, what] {
      const bool saved = tavro::bench::FilesWrittenSince(exeDir, runBegan) > 0;
      return saved ? std::string() : std::string("no ") + what + " saved";
    };
  };
  const auto deviceHoldsMaxLevel = [&] {
    const float held = bench.transmitter().Registers().maxLevel;
    return held == static_cast<float>(maxLevel)
               ? std::string()
               : "the device holds Max Level " + std::to_string(held) + ", not " + std::to_string(maxLevel);
  };

  const std::vector<Operation> operations = {
      {"connect and monitor two passes", linkClosed,
       [] {
         StripLater(tavro::kSyncButton, 6000);
         Strip(tavro::kModbusButton);
       },
       [&] {
         // The probe and two passes of four reads, answered.
         if (!tavro::transmitterLink().IsOpen()) return std::string("the link is not open");
         return replies() - repliesBefore >= 9 ? std::string()
                                               : std::to_string(replies() - repliesBefore) + " replies only";
       }},
      {"Sync of a changed parameter", linkInEditing,
       [&] {
         tavro::SetFieldText(33, QString::number(++maxLevel));
         StripLater(tavro::kSyncButton, 3500);
         Strip(tavro::kSyncButton);
       },
       [&] {
         const std::string run = RunPassed(RunKind::kParameterSync, runBefore);
         return run.empty() ? deviceHoldsMaxLevel() : run;
       }},
      {"product data", linkInEditing, [] { Press(12); }, passed(RunKind::kProductData)},
      {"Get ADC of 4000 samples",
       [&] {
         linkInEditing();
         tavro::echoState().EchoSamples = {};
       },
       [] {
         Press(13);
         RunUntil([] { return !tavro::echoState().EchoPort.IsOpen() && tavro::ButtonEnabled(13); });
       },
       [] { return CurveFetched() ? std::string() : std::string("no curve fetched"); }},
      {"echo export", [] {},
       [] {
         Press(19);
         RunUntil([] { return tavro::ButtonCaption(19) == "Excel Save"; });
       },
       fileSaved("echo export")},
      {"Auto, one table position", [&] {
         linkInEditing();
         stageConnected();
       },
       [] { Press(8); }, passed(RunKind::kDistanceCalibration)},
      {"two-point calibration", [] {}, [] { Press(5); }, passed(RunKind::kTwoPointCalibration)},
      {"current calibration", [] {}, [] { Press(9); }, passed(RunKind::kCurrentCalibration)},
      {"Verify with its report", [] {}, [] { Press(10); },
       [&] {
         const std::string run = RunPassed(RunKind::kQcVerify, runBefore);
         return run.empty() ? fileSaved("QC report")() : run;
       }},
      {"one-button run", [] {}, [] { Press(11); }, passed(RunKind::kOneButton)},
      {"monitor log: a tick and the save", linkClosed,
       [&] {
         tavro::SetChoiceIndex(19, 0);  // "1 min"
         Press(20);
         // Switched off once the first tick has logged its column: a click
         // made from a timer would land inside the tick's acquisition (about
         // 8 s for 4000 samples at 9600 baud), which an operator's click
         // cannot, held back until the exchange ends.
         RunUntil([] { return tavro::reportsState().monitor_column >= 1; });
         Press(20);
         RunUntil([&] { return tavro::ButtonCaption(20) == "Monitor" && !form->Timer5.isActive(); });
       },
       fileSaved("monitor log")},
      {"dataset restore and save, Modbus", [&] {
         linkInEditing();
         if (!QFile::exists(datasetFile)) datasets->SaveFromDevice(datasetFile);
         changeTheUnit();
       },
       saveAndRestore, datasetDone},
      {"HART connect and monitor", [&] {
         linkClosed();
         hartClosed();
       },
       [] {
         Strip(tavro::kHartButton);
         const auto until = SteadyClock::now() + std::chrono::seconds(8);
         RunUntil([until] { return SteadyClock::now() > until; });
       },
       [&] {
         if (StripCaption(tavro::kHartButton) != "Stop") return std::string("the HART monitor is not running");
         return replies() - repliesBefore >= 2 ? std::string() : std::string("the transmitter was not heard");
       }},
      {"HART write-all", [&] {
         if (StripCaption(tavro::kHartButton) != "Stop") {
           Strip(tavro::kHartButton);
           const auto until = SteadyClock::now() + std::chrono::seconds(4);
           RunUntil([until] { return SteadyClock::now() > until; });
         }
         if (StripCaption(tavro::kSyncButton) == "Stop Sync") Strip(tavro::kSyncButton);
         RunUntil([] { return StripCaption(tavro::kSyncButton) == "Sync"; }, 10000);
       },
       [&] {
         tavro::SetFieldText(33, QString::number(++maxLevel));
         Strip(tavro::kSyncButton);
         RunUntil([] { return StripCaption(tavro::kSyncButton) == "Stop Sync"; });
       },
       deviceHoldsMaxLevel},
      {"dataset restore and save, HART", [&] {
         hartInEditing();
         changeTheUnit();
       },
       saveAndRestore, datasetDone},
  };

  Watchdog watchdog;
  bool allMet = true;
  bool allDone = true;
  std::vector<double> everyGap;  // CI's mode: one per operation
  if (ci) {
    std::printf("The window's longest stall per operation (one run each; each under %.0f ms, their median under the"
                " budget of %.0f ms)\n",
                kGrossStallMs, kBudgetMs);
  } else {
    std::printf("The window's longest stall per operation (median of %d runs; budget %.0f ms)\n", kRuns, kBudgetMs);
  }
  for (const Operation& op : operations) {
    std::vector<double> longest;
    std::vector<std::string> undone;
    for (int run = 0; run < kRuns; ++run) {
      op.prepare();
      runBefore = tavro::bench::LastRunId();
      runBegan = QDateTime::currentDateTime();
      repliesBefore = replies();
      witness.Begin();
      watchdog.Start();
      op.run();
      longest.push_back(watchdog.Stop());
      const std::string problem = witness.Failures() + op.check();
      if (!problem.empty()) undone.push_back("run " + std::to_string(run + 1) + ": " + problem);
    }
    const double median = Median(longest);
    const bool met = ci ? median <= kGrossStallMs : median <= kBudgetMs;
    everyGap.push_back(median);
    allMet = allMet && met;
    allDone = allDone && undone.empty();
    std::printf("  %-36s %7.1f ms  ratio %5.2f  (runs:", op.name, median, median / kBudgetMs);
    for (double l : longest) std::printf(" %.1f", l);
    std::printf(")%s%s\n", met ? "" : "  MISSED", undone.empty() ? "" : "  NOT DONE");
    for (const std::string& u : undone) std::printf("      not done, %s\n", u.c_str());
    std::fflush(stdout);
  }
  hartClosed();

  // "Exit" while the live monitor runs: until the window has closed.
  {
    std::vector<double> longest;
    linkClosed();
    QTimer::singleShot(2000, [] { Strip(tavro::kExitButton); });
    watchdog.Start();
    Strip(tavro::kModbusButton);
    witness.Begin();
    const bool closed = RunUntil([&] { return !form->isVisible(); }, 20000);
    longest.push_back(watchdog.Stop());
    const bool met = longest[0] <= (ci ? kGrossStallMs : kBudgetMs);
    everyGap.push_back(longest[0]);
    allMet = allMet && met;
    const std::string problem = witness.Failures() + (closed ? "" : "the window did not close");
    allDone = allDone && problem.empty();
    std::printf("  %-36s %7.1f ms  ratio %5.2f  (one run)%s%s\n", "Exit while monitoring", longest[0],
                longest[0] / kBudgetMs, met ? "" : "  MISSED", problem.empty() ? "" : "  NOT DONE");
    if (!problem.empty()) std::printf("      not done: %s\n", problem.c_str());
  }
  form.reset();
  if (ci) {
    const double median = Median(everyGap);
    const bool met = median <= kBudgetMs;
    allMet = allMet && met;
    std::printf("  %-36s %7.1f ms  ratio %5.2f%s\n", "median of the operations", median, median / kBudgetMs,
                met ? "" : "  MISSED");
    std::printf("goal: the median ratio <= 1, no operation over %.0f ms: %s; every run did its work: %s\n",
                kGrossStallMs, allMet ? "met" : "missed", allDone ? "yes" : "NO");
  } else {
    std::printf("goal: every ratio <= 1: %s; every run did its work: %s\n", allMet ? "met" : "missed",
                allDone ? "yes" : "NO");
  }
  return allMet && allDone ? 0 : 1;
}
