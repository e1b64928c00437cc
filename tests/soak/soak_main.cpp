// A day of faults on the simulated bench: the real window, in fast mode,
// runs the line's operations in a loop (monitor, parameter writes, curve
// fetches, the calibrations, the QC test with its report, the one-button
// run, HART) while the simulator injects a fault at random into about half
// of them. The soak fails on a hang (an operation past its bound), a crash,
// memory that keeps growing, a failure the operator was not shown, a failure
// with no fault injected to cause it (a calibration that ends no run is
// one), a kind of fault drawn that the simulator never applied, a write
// reported as done that the device does not hold, a QC run reported without
// its report, and an ended run missing from the records.
//   soak_run [--seconds N] [--seed N] [--fault-share F] [--memory-mb M] [--report FILE]
// An hour by default; CTest runs two minutes.
#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <map>
#include <optional>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/main_window/tform1.h"
#include "app/shell/startup.h"
#include "bench/support/offscreen_window.h"
#include "bench/support/window_driving.h"
#include "connection/control/link_objects.h"
#include "echo/echo_state.h"
#include "link/fast_mode.h"
#include "link/message_box.h"
#include "link/wait.h"
#include "procedures/procedure_state.h"
#include "records/queries/run_queries.h"
#include "records/recorder/records_state.h"
#include "records/store/sqlite_db.h"
#include "sim/simulated_bench.h"
#include "tests/soak/fault_plan.h"
#include "tests/soak/soak_report.h"
#include "widgets/main_window_handles.h"
#include "widgets/window_controls.h"

namespace tavro::soak {
namespace {

using Clock = std::chrono::steady_clock;
using bench::Press;
using bench::RunUntil;
using bench::Strip;
using bench::StripCaption;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Options {
  double seconds = 3600;
  unsigned seed = 1;
  double faultShare = 0.5;
  double memoryBoundMb = 40;
  std::string report;
};

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (value == nullptr) return false;
    if (arg == "--seconds") options.seconds = std::atof(value);
    else if (arg == "--seed") options.seed = static_cast<unsigned>(std::strtoul(value, nullptr, 10));
    else if (arg == "--fault-share") options.faultShare = std::atof(value);
    else if (arg == "--memory-mb") options.memoryBoundMb = std::atof(value);
    else if (arg == "--report") options.report = value;
    else return false;
    ++i;
  }
  return options.seconds > 0;
}

// Ends the process when an operation outlives its bound: a hang is the one
// failure the loop itself cannot see from inside the operation.
class HangWatch {
 public:
  HangWatch() : thread_([this] { Watch(); }) {}
  ~HangWatch() {
    stop_ = true;
    thread_.join();
  }
  void Begin(const char* name, int boundSeconds) {
    std::lock_guard lock(mutex_);
    name_ = name;
    deadline_ = Clock::now() + std::chrono::seconds(boundSeconds);
    bound_ = boundSeconds;
    active_ = true;
  }
  void End() {
    std::lock_guard lock(mutex_);
    active_ = false;
  }

 private:
  void Watch() {
    while (!stop_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      std::lock_guard lock(mutex_);
      if (active_ && Clock::now() > deadline_) {
        std::fprintf(stdout, "soak: FAILED: \"%s\" did not end within its bound of %d s (a hang)\n", name_.c_str(),
                     bound_);
        std::fflush(stdout);
        std::_Exit(3);
      }
    }
  }
  std::mutex mutex_;
  std::string name_;
  Clock::time_point deadline_{};
  int bound_ = 0;
  bool active_ = false;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// A fault's stretch inside an operation, on a thread of its own: the
// operation runs on the window's thread and may be inside a read when the
// fault begins or ends.
class FaultStretch {
 public:
  FaultStretch(sim::SimulatedBench& bench, const FaultPlan& plan) : bench_(bench), plan_(plan) {
    if (plan.kind == FaultKind::kNone) return;
    if (plan.lastsMs == 0) {
      bench_.SetFaults(plan.device, plan.faults);
      fired_ = true;
      return;
    }
    thread_ = std::thread([this] {
      if (!SleepUnlessEnded(plan_.startMs)) return;
      Apply(true);
      SleepUnlessEnded(plan_.lastsMs);
      Apply(false);
    });
  }
  // The device is itself again: faults cleared, the cable back in.
  ~FaultStretch() {
    {
      std::lock_guard lock(mutex_);
      ended_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    if (plan_.kind == FaultKind::kNone) return;
    bench_.ClearFaults(plan_.device);
    if (!bench_.IsPlugged(plan_.device)) bench_.Replug(plan_.device);
  }
  // Whether the simulator applied the fault: a stretch that would have
  // begun after the operation ended never did.
  bool Fired() const { return fired_; }

 private:
  bool SleepUnlessEnded(int ms) {
    std::unique_lock lock(mutex_);
    return !wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return ended_; });
  }
  void Apply(bool on) {
    if (on) fired_ = true;
    if (plan_.kind == FaultKind::kVanish) {
      if (on) bench_.Unplug(plan_.device);
      else if (!bench_.IsPlugged(plan_.device)) bench_.Replug(plan_.device);
    } else if (on) {
      bench_.SetFaults(plan_.device, plan_.faults);
    } else {
      bench_.ClearFaults(plan_.device);
    }
  }
  sim::SimulatedBench& bench_;
  const FaultPlan plan_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool ended_ = false;
  std::atomic<bool> fired_{false};
  std::thread thread_;
};

// What the operator saw during one operation: the boxes and the log. The
// log is watched for any change, not compared by its lines: a failure often
// ends on the same line as the one before it ("校正異常").
class Witness {
 public:
  explicit Witness(std::vector<std::string>& boxes)
      : boxes_(boxes), boxesBefore_(boxes.size()), linesBefore_(mainWindow().log_box->lines().size()) {
    changed_ = QObject::connect(mainWindow().log_box->text_box->document(), &QTextDocument::contentsChanged,
                                [this] { logChanged_ = true; });
  }
  ~Witness() { QObject::disconnect(changed_); }
  Witness(const Witness&) = delete;
  Witness& operator=(const Witness&) = delete;

  std::vector<std::string> NewBoxes() const {
    return std::vector<std::string>(boxes_.begin() + static_cast<long>(boxesBefore_), boxes_.end());
  }
  // The lines added; the whole log when it was cleared and written anew.
  QStringList NewLogLines() const {
    if (!logChanged_) return {};
    const QStringList now = mainWindow().log_box->lines();
    return now.size() > linesBefore_ ? now.mid(linesBefore_) : now;
  }

 private:
  std::vector<std::string>& boxes_;
  size_t boxesBefore_;
  qsizetype linesBefore_;
  bool logChanged_ = false;
  QMetaObject::Connection changed_;
};

struct Operation {
  const char* name;
  OperationDevices devices;
  int boundSeconds;
  int weight;  // how often it is drawn, against the others
  std::function<void()> prepare;  // the state it starts from, without faults
  std::function<void()> run;      // with the fault, until it has ended
  // After the run, faults cleared: whether it failed (the operator must
  // have been told) and any breach of "done means done".
  std::function<bool(SoakReport&)> judge;
  // The run an operation ends, for those that make one: ending none is a
  // failure too (a calibration refused or dropped without a word).
  std::optional<RunKind> endsRun = std::nullopt;
};

class Soak {
 public:
  Soak(const Options& options, sim::SimulatedBench& bench, const QString& exeDir)
      : options_(options), bench_(bench), reports_(exeDir + QStringLiteral("VERIFY_EXCEL/")),
        rng_(options.seed) {
    report_.seed = options.seed;
    report_.memoryBoundMb = options.memoryBoundMb;
    SetMessageHandler([this](const std::string& text) { boxes_.push_back(text); });
    BuildOperations();
  }

  SoakReport Run() {
    const auto start = Clock::now();
    // Memory is judged from the end of the warm-up: the first runs load the
    // office, fonts and caches once.
    const double warmUp = std::min(120.0, options_.seconds / 4);
    bool warmedUp = false;
    std::vector<int> weights;
    for (const Operation& op : operations_) weights.push_back(op.weight);
    std::discrete_distribution<size_t> pick(weights.begin(), weights.end());
    while (SecondsSince(start) < options_.seconds) {
      const Operation& op = operations_[pick(rng_)];
      RunOne(op);
      if (!warmedUp && SecondsSince(start) >= warmUp) {
        warmedUp = true;
        report_.memoryStartMb = ResidentMb();
        report_.memoryStartAtSeconds = SecondsSince(start);
      }
    }
    if (!warmedUp) {
      report_.memoryStartMb = ResidentMb();
      report_.memoryStartAtSeconds = SecondsSince(start);
    }
    report_.memoryEndMb = ResidentMb();
    report_.seconds = SecondsSince(start);
    report_.JudgeFaultsFired();
    return report_;
  }

  // The runs the soak saw end, by id and outcome.
  const std::vector<std::pair<QString, Outcome>>& EndedRuns() const { return endedRuns_; }

 private:
  void RunOne(const Operation& op) {
    watch_.Begin("prepare", 120);
    op.prepare();
    watch_.End();
    const FaultPlan plan = DrawFault(rng_, op.devices, options_.faultShare);
    const QString lastRun = LastRunId();
    Witness witness(boxes_);
    bool fired = false;
    {
      const FaultStretch fault(bench_, plan);
      watch_.Begin(op.name, op.boundSeconds);
      const auto began = Clock::now();
      op.run();
      report_.operationSeconds[op.name] += SecondsSince(began);
      watch_.End();
      fired = fault.Fired();
    }
    ++report_.operations[op.name];
    if (plan.kind != FaultKind::kNone) ++report_.faultsDrawn[FaultName(plan.kind)];
    if (fired) ++report_.faults[FaultName(plan.kind)];
    // The run the operation ended, if it was one.
    std::optional<Outcome> outcome;
    if (LastRunId() != lastRun && recordsState().lastEnded) {
      outcome = recordsState().lastEnded->outcome;
      endedRuns_.emplace_back(recordsState().lastEnded->id, *outcome);
    }
    bool failed = op.judge(report_);
    if (op.endsRun && !(outcome && recordsState().lastEnded->kind == *op.endsRun)) failed = true;
    // A unit judged bad is a run that did its work; any other end but a
    // pass is a failure the operator must have been shown.
    if (outcome) ++report_.runOutcomes[OutcomeText(*outcome).toStdString()];
    if (outcome && *outcome != Outcome::kPass && *outcome != Outcome::kFail) failed = true;
    // Every box is a failure the operator was told of; a failure without a
    // box must at least have its line in the log. Counted by the box's text,
    // or the run's own message, or the log's last line.
    const std::vector<std::string> boxes = witness.NewBoxes();
    std::string message = boxes.empty() ? std::string() : boxes.front();
    for (const std::string& box : boxes) report_.Failure(std::string(op.name) + ": " + box);
    if (failed && boxes.empty()) {
      const QStringList lines = witness.NewLogLines();
      const auto& run = recordsState().lastEnded;
      if (lines.isEmpty()) {
        report_.Breach(std::string(op.name) + " failed with no message (" + plan.Describe() + ")");
      } else if (outcome && run && !run->message.isEmpty()) {
        message = OutcomeText(*outcome).toStdString() + ": " + run->message.toStdString();
        report_.Failure(std::string(op.name) + ", " + message);
      } else {
        message = lines.back().toStdString();
        report_.Failure(message);
      }
    }
    // A failure needs a fault to cause it. A fault's effect counts until the
    // operation after it has ended: the tool finds out about a vanished port
    // or a reply that came late only at its next exchange, and that next
    // operation's set-up reopens the port; after it the bench is itself
    // again, and a failure is the tool's own. A unit judged bad is an
    // operation that did its work, not a failure.
    const bool judgedBad = outcome && *outcome == Outcome::kFail;
    const bool failure = failed || (!boxes.empty() && !judgedBad);
    if (failure && !fired && !firedBefore_) {
      report_.Breach(std::string(op.name) + " failed with no fault injected in it or the operation before: " +
                     (message.empty() ? std::string("(no message)") : message.substr(0, message.find('\n'))));
    }
    firedBefore_ = fired;
    afterFault_ = plan.kind != FaultKind::kNone ? plan.device : std::optional<sim::Device>();
  }

  static QString LastRunId() { return recordsState().lastEnded ? recordsState().lastEnded->id : QString(); }

  // After a fault on a device, its port is opened afresh: a vanished
  // device's port stays dead in the tool until it is closed and opened.
  bool Refresh(sim::Device device) { return afterFault_ && *afterFault_ == device; }

  void LinkClosed() {
    if (transmitterLink().IsOpen()) Strip(kModbusButton);
    RunUntil([] { return !transmitterLink().IsOpen(); }, 15000);
  }
  void HartClosed() {
    if (StripCaption(kHartButton) == "Stop") Strip(kHartButton);
    RunUntil([] { return StripCaption(kHartButton) == "Hart"; }, 15000);
  }
  // The Modbus link open with the monitor stopped (the parameters editable).
  void LinkInEditing() {
    HartClosed();
    if (Refresh(sim::Device::kTransmitter)) LinkClosed();
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (transmitterLink().IsOpen() && StripCaption(kSyncButton) == "Sync") return;
      LinkClosed();
      const auto stop = ClickLater(kSyncButton, 500);
      Strip(kModbusButton);
      RunUntil([] { return StripCaption(kSyncButton) != "Stop Sync"; }, 15000);
    }
  }
  void StageConnected() {
    if (Refresh(sim::Device::kStage) && procedureState().stage_port_6m.IsOpen()) Press(2);
    if (!procedureState().stage_port_6m.IsOpen()) Press(2);
  }
  // A strip click `ms` from now, from the window's loop: the monitor runs
  // inside the click that started it until "Stop Sync" is clicked. Dropped
  // with the returned timer, so that a click meant for one operation never
  // lands in the next.
  static std::unique_ptr<QTimer> ClickLater(StripButton button, int ms) {
    auto timer = std::make_unique<QTimer>();
    timer->setSingleShot(true);
    QObject::connect(timer.get(), &QTimer::timeout, [button] { Strip(button); });
    timer->start(ms);
    return timer;
  }
  // Waits out a stretch of time with the window's loop running.
  static void Pass(int ms) {
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    RunUntil([until] { return Clock::now() > until; }, ms + 1000);
  }
  int ReportCount() const {
    return static_cast<int>(QDir(reports_).entryList({QStringLiteral("*.xls")}, QDir::Files).size());
  }

  void BuildOperations() {
    const auto noRun = [](SoakReport&) { return false; };
    operations_ = {
        {"monitor", {}, 60, 3, [this] {
           HartClosed();
           LinkClosed();
         },
         [] {
           const auto stop = ClickLater(kSyncButton, 3500);
           Strip(kModbusButton);
           RunUntil([] { return StripCaption(kSyncButton) != "Stop Sync"; }, 20000);
         },
         [](SoakReport&) { return !transmitterLink().IsOpen(); }},
        {"parameter write (Sync)", {}, 60, 3, [this] { LinkInEditing(); },
         [this] {
           written_ = 200 + static_cast<int>(rng_() % 2000);
           SetFieldText(33, QString::number(written_));
           const auto stop = ClickLater(kSyncButton, 3500);
           Strip(kSyncButton);
           RunUntil([] { return StripCaption(kSyncButton) != "Stop Sync"; }, 20000);
         },
         [this](SoakReport& report) {
           const bool held = std::fabs(bench_.transmitter().Registers().maxLevel - written_) < 0.01;
           const auto& run = recordsState().lastEnded;
           if (run && run->kind == RunKind::kParameterSync && run->outcome == Outcome::kPass && !held) {
             report.Breach("Sync recorded as done, the device holds " +
                           std::to_string(bench_.transmitter().Registers().maxLevel) + " instead of " +
                           std::to_string(written_));
           }
           return !held;
         }},
        {"Get ADC", {}, 90, 3,
         [this] {
           LinkInEditing();
           // A one-button run leaves the echo buttons off until an echo
           // operation turns them on again (the monitor's tick does).
           if (!ButtonEnabled(13)) EnableButtons(13, 19, true);
         },
         [this] {
           Press(13);
           fetched_ = RunUntil([] { return !echoState().EchoPort.IsOpen() && ButtonEnabled(13); }, 60000);
         },
         // A fetch that never ends is a failure the operator must be told of.
         [this](SoakReport&) { return !fetched_; }},
        {"current calibration", {.meter = true}, 180, 2, [this] { LinkInEditing(); },
         [] { Press(9); }, noRun, RunKind::kCurrentCalibration},
        {"Auto (one position)", {.stage = true}, 180, 2,
         [this] {
           LinkInEditing();
           StageConnected();
         },
         [] { Press(8); }, noRun, RunKind::kDistanceCalibration},
        {"QC verify with its report", {.stage = true, .meter = true}, 240, 2,
         [this] {
           LinkInEditing();
           StageConnected();
           reportsBefore_ = ReportCount();
         },
         [] { Press(10); },
         [this](SoakReport& report) {
           const auto& run = recordsState().lastEnded;
           const bool judged = run && run->kind == RunKind::kQcVerify &&
                               (run->outcome == Outcome::kPass || run->outcome == Outcome::kFail);
           if (judged && ReportCount() == reportsBefore_) {
             report.Breach("a QC run ended judged (" + OutcomeText(run->outcome).toStdString() +
                           ") without its report");
           }
           return false;
         },
         RunKind::kQcVerify},
        {"one-button run", {.stage = true, .meter = true}, 400, 1,
         [this] {
           LinkInEditing();
           StageConnected();
         },
         [] { Press(11); }, noRun, RunKind::kOneButton},
        {"HART monitor", {}, 60, 2, [this] { LinkClosed(); },
         [] {
           Strip(kHartButton);
           Pass(4000);
           if (StripCaption(kHartButton) == "Stop") Strip(kHartButton);
           RunUntil([] { return StripCaption(kHartButton) == "Hart"; }, 20000);
         },
         noRun},
    };
  }

  const Options& options_;
  sim::SimulatedBench& bench_;
  QString reports_;
  std::mt19937 rng_;
  SoakReport report_;
  HangWatch watch_;
  std::vector<std::string> boxes_;
  std::vector<Operation> operations_;
  std::vector<std::pair<QString, Outcome>> endedRuns_;
  std::optional<sim::Device> afterFault_;
  bool firedBefore_ = false;  // a fault fired in the previous operation
  int written_ = 0;
  bool fetched_ = false;
  int reportsBefore_ = 0;
};

}  // namespace
}  // namespace tavro::soak

int main(int argc, char** argv) {
  using namespace tavro;
  soak::Options options;
  if (!soak::ParseOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: soak_run [--seconds N] [--seed N] [--fault-share F] [--memory-mb M] [--report FILE]\n");
    return 2;
  }
  bench::OffscreenBenchApp app(argc, argv);
  SetEventPump([] { QCoreApplication::processEvents(); });
  InstallQuietPump();
  SetProgressStep([] { StepProgressBar(); });
  SetFastMode(true);
  OpenRecords({.folder = app.exeDir.path()});

  sim::BenchOptions benchOptions;
  benchOptions.bench.stageSpeedOverrideMmPerS = 50000.0;
  benchOptions.seed = options.seed;
  sim::SimulatedBench simBench(benchOptions);
  auto form = std::make_unique<TForm1>();
  form->FormCreate();
  form->show();
  bench::FillBenchPage();

  soak::SoakReport report;
  std::vector<std::pair<QString, Outcome>> ended;
  {
    soak::Soak soak(options, simBench, app.exeDir.path() + QStringLiteral("/"));
    report = soak.Run();
    ended = soak.EndedRuns();
  }
  form.reset();
  const QString database = RecordsDatabasePath();
  CloseRecords();  // everything queued is committed first

  // Every run the soak saw end is in the records, as it ended.
  report.runsEnded = static_cast<int>(ended.size());
  try {
    SqliteDb db(database, false);
    std::map<QString, Outcome> recorded;
    for (const RunSummary& run : ListRuns(db, RunFilter{.limit = 0})) recorded[run.id] = run.outcome;
    for (const auto& [id, outcome] : ended) {
      const auto found = recorded.find(id);
      if (found == recorded.end()) {
        report.Breach("run " + id.toStdString() + " ended but is not in the records");
      } else if (found->second != outcome) {
        report.Breach("run " + id.toStdString() + " is recorded as " + OutcomeText(found->second).toStdString() +
                      ", it ended " + OutcomeText(outcome).toStdString());
      } else {
        ++report.runsRecorded;
      }
    }
  } catch (const std::exception& e) {
    report.Breach(std::string("the records cannot be read: ") + e.what());
  }

  report.Print(stdout);
  if (!options.report.empty()) {
    if (std::FILE* out = std::fopen(options.report.c_str(), "w")) {
      report.Print(out);
      std::fclose(out);
    }
  }
  return report.Passed() ? 0 : 1;
}
