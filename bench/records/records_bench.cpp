// The records against their goals. A database of 10 000 QC runs of 20
// measurements (2 000 units, five runs each) is made in a temporary folder;
// then, each as the median of several samples:
// - a query by serial, against its 50 ms goal and against a bare sqlite3
//   loop over the same rows (the engine's own floor);
// - the records window's first page (200 runs, the QC error plot and the
//   yield), against its 100 ms goal;
// - recording one measurement on the user-interface thread (the writer
//   thread commits it), against one Modbus transaction of the line (a
//   "Peak1 Count" read from the simulated transmitter): goal under 1 %;
//   and the writer's commit of one measurement, for the record.
// A query that finds nothing and a read that fails are quick: every query
// must find its serial's runs, the first page must hold runs, and every
// read of the line must be answered. Exits non-zero when a goal is missed
// or a figure did not do its work.
#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "app/records/records_window.h"
#include "bench/support/figures.h"
#include "link/modbus_master.h"
#include "link/register_map.h"
#include "records/model/measurements.h"
#include "records/queries/run_queries.h"
#include "records/recorder/recorder.h"
#include "records/recorder/records_state.h"
#include "records/recorder/station.h"
#include "records/store/local_store.h"
#include "sim/simulated_bench.h"

namespace {

using namespace tavro;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 10000;
constexpr int kPoints = 20;
constexpr int kUnits = 2000;

double MedianMs(int samples, const std::function<void()>& work) {
  std::vector<double> times;
  for (int i = 0; i < samples; ++i) {
    const auto start = Clock::now();
    work();
    times.push_back(bench::Ms(Clock::now() - start));
  }
  return bench::Median(times);
}

QString Serial(int unit) { return QStringLiteral("SN-%1").arg(unit, 5, 10, QLatin1Char('0')); }

void Fill(const QString& path) {
  LocalStore store(path);
  SqliteDb& db = store.db();
  db.Exec("BEGIN");
  auto run = db.Prepare(
      "INSERT INTO runs (id, kind, started_at, ended_at, outcome, unit_model, work_order, station_host,"
      " operator_name) VALUES (?1, 'qc_verify', ?2, ?3, ?4, ?5, ?6, 'bench-1', 'op')");
  auto point = db.Prepare(
      "INSERT INTO measurements (run_id, seq, step, name, value, unit, low, high, position, verdict, taken_at)"
      " VALUES (?1, ?2, ?3, 'error', ?4, 'mm', -5, 5, ?5, ?6, ?7)");
  const QDateTime first = QDateTime::currentDateTimeUtc().addDays(-30);
  for (int r = 0; r < kRuns; ++r) {
    const QString id = NewRunId();
    const QDateTime started = first.addSecs(r * 250);
    const bool fails = r % 17 == 0;
    run->Bind(1, id).Bind(2, StoredTime(started)).Bind(3, StoredTime(started.addSecs(120)));
    run->Bind(4, fails ? QStringLiteral("fail") : QStringLiteral("pass")).Bind(5, Serial(r % kUnits));
    run->Bind(6, QStringLiteral("WO-%1").arg(r / 50)).Run();
    for (int k = 0; k < kPoints; ++k) {
      const double error = fails && k == kPoints - 1 ? 7.5 : (k % 5) * 0.4 - 0.8;
      point->Bind(1, id).BindInt(2, k + 1).Bind(3, QStringLiteral("point %1").arg(k + 1)).Bind(4, error);
      point->Bind(5, 300.0 + 250 * k).Bind(6, error > 5 ? QStringLiteral("fail") : QStringLiteral("pass"));
      point->Bind(7, StoredTime(started.addSecs(k + 1))).Run();
    }
  }
  db.Exec("COMMIT");
}

// The same rows through the bare C API, with nothing on top.
double BareQueryMs(const QString& path, const QString& serial) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
  const double ms = MedianMs(21, [&] {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT id, kind, started_at, ended_at, outcome, message, unit_model, work_order, unit_name,"
                       " station_host, operator_name, (SELECT COUNT(*) FROM measurements m WHERE m.run_id = runs.id)"
                       " FROM runs WHERE (unit_model = ?1 OR device_serial = ?1) ORDER BY started_at DESC LIMIT 200",
                       -1, &stmt, nullptr);
    const QByteArray text = serial.toUtf8();
    sqlite3_bind_text(stmt, 1, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
    }
    sqlite3_finalize(stmt);
  });
  sqlite3_close(db);
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir folder;
  const QString path = QDir(folder.path()).filePath(QString::fromLatin1(kRecordsFileName));
  const auto fillStart = Clock::now();
  Fill(path);
  std::printf("database: %d runs of %d measurements made in %.0f ms\n", kRuns, kPoints,
              bench::Ms(Clock::now() - fillStart));
  bool ok = true;

  {
    LocalStore store(path, LocalStore::Access::kRead);
    int unit = 0;
    size_t found = 0;
    int foundNothing = 0;
    const double ms = MedianMs(21, [&] {
      const size_t runs = ListRuns(store.db(), {.serial = Serial(unit++ * 7 % kUnits)}).size();
      found += runs;
      if (runs == 0) ++foundNothing;
    });
    const double bare = BareQueryMs(path, Serial(1234));
    std::printf("query by serial: %.2f ms, %.3f of the 50 ms goal, %.2f x a bare sqlite3 loop (%.2f ms); %zu runs\n",
                ms, ms / 50.0, ms / bare, bare, found);
    if (found == 0 || foundNothing > 0) std::printf("  %d of 21 queries found nothing: NOT DONE\n", foundNothing);
    ok = ok && ms < 50.0 && found > 0 && foundNothing == 0;
  }
  {
    RecordsWindow window(path);
    const double ms = MedianMs(11, [&] { window.Find(); });
    std::printf("records window, first page (%zu runs, plot and yield): %.1f ms, %.3f of the 100 ms goal\n",
                window.Runs().size(), ms, ms / 100.0);
    if (window.Runs().empty()) std::printf("  the first page is empty: NOT DONE\n");
    ok = ok && ms < 100.0 && !window.Runs().empty();
  }
  {
    // The line: a "Peak1 Count" read, as the calibrations make ten per
    // position.
    sim::SimulatedBench bench;
    ModbusMaster line;
    if (!line.Open("COM1", 9600, 8, 0, 0)) {
      std::fprintf(stderr, "the simulated transmitter's line did not open\n");
      return 1;
    }
    int unanswered = 0;
    const double transaction = MedianMs(11, [&] {
      if (line.ReadRegisters(1, reg::peak1Count, 2) != 4) ++unanswered;
    });
    line.Close();
    // A failed read is no measure of a transaction.
    if (unanswered > 0) {
      std::printf("the anchor: %d of 11 \"Peak1 Count\" reads were not answered: NOT DONE\n", unanswered);
      return 1;
    }

    OpenRecords({.folder = folder.path()});
    const QString run = BeginRun({RunKind::kDistanceCalibration, {}, {}, {}});
    int k = 0;
    const double record = MedianMs(2001, [&] {
      RecordMeasurement(run, Reading({}, QStringLiteral("peak[%1]").arg(k++ % 10), 1234.5, QStringLiteral("count")));
    });
    FlushRecords(600000);
    EndRun(run, Outcome::kStopped);
    CloseRecords();
    // What the writer thread spends on one: a commit of its own.
    LocalStore store(path);
    int seq = 100000;
    const double commit = MedianMs(51, [&] {
      Measurement m = Reading(QStringLiteral("p"), QStringLiteral("peak"), 1234.5, QStringLiteral("count"));
      m.seq = seq++;
      m.takenAt = QDateTime::currentDateTimeUtc();
      store.InsertMeasurement(run, m);
    });
    std::printf("one measurement: %.4f ms on the window's thread = %.4f %% of a line transaction (%.1f ms); goal"
                " under 1 %%\n",
                record, 100.0 * record / transaction, transaction);
    std::printf("the writer's commit of one measurement (synchronous FULL): about %.3f ms, %.2f %% of a transaction\n",
                commit, 100.0 * commit / transaction);
    ok = ok && record / transaction < 0.01;
  }
  std::printf(ok ? "all goals met\n" : "a goal was missed\n");
  return ok ? 0 : 1;
}
