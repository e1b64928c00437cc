// The bench's run store without a window: the schema, a run written and
// read back (by the store and by the sqlite3 tool), the runs a dead process
// left, the queries of the records window, the CSV, and the writer thread
// against a database it cannot write for a while.
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "records/model/csv.h"
#include "records/model/measurements.h"
#include "records/queries/run_queries.h"
#include "records/recorder/recorder.h"
#include "records/recorder/records_state.h"
#include "records/schema/schema.h"
#include "records/store/local_store.h"
#include "records/store/run_owner.h"
#include "records/store/run_writer.h"
#include "tests/records/records_fixture.h"

namespace tavro::test {
namespace {

// Each test gets a fresh temporary folder, and Path names the records database inside it, so no
// two tests share a database.
class StoreTest : public ::testing::Test {
 protected:
  QString Path() const { return QDir(dir.path()).filePath(QString::fromLatin1(kRecordsFileName)); }
  // A run as the writer stores it: header first, then each measurement, then the end.
  void Store(LocalStore& store, const RunRecord& run) {
    // The copy drops the measurements and the end, so InsertRun sees a run that is still running,
    // as the writer first stores it.
    RunRecord header = run;
    header.measurements.clear();
    header.endedAt = {};
    header.outcome = Outcome::kRunning;
    store.InsertRun(header, ThisProcessOwner());
    for (const Measurement& m : run.measurements) store.InsertMeasurement(run.id, m);
    // A run whose outcome is still kRunning is left open, so this helper can also store a run that
    // has not ended.
    if (run.outcome != Outcome::kRunning) store.EndRun(run.id, run.endedAt, run.outcome, run.message);
  }
  QTemporaryDir dir;
};

// Every kind and outcome survives a trip through its text. An unknown text such as "qc" gives
// nothing back.
TEST(RunRecordTexts, KindsOutcomesAndTimesRoundTrip) {
  for (RunKind kind : kAllRunKinds) EXPECT_EQ(KindFromText(KindText(kind)), kind);
  for (Outcome outcome : kAllOutcomes) EXPECT_EQ(OutcomeFromText(OutcomeText(outcome)), outcome);
  EXPECT_FALSE(KindFromText(QStringLiteral("qc")));
  // Stored times keep milliseconds and end in Z. The server's form, with a space and +00, reads
  // back as the same moment.
  const QDateTime time(QDate(2019, 6, 11), QTime(18, 0, 0, 123), Qt::UTC);
  EXPECT_EQ(StoredTime(time), "2019-06-11T18:00:00.123Z");
  EXPECT_EQ(TimeFromStored(StoredTime(time)), time);
  EXPECT_EQ(TimeFromStored(QStringLiteral("2019-06-11 18:00:00.123+00")), time);  // the server's rendering
  EXPECT_NE(NewRunId(), NewRunId());
}

TEST(Readings, VerdictFromTheLimitsBothEndsIncluded) {
  // The limits are inclusive, so 5.0 and -5.0 pass and 5.01 fails. With only a low limit, 0.4
  // fails against 0.5. With no limits there is no verdict.
  EXPECT_EQ(Reading("p", "error", 5.0, "mm", -5.0, 5.0).verdict, Verdict::kPass);
  EXPECT_EQ(Reading("p", "error", -5.0, "mm", -5.0, 5.0).verdict, Verdict::kPass);
  EXPECT_EQ(Reading("p", "error", 5.01, "mm", -5.0, 5.0).verdict, Verdict::kFail);
  EXPECT_EQ(Reading("p", "slope", 0.4, "", 0.5, std::nullopt).verdict, Verdict::kFail);
  EXPECT_EQ(Reading("p", "peak", 1234, "count").verdict, Verdict::kNone);
}

TEST(Csv, QuotesAndKeepsFormulasText) {
  EXPECT_EQ(CsvField("A123"), "A123");
  EXPECT_EQ(CsvField("a,b"), "\"a,b\"");
  // Fields holding a quote or a newline are quoted and their inner quotes doubled: say "hi" plus a
  // newline becomes "say ""hi""" followed by the newline, inside quotes.
  EXPECT_EQ(CsvField("say \"hi\"\n"), "\"say \"\"hi\"\"\n\"");
  RunRecord run = MakeQcRun("SN-01", 2, -1.5);
  run.unit.workOrder = QStringLiteral("=HYPERLINK(\"x\")");
  // The lines are made before the meter is cleared, so the clearing only affects the second
  // CsvLines call in the header check.
  const QString lines = CsvLines(run);
  EXPECT_TRUE(lines.contains(",\"BENCH METER,34401A,0,1.0\",")) << lines.toStdString();
  run.instruments.meter.clear();
  // Two newlines for a run made with two measurements.
  EXPECT_EQ(lines.count('\n'), 2);
  // A work order starting with = gets a leading apostrophe and is quoted, so a spreadsheet shows
  // it as text rather than a formula.
  EXPECT_TRUE(lines.contains(",\"'=HYPERLINK(\"\"x\"\")\",")) << lines.toStdString();
  EXPECT_TRUE(lines.contains(",-1.5,")) << lines.toStdString();  // numbers stay numbers
  // The header has as many columns as a data line, even with the meter left empty.
  EXPECT_EQ(CsvHeader().count(','), CsvLines(run).section('\n', 0, 0).count(','));
}

TEST_F(StoreTest, ARunIsReadBackAsWrittenByTheStoreAndTheSqlite3Tool) {
  RunRecord run = MakeQcRun("SN-01", 3, 7.25);
  run.unit.customer = QStringLiteral("客戶甲");
  run.fields.push_back({QStringLiteral("工單號碼"), QStringLiteral("A123")});
  run.attachments.push_back({QStringLiteral("echo curve 0"), QStringLiteral("application/octet-stream"),
                             QByteArray("\x00\x01\xff", 3)});
  {
    LocalStore store(Path());
    // The header also drops the attachment, so the attachment reaches the database only through
    // AddAttachment after the measurements.
    RunRecord header = run;
    header.measurements.clear();
    header.attachments.clear();
    header.endedAt = {};
    header.outcome = Outcome::kRunning;
    store.InsertRun(header, ThisProcessOwner());
    for (const Measurement& m : run.measurements) store.InsertMeasurement(run.id, m);
    store.AddAttachment(run.id, run.attachments.front());
    store.EndRun(run.id, run.endedAt, run.outcome, run.message);
    // The whole record must load back equal, including the Chinese customer, the field and the
    // attachment bytes.
    EXPECT_EQ(store.LoadRun(run.id), run);
    EXPECT_EQ(store.SchemaVersion(), kSchemaVersion);
  }
  // The database is checked with the sqlite3 tool after the store is closed; its journal mode is
  // WAL.
  EXPECT_EQ(Sqlite3(Path(), "PRAGMA journal_mode"), QStringList{"wal"});
  EXPECT_EQ(Sqlite3(Path(), "SELECT kind, outcome, unit_model, customer FROM runs"),
            QStringList{"qc_verify|fail|SN-01|客戶甲"});
  // MakeQcRun puts the given value on the last point only; the others read 0.5, and positions step
  // by 1000 from 500. Only 7.25 lies outside -5..5 and fails.
  EXPECT_EQ(Sqlite3(Path(), "SELECT seq, step, value, low, high, position, verdict FROM measurements ORDER BY seq"),
            (QStringList{"1|point 1|0.5|-5.0|5.0|500.0|pass", "2|point 2|0.5|-5.0|5.0|1500.0|pass",
                         "3|point 3|7.25|-5.0|5.0|2500.0|fail"}));
  // The bytes 00, 01 and FF, the zero included, are stored intact.
  EXPECT_EQ(Sqlite3(Path(), "SELECT hex(data) FROM attachments"), QStringList{"0001FF"});
}

TEST_F(StoreTest, SchemaIsMadeOnceAndANewerOneIsRefused) {
  { LocalStore store(Path()); }
  { LocalStore again(Path()); }  // an up-to-date database is left as it is
  // Opening the store a second time leaves the version row as it was.
  EXPECT_EQ(Sqlite3(Path(), "SELECT version FROM schema_info"), QStringList{QString::number(kSchemaVersion)});
  {
    SqliteDb db(Path(), false);
    db.Exec("UPDATE schema_info SET version = 99");
  }
  // FAIL is reached only if opening a database of schema 99 does not throw.
  try {
    LocalStore newer(Path());
    FAIL() << "a newer schema was opened";
  } catch (const RecordsError& error) {
    EXPECT_TRUE(QString::fromUtf8(error.what()).contains("schema 99, newer than this program's")) << error.what();
  }
}

TEST_F(StoreTest, DamagedOrMissingDatabasesAreRefusedWithTheirPathAndLeftAlone) {
  QFile damaged(Path());
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
  // 4096 bytes of 'x' are not a SQLite database. The store refuses it, and the unchanged size
  // shows it was not overwritten.
  damaged.write(QByteArray(4096, 'x'));
  damaged.close();
  EXPECT_THROW(LocalStore{Path()}, RecordsError);
  EXPECT_EQ(QFile(Path()).size(), 4096);
  EXPECT_THROW(LocalStore(dir.path() + "/absent/" + kRecordsFileName), RecordsError);
  // Read access to a missing file throws and does not create the file.
  EXPECT_THROW(LocalStore(dir.path() + "/none.sqlite3", LocalStore::Access::kRead), RecordsError);
  EXPECT_FALSE(QFile::exists(dir.path() + "/none.sqlite3"));
}

// A run whose process is gone becomes interrupted at its last measurement;
// one whose process lives is left running.
TEST_F(StoreTest, RunsOfADeadProcessBecomeInterrupted) {
  LocalStore store(Path());
  RunRecord cut = MakeQcRun("SN-01", 2);
  RunRecord header = cut;
  header.measurements.clear();
  header.outcome = Outcome::kRunning;
  header.endedAt = {};
  // A child that exits at once is reaped, giving a pid with no live process behind it.
  const pid_t dead = fork();
  if (dead == 0) _exit(0);
  waitpid(dead, nullptr, 0);
  store.InsertRun(header, OwnerOfProcess(dead));
  for (const Measurement& m : cut.measurements) store.InsertMeasurement(cut.id, m);
  RunRecord going = MakeQcRun("SN-02", 0);
  going.outcome = Outcome::kRunning;
  going.endedAt = {};
  // The test runner's parent stays alive for the whole test, so this run's owner counts as living.
  store.InsertRun(going, OwnerOfProcess(getppid()));

  // Only the dead process's run is changed. A second pass finds nothing left to mark.
  EXPECT_EQ(store.MarkInterrupted(), 1);
  EXPECT_EQ(store.MarkInterrupted(), 0);
  const RunRecord after = *store.LoadRun(cut.id);
  EXPECT_EQ(after.outcome, Outcome::kInterrupted);
  // The interrupted run ends at the time of its last measurement.
  EXPECT_EQ(after.endedAt, cut.measurements.back().takenAt);
  EXPECT_EQ(after.measurements, cut.measurements);
  EXPECT_EQ(store.LoadRun(going.id)->outcome, Outcome::kRunning);
  // Interrupted runs go to the server too; a run going on does not.
  EXPECT_EQ(store.PendingRuns(10), std::vector<QString>{cut.id});
}

// An echo curve attached to a run the server has taken sends the run again.
TEST_F(StoreTest, AnAttachmentPutsAForwardedRunBackInTheOutbox) {
  LocalStore store(Path());
  const RunRecord run = MakeQcRun("SN-01", 1);
  Store(store, run);
  // LoadRun fills in the run's revision, and MarkForwarded with that revision succeeds and empties
  // the outbox.
  int64_t revision = 0;
  store.LoadRun(run.id, &revision);
  EXPECT_TRUE(store.MarkForwarded(run.id, revision, QDateTime::currentDateTimeUtc()));
  EXPECT_EQ(store.PendingCount(), 0);
  // Attaching to the already forwarded run makes it pending again.
  store.AddAttachment(run.id, {"echo curve 1 from 0", "application/x-int16le", QByteArray(8, '\1')});
  EXPECT_EQ(store.PendingRuns(10), std::vector<QString>{run.id});
}

TEST_F(StoreTest, QueriesFilterByEveryFieldAndCountTheYield) {
  LocalStore store(Path());
  // The runs start at local times stored as UTC, and the date filters are given the local calendar
  // days.
  const QDateTime day1(QDate(2026, 3, 2), QTime(9, 0), Qt::LocalTime);
  const QDateTime day2 = day1.addDays(1);
  Store(store, MakeQcRun("SN-01", 5, 1.0, day1.toUTC()));
  Store(store, MakeQcRun("SN-02", 5, 9.0, day1.addSecs(600).toUTC()));
  Store(store, MakeQcRun("SN-03", 5, 1.0, day2.toUTC()));
  RunRecord sync = MakeQcRun("SN-01", 0, 0, day2.addSecs(60).toUTC());
  sync.kind = RunKind::kParameterSync;
  Store(store, sync);

  const auto serials = [&](const RunFilter& filter) {
    QStringList list;
    for (const RunSummary& run : ListRuns(store.db(), filter)) list << run.serial + "/" + KindText(run.kind);
    return list;
  };
  // Newest start first: the sync run at day2 plus 60 s, then SN-03, SN-02 at day1 plus 600 s, then
  // SN-01.
  EXPECT_EQ(serials({}), (QStringList{"SN-01/parameter_sync", "SN-03/qc_verify", "SN-02/qc_verify", "SN-01/qc_verify"}));
  EXPECT_EQ(serials({.serial = "SN-01"}), (QStringList{"SN-01/parameter_sync", "SN-01/qc_verify"}));
  EXPECT_EQ(serials({.workOrder = "WO-02"}), QStringList{"SN-02/qc_verify"});
  // Only SN-02 fails, its last point reading 9.0 against a high limit of 5.0.
  EXPECT_EQ(serials({.kind = RunKind::kQcVerify, .outcome = Outcome::kFail}), QStringList{"SN-02/qc_verify"});
  EXPECT_EQ(serials({.from = day2.date(), .to = day2.date()}), (QStringList{"SN-01/parameter_sync", "SN-03/qc_verify"}));
  // A to date takes in the whole of that day and leaves out the day2 runs.
  EXPECT_EQ(serials({.to = day1.date()}), (QStringList{"SN-02/qc_verify", "SN-01/qc_verify"}));
  EXPECT_EQ(serials({.limit = 1, .offset = 1}), QStringList{"SN-03/qc_verify"});
  // CountRuns ignores the limit and counts all four runs.
  EXPECT_EQ(CountRuns(store.db(), {.limit = 1}), 4);
  EXPECT_EQ(ListRuns(store.db(), {.serial = "SN-02"}).front().measurements, 5);

  // One point per measurement of SN-02's run; the last sits at 4500 with error 9.0. Over all runs
  // there are 15, three runs of five, since the sync run has none.
  const std::vector<QcErrorPoint> points = QcErrors(store.db(), {.serial = "SN-02"});
  ASSERT_EQ(points.size(), 5u);
  EXPECT_EQ(points.back().position, 4500);
  EXPECT_EQ(points.back().error, 9.0);
  EXPECT_EQ(points.back().high, 5.0);
  EXPECT_EQ(QcErrors(store.db(), {}).size(), 15u);

  // Day1 has SN-01 passed and SN-02 failed, so its yield is 1 / (1 + 1) = 0.5. Day2 has SN-03
  // passed.
  const std::vector<DayYield> yield = YieldPerDay(store.db(), {});
  ASSERT_EQ(yield.size(), 2u);
  EXPECT_EQ(yield[0].day, day1.date());
  EXPECT_EQ(yield[0].passed, 1);
  EXPECT_EQ(yield[0].failed, 1);
  EXPECT_EQ(yield[1].passed, 1);
  EXPECT_DOUBLE_EQ(yield[0].Yield(), 0.5);
}

// The writer commits each step in order; a database another program keeps
// locked holds the steps in the queue, named in Problem(), until it lets go:
// nothing is lost.
TEST_F(StoreTest, WriterKeepsStepsQueuedWhileTheDatabaseIsLocked) {
  { LocalStore make(Path()); }
  SqliteDb locker(Path(), false, 0);
  // The exclusive transaction keeps the writer from committing anything until COMMIT.
  locker.Exec("BEGIN EXCLUSIVE");
  RunRecord run = MakeQcRun("SN-09", 3);
  {
    // The short retry and busy timeout make each failed attempt end quickly, so many retries fall
    // within the flushes below.
    RunWriter writer({.path = Path(), .retryMs = 20, .busyTimeoutMs = 20});
    RunRecord header = run;
    header.measurements.clear();
    header.outcome = Outcome::kRunning;
    header.endedAt = {};
    writer.BeginRun(header);
    for (const Measurement& m : run.measurements) writer.AddMeasurement(run.id, m);
    writer.EndRun(run.id, run.endedAt, run.outcome, run.message);
    // Nothing can be committed in 300 ms, so Flush reports false.
    EXPECT_FALSE(writer.Flush(300));
    EXPECT_TRUE(writer.Problem().contains("locked")) << writer.Problem().toStdString();
    // Five steps wait in the queue: the header, three measurements and the end.
    EXPECT_EQ(writer.Queued(), 5u);
    locker.Exec("COMMIT");
    EXPECT_TRUE(writer.Flush(10000));
    EXPECT_TRUE(writer.Problem().isEmpty());
  }
  // A read-only store loads the run exactly as it was queued.
  EXPECT_EQ(LocalStore(Path(), LocalStore::Access::kRead).LoadRun(run.id), run);
}

// The recorder without open records keeps runs in memory only; with them,
// every step reaches the database.
TEST_F(StoreTest, RecorderWritesThroughTheWriterAndKeepsTheRunInMemory) {
  // The records state is reset so nothing from earlier tests carries over.
  recordsState().Reset();
  // With no records open, the run lives in memory only. Its first measurement gets seq 1, and
  // LoadRun still finds it.
  const QString unrecorded = BeginRun({RunKind::kProductData, {}, {}, {}});
  RecordMeasurement(unrecorded, TextFact("texts", "產品名稱", "TDR-200"));
  ASSERT_NE(KnownRun(unrecorded), nullptr);
  EXPECT_EQ(KnownRun(unrecorded)->measurements.front().seq, 1);
  EndRun(unrecorded, Outcome::kPass);
  EXPECT_EQ(LoadRun(unrecorded)->outcome, Outcome::kPass);

  OpenRecords({.folder = dir.path()});
  UnitIdentity unit;
  unit.model = QStringLiteral("SN-05");
  const QString id = BeginRun({RunKind::kCurrentCalibration, unit, {.meter = "METER"}, {}});
  RecordMeasurement(id, Reading("4 mA trim", "current", 4.0015, "mA", 3.998, 4.002));
  RecordField(id, "Accuracy", "0.002");
  EndRun(id, Outcome::kPass);
  const std::optional<RunRecord> stored = LoadRun(id);
  ASSERT_TRUE(stored);
  // What reached the database equals the run the recorder holds in memory.
  EXPECT_EQ(*stored, *KnownRun(id));
  EXPECT_EQ(stored->station.mode, "design");
  CloseRecords();
  // owner_pid = getpid() renders as 1 when the run's owner is this test process.
  EXPECT_EQ(Sqlite3(Path(), "SELECT unit_model, meter, outcome, owner_pid = " + QString::number(getpid()) +
                                " FROM runs"),
            QStringList{"SN-05|METER|pass|1"});
}

// A folder the database cannot be made in (here a file stands where the
// folder should be; root may write anywhere else): the problem is named, the
// runs are still kept in memory for their reports, and nothing is written
// over the file.
TEST_F(StoreTest, AFolderThatCannotHoldTheDatabaseIsNamedAndTheRunsStayInMemory) {
  // A plain file stands where the records folder should be, so the database cannot be made there.
  const QString notAFolder = dir.path() + "/not-a-folder";
  QFile file(notAFolder);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("settings");
  file.close();
  OpenRecords({.folder = notAFolder, .retryMs = 20});
  const QString id = BeginRun({RunKind::kQcVerify, {}, {}, {}});
  RecordMeasurement(id, Reading("point 1", "error", 0.5, "mm", -5.0, 5.0, 500.0));
  EndRun(id, Outcome::kPass);
  // Flush fails within 200 ms, and the problem names the path it could not open.
  EXPECT_FALSE(FlushRecords(200));
  EXPECT_TRUE(RecordsWriteProblem().contains("cannot open the records database " + notAFolder))
      << RecordsWriteProblem().toStdString();
  // The run is still loaded, from memory, with its one measurement.
  const std::optional<RunRecord> run = LoadRun(id);
  ASSERT_TRUE(run);
  EXPECT_EQ(run->measurements.size(), 1u);
  CloseRecords();
  // The file still holds exactly what was written into it, so nothing was written over it.
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), "settings");
}

}  // namespace
}  // namespace tavro::test
