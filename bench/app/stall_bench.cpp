// The window's longest stall in each operation, at real speed, the real
// window (offscreen) against the whole simulated bench, operated by its
// buttons as a person would. A watchdog timer of 10 ms records the gaps
// between its ticks: a gap is the time the user-interface thread went
// without processing events. Each operation runs three times; its figure is
// the median of the three longest gaps, as a ratio to the window's budget of
// 50 ms (a stall of the machine itself may stretch one run's gap). Every
// ratio must be at most 1; the exit status says whether all were.
#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QTemporaryDir>

#include "app/datasets/datasets_window.h"
#include "app/dispatch/operation_gate.h"
#include "app/main_window/tform1.h"
#include "app/shell/startup.h"
#include "bench/support/figures.h"
#include "bench/support/offscreen_window.h"
#include "bench/support/window_driving.h"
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
constexpr int kRuns = 3;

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
};

}  // namespace

int main(int argc, char** argv) {
  tavro::bench::OffscreenBenchApp app(argc, argv);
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
  const auto saveAndRestore = [&] {
    if (!datasets->PrepareRestore(datasetFile) || !datasets->WritePending() ||
        !datasets->SaveFromDevice(datasetFile)) {
      std::printf("  dataset: %s\n", datasets->Status().toUtf8().constData());
    }
  };

  const std::vector<Operation> operations = {
      {"connect and monitor two passes", linkClosed,
       [] {
         StripLater(tavro::kSyncButton, 6000);
         Strip(tavro::kModbusButton);
       }},
      {"Sync of a changed parameter", linkInEditing,
       [&] {
         tavro::SetFieldText(33, QString::number(++maxLevel));
         StripLater(tavro::kSyncButton, 3500);
         Strip(tavro::kSyncButton);
       }},
      {"product data", linkInEditing, [] { Press(12); }},
      {"Get ADC of 4000 samples", linkInEditing,
       [] {
         Press(13);
         RunUntil([] { return !tavro::echoState().EchoPort.IsOpen() && tavro::ButtonEnabled(13); });
       }},
      {"echo export", [] {},
       [] {
         Press(19);
         RunUntil([] { return tavro::ButtonCaption(19) == "Excel Save"; });
       }},
      {"Auto, one table position", [&] {
         linkInEditing();
         stageConnected();
       },
       [] { Press(8); }},
      {"two-point calibration", [] {}, [] { Press(5); }},
      {"current calibration", [] {}, [] { Press(9); }},
      {"Verify with its report", [] {}, [] { Press(10); }},
      {"one-button run", [] {}, [] { Press(11); }},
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
       }},
      {"dataset restore and save, Modbus", [&] {
         linkInEditing();
         if (!QFile::exists(datasetFile)) datasets->SaveFromDevice(datasetFile);
         changeTheUnit();
       },
       saveAndRestore},
      {"HART connect and monitor", [&] {
         linkClosed();
         hartClosed();
       },
       [] {
         Strip(tavro::kHartButton);
         const auto until = SteadyClock::now() + std::chrono::seconds(8);
         RunUntil([until] { return SteadyClock::now() > until; });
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
       }},
      {"dataset restore and save, HART", [&] {
         hartInEditing();
         changeTheUnit();
       },
       saveAndRestore},
  };

  Watchdog watchdog;
  bool allMet = true;
  std::printf("The window's longest stall per operation (median of %d runs; budget %.0f ms)\n", kRuns, kBudgetMs);
  for (const Operation& op : operations) {
    std::vector<double> longest;
    for (int run = 0; run < kRuns; ++run) {
      op.prepare();
      watchdog.Start();
      const auto start = SteadyClock::now();
      op.run();
      const double tookMs = Ms(SteadyClock::now() - start);
      longest.push_back(watchdog.Stop());
      (void)tookMs;
    }
    const double median = Median(longest);
    const bool met = median <= kBudgetMs;
    allMet = allMet && met;
    std::printf("  %-36s %7.1f ms  ratio %5.2f  (runs:", op.name, median, median / kBudgetMs);
    for (double l : longest) std::printf(" %.1f", l);
    std::printf(")%s\n", met ? "" : "  MISSED");
  }
  hartClosed();

  // "Exit" while the live monitor runs: until the window has closed.
  {
    std::vector<double> longest;
    linkClosed();
    QTimer::singleShot(2000, [] { Strip(tavro::kExitButton); });
    watchdog.Start();
    Strip(tavro::kModbusButton);
    RunUntil([&] { return !form->isVisible(); }, 20000);
    longest.push_back(watchdog.Stop());
    const bool met = longest[0] <= kBudgetMs;
    allMet = allMet && met;
    std::printf("  %-36s %7.1f ms  ratio %5.2f  (one run)%s\n", "Exit while monitoring", longest[0],
                longest[0] / kBudgetMs, met ? "" : "  MISSED");
  }
  form.reset();
  std::printf("goal: every ratio <= 1: %s\n", allMet ? "met" : "missed");
  return allMet ? 0 : 1;
}
