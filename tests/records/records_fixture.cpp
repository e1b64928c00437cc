/*
 * Builds QC runs with fixed identity and instrument fields, reads a database independently through
 * the sqlite3 tool, and holds a database's write lock from a separate long-lived sqlite3 process.
 */
#include "tests/records/records_fixture.h"


#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "records/model/measurements.h"
#include "records/store/sqlite_db.h"
#include "records/recorder/station.h"
#include "tests/records/tool_process.h"

namespace tavro::test {

// The run ends 60 s after `started`. Point k has nominal 500 + 1000·k and is taken k+1 seconds
// after the start.
RunRecord MakeQcRun(const QString& serial, int points, double lastError, const QDateTime& started) {
  RunRecord run;
  run.id = NewRunId();
  run.kind = RunKind::kQcVerify;
  run.startedAt = started;
  run.endedAt = started.addSecs(60);
  run.unit.model = serial;
  run.unit.workOrder = QStringLiteral("WO-") + serial.right(2);
  run.unit.name = QStringLiteral("TDR-200");
  run.station = ThisStation();
  run.instruments.meter = QStringLiteral("BENCH METER,34401A,0,1.0");
  run.fields.push_back({QStringLiteral("Tolerance"), QStringLiteral("5.000")});
  bool failed = false;
  for (int k = 0; k < points; ++k) {
    // Every point but the last has error 0.5. With points = 0 there are no measurements and the
    // outcome is kPass.
    const double error = k == points - 1 ? lastError : 0.5;
    Measurement m = Reading(QStringLiteral("point %1").arg(k + 1), QStringLiteral("error"), error,
                            QStringLiteral("mm"), -5.0, 5.0, 500.0 + 1000 * k);
    m.seq = k + 1;
    m.takenAt = started.addSecs(k + 1);
    // The outcome becomes kFail as soon as any Reading's verdict is kFail.
    failed = failed || m.verdict == Verdict::kFail;
    run.measurements.push_back(m);
  }
  run.outcome = failed ? Outcome::kFail : Outcome::kPass;
  return run;
}

QStringList Sqlite3(const QString& path, const QString& sql) {
  const ToolResult tool = RunTool({QStringLiteral("sqlite3"), QStringLiteral("-readonly"), path, sql}, 10000);
  EXPECT_TRUE(tool.exited);
  EXPECT_EQ(tool.exitCode, 0) << tool.err.toStdString();
  QString out = tool.out;
  // Only the final newline is dropped, so empty output gives an empty list rather than one empty
  // row.
  if (out.endsWith(QLatin1Char('\n'))) out.chop(1);
  return out.isEmpty() ? QStringList() : out.split(QLatin1Char('\n'));
}

Sqlite3Lock::Sqlite3Lock(const QString& path)
    : tool_(std::make_unique<ToolProcess>(QStringList{QStringLiteral("sqlite3"), path}, QStringList{}, true)) {
  Take(path);
}

void Sqlite3Lock::Take(const QString& path) {
  // The probe's BEGIN IMMEDIATE throwing RecordsBusy shows the tool's lock is held. A probe that
  // succeeds rolls back at once and retries every 20 ms for up to 10 s.
  ASSERT_TRUE(tool_->WriteInput("BEGIN EXCLUSIVE;\n"));
  // Held once a writer of ours finds the database busy.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    try {
      SqliteDb probe(path, false, 0);
      probe.Exec("BEGIN IMMEDIATE");
      probe.Exec("ROLLBACK");
    } catch (const RecordsBusy&) {
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ADD_FAILURE() << "the sqlite3 tool did not take the lock of " << path.toStdString();
}

Sqlite3Lock::~Sqlite3Lock() { Release(); }

void Sqlite3Lock::Release() {
  // After the first call tool_ is null, so the destructor's Release does nothing.
  if (!tool_) return;
  // COMMIT drops the lock before .quit ends the tool. Finish waits up to 10 s for the exit.
  tool_->WriteInput("COMMIT;\n.quit\n");
  const ToolResult result = tool_->Finish(10000);
  EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
  tool_.reset();
}

}  // namespace tavro::test
