// Fast mode against the design's timings, the real window (offscreen)
// against the whole simulated bench at real speed, operated by its buttons,
// each operation in both modes in the same run: a monitor pass, a curve of
// 4000 samples, a HART cycle, one table position of the distance
// calibration and the one-button run. Prints each time and its ratio fast /
// design. Each mode runs against a simulated bench of its own, fresh from
// the factory, so that what one mode wrote cannot stand in for what the
// other did not. The one-button run must be recorded as passed in both
// modes, write the calibration table in both, and leave the same table
// (every entry within 1 count) and the same QC verdict; the exit status
// says whether it did.
#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/main_window/tform1.h"
#include "app/shell/startup.h"
#include "bench/support/figures.h"
#include "bench/support/offscreen_window.h"
#include "bench/support/window_driving.h"
#include "bench/support/work_check.h"
#include "connection/control/link_objects.h"
#include "echo/echo_state.h"
#include "link/fast_mode.h"
#include "link/register_map.h"
#include "link/wait.h"
#include "procedures/procedure_state.h"
#include "records/recorder/records_state.h"
#include "reports/reports_state.h"
#include "sim/simulated_bench.h"
#include "widgets/main_window_handles.h"
#include "widgets/window_controls.h"

namespace {

using tavro::bench::Median;
using tavro::bench::Ms;
using SteadyClock = std::chrono::steady_clock;

bool RunUntil(const std::function<bool()>& done, int limitMs = 300000) {
  return tavro::bench::RunUntil(done, limitMs);
}

using tavro::bench::Strip;
using tavro::bench::Press;
using tavro::bench::StripCaption;

struct Figures {
  double design = 0;
  double fast = 0;
};

void Print(const char* what, const Figures& f) {
  std::printf("  %-34s %9.0f ms %9.0f ms   %5.3f\n", what, f.design, f.fast, f.fast / f.design);
}

}  // namespace

int main(int argc, char** argv) {
  tavro::bench::OffscreenBenchApp app(argc, argv);
  tavro::SetEventPump([] { QCoreApplication::processEvents(); });
  tavro::InstallQuietPump();
  tavro::SetProgressStep([] { tavro::StepProgressBar(); });
  tavro::bench::WorkWitness witness;

  tavro::sim::BenchOptions options;
  options.bench.stageSpeedOverrideMmPerS = 5000.0;
  // Made anew for each mode below.
  std::optional<tavro::sim::SimulatedBench> bench;
  bench.emplace(options);
  auto form = std::make_unique<tavro::TForm1>();
  form->FormCreate();
  form->show();
  tavro::bench::FillBenchPage();
  const auto field = [](int k, const char* text) { tavro::SetFieldText(k, QString::fromUtf8(text)); };
  tavro::reportsState().clock = [] { return QDateTime::currentDateTime(); };

  const auto heard = [&] { return bench->Stats(tavro::sim::Device::kTransmitter).frames; };
  const auto linkClosed = [] {
    if (tavro::transmitterLink().IsOpen()) Strip(tavro::kModbusButton);
  };
  const auto linkInEditing = [&] {
    if (tavro::transmitterLink().IsOpen() && StripCaption(tavro::kSyncButton) == "Sync") return;
    linkClosed();
    QTimer::singleShot(500, [] { Strip(tavro::kSyncButton); });
    Strip(tavro::kModbusButton);
  };

  // The median interval between the starts of four passes of the live monitor.
  const auto monitorPass = [&] {
    linkClosed();
    std::vector<SteadyClock::time_point> passes;
    uint64_t seen = 0;
    const uint64_t start = heard();
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      const uint64_t h = heard() - start;
      if (h == seen) return;
      seen = h;
      if (h >= 2 && (h - 2) % 4 == 0) passes.push_back(SteadyClock::now());  // the probe, then 4 a pass
      if (passes.size() == 5 && StripCaption(tavro::kSyncButton) == "Stop Sync") Strip(tavro::kSyncButton);
    });
    watch.start(1);
    Strip(tavro::kModbusButton);
    watch.stop();
    std::vector<double> intervals;
    for (size_t i = 1; i < passes.size(); ++i) intervals.push_back(Ms(passes[i] - passes[i - 1]));
    return Median(intervals);
  };
  const auto echoCurve = [&] {
    linkInEditing();
    // The one-button run leaves the echo buttons disabled, as the operator
    // finds them after it; "Monitor" switched off enables them again.
    tavro::EnableButtons(13, 19, true);
    const auto start = SteadyClock::now();
    Press(13);
    RunUntil([] { return !tavro::echoState().EchoPort.IsOpen() && tavro::ButtonEnabled(13); });
    return Ms(SteadyClock::now() - start);
  };
  const auto hartCycle = [&] {
    linkClosed();
    std::vector<SteadyClock::time_point> cycles;
    const uint64_t start = heard();
    Strip(tavro::kHartButton);
    // The identify and the first cycle's ten chunks, then four a cycle.
    RunUntil([&] {
      const uint64_t h = heard() - start;
      if (h >= 11 && (h - 11) % 4 == 0 && (cycles.empty() || h != 11 + 4 * (cycles.size() - 1))) {
        cycles.push_back(SteadyClock::now());
      }
      return cycles.size() == 4;
    });
    Strip(tavro::kHartButton);
    RunUntil([] { return StripCaption(tavro::kHartButton) == "Hart"; }, 20000);
    std::vector<double> intervals;
    for (size_t i = 1; i < cycles.size(); ++i) intervals.push_back(Ms(cycles[i] - cycles[i - 1]));
    return Median(intervals);
  };
  const auto tablePosition = [&] {
    linkInEditing();
    if (!tavro::procedureState().stage_port_6m.IsOpen()) Press(2);
    const auto start = SteadyClock::now();
    Press(8);
    return Ms(SteadyClock::now() - start);
  };
  struct Outcome {
    double ms;
    std::vector<uint16_t> table;
    QString verdict;
    std::string undone;  // what the run did not do, empty when it did its work
  };
  const auto oneButtonRun = [&] {
    linkInEditing();
    if (!tavro::procedureState().stage_port_6m.IsOpen()) Press(2);
    field(59, "3");
    bench->transmitter().ClearWrites();
    field(69, "");  // the verdict this run shows, not the one before it
    const QString runBefore = tavro::bench::LastRunId();
    witness.Begin();
    const auto start = SteadyClock::now();
    Press(11);
    Outcome outcome{Ms(SteadyClock::now() - start), {}, tavro::FieldText(69), {}};
    outcome.undone = witness.Failures() + tavro::bench::RunPassed(tavro::RunKind::kOneButton, runBefore);
    bool tableWritten = false;
    for (const tavro::sim::RegisterWrite& write : bench->transmitter().Writes()) {
      const int end = write.first + static_cast<int>(write.words.size());
      tableWritten = tableWritten || (write.first < tavro::reg::calPeakCount + 20 && end > tavro::reg::calPeakCount);
    }
    if (!tableWritten) outcome.undone += " the calibration table was not written";
    for (const QString& line : tavro::mainWindow().log_box->lines()) {
      if (line.startsWith(QStringLiteral(" 量測電流")) || line.startsWith(QStringLiteral("Average"))) {
        std::fprintf(stderr, "%s %s\n", tavro::FastMode() ? "fast" : "design", qPrintable(line));
      }
    }
    tavro::mainWindow().log_box->clear();
    const tavro::RegisterImage image = bench->transmitter().Registers();
    for (int i = 0; i < 20; ++i) outcome.table.push_back(image.calPeakCount[i]);
    field(59, "1");
    return outcome;
  };

  // "--only NAME" (pass, curve, cycle, position, run) runs one operation.
  const QStringList arguments = QCoreApplication::arguments();
  const qsizetype only = arguments.indexOf(QStringLiteral("--only"));
  const QString chosen = only >= 0 && only + 1 < arguments.size() ? arguments[only + 1] : QString();
  const auto runs = [&](const char* name) { return chosen.isEmpty() || chosen.split(QLatin1Char(',')).contains(QLatin1String(name)); };
  Figures pass, curve, cycle, position, run;
  Outcome designRun, fastRun;
  for (const bool fast : {false, true}) {
    if (fast) {
      // A fresh bench: the design run's link, ports and writes are gone.
      linkClosed();
      tavro::procedureState().Reset();
      bench.reset();
      bench.emplace(options);
    }
    tavro::SetFastMode(fast);
    if (runs("pass")) (fast ? pass.fast : pass.design) = monitorPass();
    if (runs("curve")) (fast ? curve.fast : curve.design) = echoCurve();
    if (runs("cycle")) (fast ? cycle.fast : cycle.design) = hartCycle();
    if (runs("position")) (fast ? position.fast : position.design) = tablePosition();
    if (runs("run")) {
      (fast ? fastRun : designRun) = oneButtonRun();
      (fast ? run.fast : run.design) = (fast ? fastRun : designRun).ms;
    }
  }
  if (!runs("run")) {
    form.reset();
    Print("chosen operation", pass.design ? pass : curve.design ? curve : cycle.design ? cycle : position);
    return 0;
  }
  tavro::SetFastMode(false);
  linkClosed();
  form.reset();

  std::printf("Fast mode against the design's timings, the real window against the simulated bench\n");
  std::printf("  %-34s %12s %12s   %s\n", "", "design", "fast", "fast / design");
  Print("monitor pass", pass);
  Print("curve of 4000 samples", curve);
  Print("HART cycle", cycle);
  Print("distance calibration, one position", position);
  Print("one-button run", run);
  bool same = designRun.verdict == fastRun.verdict && !designRun.verdict.isEmpty();
  int worst = 0;
  for (size_t i = 0; i < designRun.table.size(); ++i) {
    worst = std::max(worst, std::abs(int(designRun.table[i]) - int(fastRun.table[i])));
  }
  same = same && worst <= 1 && designRun.table.size() == fastRun.table.size();
  std::printf("  one-button run: QC verdict %s / %s, table entries differ by at most %d count(s): %s\n",
              qPrintable(designRun.verdict), qPrintable(fastRun.verdict), worst, same ? "the same" : "NOT the same");
  const bool done = designRun.undone.empty() && fastRun.undone.empty();
  if (!designRun.undone.empty()) std::printf("  design run not done: %s\n", designRun.undone.c_str());
  if (!fastRun.undone.empty()) std::printf("  fast run not done: %s\n", fastRun.undone.c_str());
  std::printf("  one-button run recorded as passed in both modes: %s\n", done ? "yes" : "NO");
  return same && done ? 0 : 1;
}
