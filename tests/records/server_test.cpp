// Forwarding to a real PostgreSQL server that the tests start in a
// temporary folder: the schema made on the server, a run sent again after a
// lost reply stored once, a server down during three runs, four benches
// forwarding at once.
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "records/forward/forwarder.h"
#include "records/forward/pg_store.h"
#include "records/schema/schema.h"
#include "records/store/local_store.h"
#include "records/store/run_writer.h"
#include "tests/records/pg_cluster.h"
#include "tests/records/records_fixture.h"
#include "tests/records/tool_process.h"
#include "tests/support/timing_verdict.h"

namespace tavro::test {
namespace {

bool WaitFor(const std::function<bool()>& done, int ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(cluster.ok()); }
  QString Path() const { return QDir(dir.path()).filePath(QString::fromLatin1(kRecordsFileName)); }
  void WriteRun(RunWriter& writer, const RunRecord& run) {
    RunRecord header = run;
    header.measurements.clear();
    header.outcome = Outcome::kRunning;
    header.endedAt = {};
    writer.BeginRun(header);
    for (const Measurement& m : run.measurements) writer.AddMeasurement(run.id, m);
    writer.EndRun(run.id, run.endedAt, run.outcome, run.message);
  }
  Forwarder::Options Forwarding() const {
    return {.databasePath = Path(), .server = cluster.ConnInfo(), .retryMs = 50, .maxRetryMs = 200};
  }

  PgCluster cluster;
  QTemporaryDir dir;
};

TEST_F(ServerTest, SchemaIsMadeOnTheServerAndARunSentTwiceIsStoredOnce) {
  PgConnection server(cluster.ConnInfo(), {});
  UpgradeServerSchema(server);
  UpgradeServerSchema(server);
  EXPECT_EQ(cluster.Psql("SELECT version FROM schema_info"), QString::number(kSchemaVersion));
  RunRecord run = MakeQcRun("SN-01", 4, 6.5);
  run.unit.customer = QStringLiteral("客戶甲");
  run.fields.push_back({"Tolerance", "5.000"});
  run.attachments.push_back({"echo curve 0", "application/octet-stream", QByteArray("\x00\x7f\x80", 3)});
  SendRun(server, run);
  SendRun(server, run);  // the reply to the first was lost
  EXPECT_EQ(cluster.Psql("SELECT count(*) FROM runs"), "1");
  EXPECT_EQ(cluster.Psql("SELECT count(*) FROM measurements"), "4");
  EXPECT_EQ(cluster.Psql("SELECT customer || ' ' || outcome || ' ' || to_char(started_at AT TIME ZONE 'UTC',"
                         " 'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"') FROM runs"),
            "客戶甲 fail " + StoredTime(run.startedAt));
  EXPECT_EQ(cluster.Psql("SELECT value || ',' || low || ',' || high || ',' || position || ',' || verdict FROM"
                         " measurements WHERE seq = 4"),
            "6.5,-5,5,3500,fail");
  EXPECT_EQ(cluster.Psql("SELECT encode(data, 'hex') FROM attachments"), "007f80");
}

// The server is down while three runs are recorded: each run is committed
// on the bench at once, waits in the outbox, and arrives exactly once when
// the server is back. A run whose "forwarded" mark was lost goes again and
// is still stored once.
TEST_F(ServerTest, RunsWaitWhileTheServerIsDownAndArriveOnceWhenItIsBack) {
  cluster.Stop();
  std::vector<RunRecord> runs;
  {
    Forwarder forwarder(Forwarding());
    RunWriter writer({.path = Path(), .retryMs = 50, .onRunEnded = [&forwarder] { forwarder.Wake(); }});
    std::vector<double> commitMs;
    for (int r = 0; r < 3; ++r) {
      runs.push_back(MakeQcRun(QStringLiteral("SN-%1").arg(r), 5));
      const auto start = std::chrono::steady_clock::now();
      WriteRun(writer, runs.back());
      ASSERT_TRUE(writer.Flush(5000));
      commitMs.push_back(test::MsSince(start));
    }
    // Committed on the bench without waiting for the server.
    EXPECT_TRUE(test::WithinTiming(commitMs, {.atLeastMs = 0, .medianAtMostMs = 1000, .eachAtMostMs = 5000}));
    ASSERT_TRUE(WaitFor([&] { return forwarder.Waiting() == 3 && !forwarder.Problem().isEmpty(); }, 10000))
        << forwarder.Waiting() << " " << forwarder.Problem().toStdString();
    EXPECT_TRUE(forwarder.Problem().contains("records server")) << forwarder.Problem().toStdString();
    cluster.Start();
    ASSERT_TRUE(WaitFor([&] { return forwarder.Waiting() == 0; }, 20000)) << forwarder.Problem().toStdString();
    EXPECT_EQ(forwarder.Sent(), 3u);
  }
  EXPECT_EQ(cluster.Psql("SELECT count(*) || ' ' || count(DISTINCT id) FROM runs"), "3 3");
  EXPECT_EQ(cluster.Psql("SELECT count(*) FROM measurements"), "15");
  for (const RunRecord& run : runs) {
    EXPECT_EQ(cluster.Psql("SELECT unit_model FROM runs WHERE id = '" + run.id + "'"), run.unit.model);
  }
  {
    SqliteDb db(Path(), false);
    db.Exec("UPDATE runs SET forwarded_at = NULL WHERE unit_model = 'SN-1'");
  }
  {
    Forwarder again(Forwarding());
    ASSERT_TRUE(WaitFor([&] { return again.Sent() == 1 && again.Waiting() == 0; }, 20000));
  }
  EXPECT_EQ(cluster.Psql("SELECT count(*) || ' ' || count(DISTINCT id) FROM runs"), "3 3");
  EXPECT_EQ(cluster.Psql("SELECT count(*) FROM measurements"), "15");
}

// Four benches, each its own process and database, make the schema and
// forward their runs at once: every run is there once.
TEST_F(ServerTest, FourBenchesForwardingAtOnceLoseAndDoubleNothing) {
  constexpr int kBenches = 4;
  constexpr int kRuns = 25;
  constexpr int kMeasurements = 20;
  std::vector<std::unique_ptr<QTemporaryDir>> folders;
  std::vector<std::unique_ptr<ToolProcess>> benches;
  const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/records_bench_process");
  for (int b = 0; b < kBenches; ++b) {
    folders.push_back(std::make_unique<QTemporaryDir>());
    benches.push_back(std::make_unique<ToolProcess>(QStringList{program, folders.back()->path(),
                                                                QString::fromStdString(cluster.ConnInfo()),
                                                                QString::number(kRuns), QString::number(kMeasurements)}));
  }
  for (auto& bench : benches) {
    const ToolResult result = bench->Finish(90000);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
  }
  EXPECT_EQ(cluster.Psql("SELECT count(*) || ' ' || count(DISTINCT id) || ' ' || count(DISTINCT unit_model) FROM runs"),
            QString("%1 %1 %1").arg(kBenches * kRuns));
  EXPECT_EQ(cluster.Psql("SELECT count(*) FROM measurements"), QString::number(kBenches * kRuns * kMeasurements));
  EXPECT_EQ(cluster.Psql("SELECT count(*) FROM schema_info"), "1");
  for (auto& folder : folders) {
    EXPECT_EQ(Sqlite3(folder->path() + "/" + kRecordsFileName, "SELECT count(*) FROM runs WHERE forwarded_at IS NULL"),
              QStringList{"0"});
  }
}

}  // namespace
}  // namespace tavro::test
