// Forwarding to a real PostgreSQL server that the tests start in a
// temporary folder: the schema made on the server, a run sent again after a
// lost reply stored once, a server down during three runs, four benches
// forwarding at once.
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <signal.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "records/forward/forwarder.h"
#include "records/forward/pg_store.h"
#include "records/schema/schema.h"
#include "records/store/local_store.h"
#include "records/store/run_owner.h"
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
  Forwarder::Options Forwarding(const std::string& server = {}) const {
    return {.databasePath = Path(),
            .server = server.empty() ? cluster.ConnInfo() : server,
            .retryMs = 50,
            .maxRetryMs = 200};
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
  SendRun(server, run, 3);
  SendRun(server, run, 3);  // the reply to the first was lost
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
    RunWriter writer({.path = Path(), .retryMs = 50, .onOutboxChanged = [&forwarder] { forwarder.Wake(); }});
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

// The server keeps the bench's latest revision of a run: a later one (an
// echo curve attached again under its name, one more field) replaces what
// it holds, an earlier one sent late changes nothing.
TEST_F(ServerTest, TheServerKeepsTheLatestRevisionOfARun) {
  PgConnection server(cluster.ConnInfo(), {});
  UpgradeServerSchema(server);
  RunRecord run = MakeQcRun("SN-01", 2);
  run.attachments.push_back({"echo curve 0", "application/x-int16le", QByteArray("old")});
  SendRun(server, run, 4);
  RunRecord later = run;
  later.attachments.front().data = "new";
  later.fields.push_back({"field 70", "PASS"});
  later.outcome = Outcome::kPass;
  SendRun(server, later, 6);
  SendRun(server, run, 5);  // an older revision arriving late
  EXPECT_EQ(cluster.Psql("SELECT revision || ' ' || outcome FROM runs"), "6 pass");
  EXPECT_EQ(cluster.Psql("SELECT encode(data, 'escape') FROM attachments"), "new");
  EXPECT_EQ(cluster.Psql("SELECT count(*) FROM run_fields"), "2");
  EXPECT_EQ(cluster.Psql("SELECT count(*) FROM measurements"), "2");
}

// Through the outbox: an echo curve attached after the run was forwarded,
// and attached again, reaches the server as last attached; a run another
// bench on a shared folder took for interrupted reaches it with its real end.
TEST_F(ServerTest, ChangesAfterARunWasForwardedReachTheServer) {
  Forwarder forwarder(Forwarding());
  RunWriter writer({.path = Path(), .retryMs = 50, .onOutboxChanged = [&forwarder] { forwarder.Wake(); }});
  const RunRecord run = MakeQcRun("SN-01", 2);
  WriteRun(writer, run);
  const auto serverHas = [&](const QString& sql, const QString& value) {
    return WaitFor([&] { return cluster.Psql("SELECT to_regclass('runs') IS NOT NULL") == "t"; }, 20000) &&
           WaitFor([&] { return cluster.Psql(sql) == value; }, 20000);
  };
  ASSERT_TRUE(serverHas("SELECT count(*) FROM runs", "1"));
  for (const char* curve : {"first curve", "second curve"}) {
    writer.Attach(run.id, {"echo curve 0", "application/x-int16le", QByteArray(curve)});
    EXPECT_TRUE(serverHas("SELECT encode(data, 'escape') FROM attachments", curve)) << curve;
  }

  RunRecord cut = MakeQcRun("SN-02", 1);
  {
    LocalStore other(Path());  // the other bench's start, sure the run is dead
    other.InsertRun(cut, ThisProcessOwner());
    other.db().Exec(("UPDATE runs SET outcome = 'running', ended_at = NULL WHERE id = '" + cut.id.toStdString() + "'")
                        .c_str());
    other.MarkInterrupted([](const RunOwner&) { return false; });
  }
  forwarder.Wake();  // as the other bench's forwarder would have sent it
  ASSERT_TRUE(serverHas("SELECT outcome FROM runs WHERE id = '" + cut.id + "'", "interrupted"));
  writer.EndRun(cut.id, cut.endedAt, Outcome::kPass, {});
  EXPECT_TRUE(serverHas("SELECT outcome FROM runs WHERE id = '" + cut.id + "'", "pass"));
}

// A run the server cannot take (here a Chinese text in a database of
// LATIN1) is set aside on the bench with the server's reason, named in the
// counts; the runs behind it go on.
TEST_F(ServerTest, ARunTheServerRefusesIsSetAsideAndTheRestGoOn) {
  cluster.Psql("CREATE DATABASE latin TEMPLATE template0 ENCODING 'LATIN1' LC_COLLATE 'C' LC_CTYPE 'C'");
  std::vector<RunRecord> runs;
  {
    Forwarder forwarder(Forwarding(cluster.ConnInfo("latin")));
    RunWriter writer({.path = Path(), .retryMs = 50, .onOutboxChanged = [&forwarder] { forwarder.Wake(); }});
    for (int r = 0; r < 3; ++r) {
      runs.push_back(MakeQcRun(QStringLiteral("SN-%1").arg(r), 2, 1.0,
                               QDateTime::currentDateTimeUtc().addSecs(r - 10)));
      if (r == 0) runs.back().unit.customer = QStringLiteral("客戶甲");
      WriteRun(writer, runs.back());
    }
    ASSERT_TRUE(WaitFor([&] { return forwarder.Waiting() == 0 && forwarder.Refused() == 1; }, 20000))
        << forwarder.Waiting() << " " << forwarder.Refused() << " " << forwarder.Problem().toStdString();
    EXPECT_EQ(forwarder.Sent(), 2u);
    EXPECT_TRUE(forwarder.Problem().isEmpty()) << forwarder.Problem().toStdString();
  }
  EXPECT_EQ(cluster.Psql("SELECT string_agg(unit_model, ',' ORDER BY unit_model) FROM runs", "latin"), "SN-1,SN-2");
  const QStringList refused = Sqlite3(Path(), "SELECT unit_model, forward_refused FROM runs WHERE forward_refused <> ''");
  ASSERT_EQ(refused.size(), 1) << refused.join('\n').toStdString();
  EXPECT_TRUE(refused.front().startsWith("SN-0|")) << refused.front().toStdString();
  EXPECT_TRUE(refused.front().contains("LATIN1")) << refused.front().toStdString();
}

// A server whose schema is newer than the program's is named as such, not
// as a network fault, and nothing is sent to it.
TEST_F(ServerTest, AServerOfANewerSchemaIsNamed) {
  {
    PgConnection server(cluster.ConnInfo(), {});
    UpgradeServerSchema(server);
    server.Exec("UPDATE schema_info SET version = 99");
  }
  Forwarder forwarder(Forwarding());
  RunWriter writer({.path = Path(), .retryMs = 50, .onOutboxChanged = [&forwarder] { forwarder.Wake(); }});
  WriteRun(writer, MakeQcRun("SN-01", 1));
  const QString expected = QStringLiteral("the records server has schema 99, this program writes %1: upgrade the program")
                               .arg(kSchemaVersion);
  EXPECT_TRUE(WaitFor([&] { return forwarder.Problem() == expected; }, 20000)) << forwarder.Problem().toStdString();
  EXPECT_EQ(forwarder.Waiting(), 1);
  EXPECT_EQ(cluster.Psql("SELECT count(*) FROM runs"), "0");
}

// A server that stops answering (every process of it stopped, not ended:
// its sockets stay open and nothing answers) holds neither a run's commit on
// the bench nor the program's end; a statement left unanswered is given up
// after its limit; the runs go once the server answers again.
TEST_F(ServerTest, AServerThatStopsAnsweringHoldsNeitherTheBenchNorTheEnd) {
  Forwarder::Options options = Forwarding();
  options.statementTimeoutMs = 1000;
  {
    auto forwarder = std::make_unique<Forwarder>(options);
    RunWriter writer({.path = Path(), .retryMs = 50, .onOutboxChanged = [&] { forwarder->Wake(); }});
    WriteRun(writer, MakeQcRun("SN-00", 1));
    ASSERT_TRUE(WaitFor([&] { return forwarder->Sent() == 1; }, 20000)) << forwarder->Problem().toStdString();
    cluster.Freeze();
    std::vector<double> commitMs;
    for (int r = 1; r <= 3; ++r) {
      const auto start = std::chrono::steady_clock::now();
      WriteRun(writer, MakeQcRun(QStringLiteral("SN-%1").arg(r), 5));
      ASSERT_TRUE(writer.Flush(5000));
      commitMs.push_back(test::MsSince(start));
    }
    EXPECT_TRUE(test::WithinTiming(commitMs, {.atLeastMs = 0, .medianAtMostMs = 1000, .eachAtMostMs = 5000}));
    // The statement sent on the connection made before is given up.
    EXPECT_TRUE(WaitFor([&] { return forwarder->Problem().contains("did not answer"); }, 15000))
        << forwarder->Problem().toStdString();
    std::vector<double> endMs;
    const auto start = std::chrono::steady_clock::now();
    forwarder.reset();  // now trying to connect to the stopped server
    endMs.push_back(test::MsSince(start));
    EXPECT_TRUE(test::WithinTiming(endMs, {.atLeastMs = 0, .medianAtMostMs = 1000, .eachAtMostMs = 3000}));
  }
  cluster.Resume();
  Forwarder again(Forwarding());
  EXPECT_TRUE(WaitFor([&] { return again.Waiting() == 0 && again.Sent() == 3; }, 30000))
      << again.Waiting() << " " << again.Problem().toStdString();
  EXPECT_EQ(cluster.Psql("SELECT count(*) || ' ' || count(DISTINCT id) FROM runs"), "4 4");
}

// A bench killed while it forwards: what the server had committed stays,
// what it had not goes at the next start, and nothing is there twice.
TEST_F(ServerTest, ABenchKilledWhileForwardingLosesAndDoublesNothing) {
  constexpr int kRuns = 60;
  const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/records_bench_process");
  {
    ToolProcess bench({program, dir.path(), QString::fromStdString(cluster.ConnInfo()), QString::number(kRuns), "20"});
    // Killed once the first runs are on the server, while the rest go.
    ASSERT_TRUE(WaitFor(
        [&] {
          const ToolResult forwarded = RunTool(
              {"sqlite3", "-readonly", Path(), "SELECT count(*) FROM runs WHERE forwarded_at IS NOT NULL"}, 10000);
          return forwarded.exitCode == 0 && forwarded.out.trimmed().toInt() > 0;
        },
        60000));
    kill(bench.pid(), SIGKILL);
    bench.Finish(10000);
  }
  ToolProcess again({program, dir.path(), QString::fromStdString(cluster.ConnInfo()), "0", "0"});
  const ToolResult result = again.Finish(90000);
  EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
  // Runs the killed process recorded (some may have been cut off running).
  const QString local = Sqlite3(Path(), "SELECT count(*) FROM runs").join("");
  EXPECT_EQ(cluster.Psql("SELECT count(*) || ' ' || count(DISTINCT id) FROM runs"), local + " " + local);
  EXPECT_EQ(Sqlite3(Path(), "SELECT count(*) FROM runs WHERE forwarded_at IS NULL"), QStringList{"0"});
}

}  // namespace
}  // namespace tavro::test
