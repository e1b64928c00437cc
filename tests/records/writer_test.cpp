// The writer thread and what it keeps when it cannot write: the owner of a
// running run, the end of the program while the database is locked (the
// steps kept in a file beside it and recorded at the next start), a
// database file replaced under the writer, the revision that tells the
// outbox what was sent, and the records closed right after a run ends
// while a server is named.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "records/model/measurements.h"
#include "records/recorder/recorder.h"
#include "records/recorder/records_state.h"
#include "records/store/kept_steps.h"
#include "records/store/local_store.h"
#include "records/store/run_owner.h"
#include "records/store/run_writer.h"
#include "tests/records/records_fixture.h"

namespace tavro::test {
namespace {

class WriterTest : public ::testing::Test {
 protected:
  QString Path() const { return QDir(dir.path()).filePath(QString::fromLatin1(kRecordsFileName)); }
  static RunRecord Header(const RunRecord& run) {
    RunRecord header = run;
    header.measurements.clear();
    header.outcome = Outcome::kRunning;
    header.endedAt = {};
    return header;
  }
  static void Write(RunWriter& writer, const RunRecord& run) {
    writer.BeginRun(Header(run));
    for (const Measurement& m : run.measurements) writer.AddMeasurement(run.id, m);
    writer.EndRun(run.id, run.endedAt, run.outcome, run.message);
  }
  QTemporaryDir dir;
};

pid_t DeadPid() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

// Who owns a running run, as the next start judges it: a pid alone would
// take a reused pid for the dead process, and another bench's process on a
// shared folder for a dead one of this host.
TEST(RunOwnerTest, OnlyAProcessOfThisHostAndBootStartedThenIsAlive) {
  const RunOwner me = ThisProcessOwner();
  ASSERT_FALSE(me.boot.isEmpty());
  ASSERT_GT(me.startTicks, 0);
  EXPECT_EQ(RunOwner::FromText(me.Text()), me);
  EXPECT_FALSE(RunOwner::FromText("host|boot|12"));
  EXPECT_FALSE(RunOwner::FromText("host|boot|x|1"));

  const RunOwner parent = OwnerOfProcess(getppid());
  RunOwner reused = parent;  // the pid now names a process started later
  reused.startTicks += 1;
  RunOwner earlierBoot = me;
  earlierBoot.boot = QStringLiteral("00000000-0000-0000-0000-000000000000");
  RunOwner otherHost = OwnerOfProcess(DeadPid());
  otherHost.host = QSysInfo::machineHostName() + QStringLiteral("-other");
  const struct {
    const char* what;
    RunOwner owner;
    bool alive;
  } cases[] = {
      {"this process", me, true},
      {"a live process", parent, true},
      {"a pid nobody has", OwnerOfProcess(DeadPid()), false},
      {"a pid taken over by a later process", reused, false},
      {"a process of an earlier boot", earlierBoot, false},
      {"a process of another host", otherHost, true},
  };
  for (const auto& c : cases) EXPECT_EQ(OwnerAlive(c.owner), c.alive) << c.what;
}

// The runs a dead process left running become interrupted; runs of this
// very process (a connection opened again after a failure marks again) and
// of a live one stay running; a run of the first schema, which kept a pid
// only, is judged by it.
TEST_F(WriterTest, MarkingInterruptedSparesTheLiveAndThisProcess) {
  LocalStore store(Path());
  RunRecord dead = MakeQcRun("SN-01", 2);
  RunRecord mine = MakeQcRun("SN-02", 1);
  RunRecord legacy = MakeQcRun("SN-03", 0);
  store.InsertRun(Header(dead), OwnerOfProcess(DeadPid()));
  for (const Measurement& m : dead.measurements) store.InsertMeasurement(dead.id, m);
  store.InsertRun(Header(mine), ThisProcessOwner());
  store.InsertRun(Header(legacy), {});
  store.db().Exec(("UPDATE runs SET owner = '', owner_pid = " + std::to_string(DeadPid()) + " WHERE id = '" +
                   legacy.id.toStdString() + "'")
                      .c_str());
  EXPECT_EQ(store.MarkInterrupted(), 2);
  EXPECT_EQ(store.MarkInterrupted(), 0);
  EXPECT_EQ(store.LoadRun(dead.id)->outcome, Outcome::kInterrupted);
  EXPECT_EQ(store.LoadRun(dead.id)->endedAt, dead.measurements.back().takenAt);
  EXPECT_EQ(store.LoadRun(legacy.id)->outcome, Outcome::kInterrupted);
  EXPECT_EQ(store.LoadRun(mine.id)->outcome, Outcome::kRunning);
}

// Every change raises the revision and puts the run back in the outbox; a
// run is marked forwarded only at the revision that was sent, and a run set
// aside as refused goes again once it changes. A later end replaces
// "interrupted".
TEST_F(WriterTest, TheOutboxMarksForwardedOnlyTheRevisionSent) {
  LocalStore store(Path());
  const RunRecord run = MakeQcRun("SN-01", 1);
  store.InsertRun(Header(run), ThisProcessOwner());
  store.InsertMeasurement(run.id, run.measurements.front());
  store.MarkInterrupted([](const RunOwner&) { return false; });  // another bench took it for cut off
  int64_t sent = 0;
  ASSERT_EQ(store.LoadRun(run.id, &sent)->outcome, Outcome::kInterrupted);
  store.AddAttachment(run.id, {"echo curve 0", "application/x-int16le", QByteArray(4, '\1')});
  EXPECT_FALSE(store.MarkForwarded(run.id, sent, QDateTime::currentDateTimeUtc()));
  EXPECT_EQ(store.PendingRuns(10), std::vector<QString>{run.id});
  int64_t latest = 0;
  store.LoadRun(run.id, &latest);
  EXPECT_GT(latest, sent);
  EXPECT_TRUE(store.MarkForwarded(run.id, latest, QDateTime::currentDateTimeUtc()));
  EXPECT_EQ(store.PendingCount(), 0);

  store.EndRun(run.id, run.endedAt, Outcome::kPass, {});
  EXPECT_EQ(store.LoadRun(run.id, &latest)->outcome, Outcome::kPass);
  EXPECT_EQ(store.PendingRuns(10), std::vector<QString>{run.id});
  store.MarkRefused(run.id, latest, "value out of range");
  EXPECT_EQ(store.PendingCount(), 0);
  EXPECT_EQ(store.RefusedCount(), 1);
  EXPECT_EQ(store.RefusedRuns(5).front().why, "value out of range");
  store.SetField(run.id, {"Tolerance", "4.000"});
  EXPECT_EQ(store.RefusedCount(), 0);
  EXPECT_EQ(store.PendingRuns(10), std::vector<QString>{run.id});
}

// The file of steps an end could not commit holds every kind of step as it
// was, texts, numbers and bytes alike; a damaged file is refused whole.
TEST_F(WriterTest, KeptStepsComeBackAsTheyWereKept) {
  RunRecord run = MakeQcRun("SN-01", 1);
  run.unit.customer = QStringLiteral("客戶甲");
  run.station.name = QStringLiteral("Line 2 bench A");
  run.fields.push_back({QStringLiteral("工單號碼"), QStringLiteral("A,\"1\"\n23")});
  Measurement odd = run.measurements.front();
  odd.seq = 2;
  odd.value = std::numeric_limits<double>::quiet_NaN();  // stored as no value, as SQLite does
  odd.position = 0.1 + 0.2;
  const std::vector<RunStep> steps = {
      BeginStep{Header(run), ThisProcessOwner()},
      MeasurementStep{run.id, run.measurements.front()},
      MeasurementStep{run.id, odd},
      FieldStep{run.id, {QStringLiteral("field 70"), QStringLiteral("PASS")}},
      AttachmentStep{run.id, {QStringLiteral("echo curve 0"), QStringLiteral("x"), QByteArray("\x00\xff\n", 3)}},
      EndStep{run.id, run.endedAt, Outcome::kFail, QStringLiteral("校正異常")},
  };
  const QString path = KeptStepsPath(Path());
  QString error;
  ASSERT_TRUE(SaveKeptSteps(path, steps, &error)) << error.toStdString();
  const std::optional<std::vector<RunStep>> back = LoadKeptSteps(path, &error);
  ASSERT_TRUE(back) << error.toStdString();
  ASSERT_EQ(back->size(), steps.size());
  EXPECT_EQ(std::get<BeginStep>((*back)[0]).header, Header(run));
  EXPECT_EQ(std::get<BeginStep>((*back)[0]).owner, ThisProcessOwner());
  EXPECT_EQ(std::get<MeasurementStep>((*back)[1]).measurement, run.measurements.front());
  Measurement oddBack = std::get<MeasurementStep>((*back)[2]).measurement;
  EXPECT_FALSE(oddBack.value);
  EXPECT_EQ(oddBack.position, odd.position);
  EXPECT_EQ(std::get<AttachmentStep>((*back)[4]).attachment.data, QByteArray("\x00\xff\n", 3));
  EXPECT_EQ(std::get<EndStep>((*back)[5]).message, QStringLiteral("校正異常"));

  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::Append));
  file.write("{\"run\": \"x\", \"end\": [\"not a time\", \"pass\", \"\"]}\n");
  file.close();
  EXPECT_FALSE(LoadKeptSteps(path, &error));
  EXPECT_EQ(error, "line 8 is not a run step");
}

// The program ends while another program holds the database locked: the
// writer tries while it may, then keeps the steps beside the database and
// says what it kept; the next start records them first and removes the file.
TEST_F(WriterTest, StepsTheEndCouldNotCommitAreRecordedAtTheNextStart) {
  { LocalStore make(Path()); }
  const RunRecord first = MakeQcRun("SN-01", 3);
  const RunRecord second = MakeQcRun("SN-02", 2, 9.0);
  std::optional<Sqlite3Lock> locker;
  {
    RunWriter writer({.path = Path(), .retryMs = 20, .busyTimeoutMs = 20, .giveUpAfterMs = 300});
    ASSERT_TRUE(writer.Flush(5000));  // opened before the lock
    locker.emplace(Path());
    Write(writer, first);
    Write(writer, second);
    std::vector<size_t> progress;
    const RunWriter::Unsaved unsaved = writer.Finish([&](size_t left) { progress.push_back(left); });
    EXPECT_EQ(unsaved.steps, 9u);
    EXPECT_EQ(unsaved.runsByKind, (std::map<QString, int>{{"qc_verify", 2}}));
    EXPECT_EQ(unsaved.keptIn, KeptStepsPath(Path()));
    EXPECT_TRUE(unsaved.Text().startsWith("2 runs not recorded (qc_verify 2; 9 steps): ")) << unsaved.Text().toStdString();
    EXPECT_TRUE(unsaved.Text().contains("locked")) << unsaved.Text().toStdString();
    EXPECT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 9u);
  }
  ASSERT_TRUE(QFile::exists(KeptStepsPath(Path())));
  locker->Release();
  {
    RunWriter next({.path = Path(), .retryMs = 20});
    ASSERT_TRUE(next.Flush(10000));
    EXPECT_TRUE(next.TakeNotice().startsWith("9 steps of 2 runs that the last end could not record"));
  }
  EXPECT_FALSE(QFile::exists(KeptStepsPath(Path())));
  LocalStore store(Path(), LocalStore::Access::kRead);
  EXPECT_EQ(store.LoadRun(first.id), first);
  EXPECT_EQ(store.LoadRun(second.id), second);
}

// A run that ends while the database takes steps again (the other program
// let go after the writer's first failures) waits for them all: the end
// gives up only on a database that takes nothing for a while.
TEST_F(WriterTest, TheEndWaitsWhileTheDatabaseTakesStepsAgain) {
  { LocalStore make(Path()); }
  const RunRecord run = MakeQcRun("SN-01", 20);
  SqliteDb locker(Path(), false, 0);
  locker.Exec("BEGIN EXCLUSIVE");
  RunWriter writer({.path = Path(), .retryMs = 20, .busyTimeoutMs = 20, .giveUpAfterMs = 4000});
  Write(writer, run);
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    locker.Exec("COMMIT");
  });
  const RunWriter::Unsaved unsaved = writer.Finish();
  release.join();
  EXPECT_EQ(unsaved.steps, 0u) << unsaved.Text().toStdString();
  EXPECT_FALSE(QFile::exists(KeptStepsPath(Path())));
  EXPECT_EQ(LocalStore(Path(), LocalStore::Access::kRead).LoadRun(run.id), run);
}

// The database file is moved away under the writer (a restore, a clean-up):
// the writer opens the path again instead of writing on into a file nobody
// reads; a file of a newer schema put there is named, the steps kept.
TEST_F(WriterTest, ADatabaseReplacedUnderTheWriterIsOpenedAgain) {
  RunWriter writer({.path = Path(), .retryMs = 20});
  const RunRecord before = MakeQcRun("SN-01", 1);
  Write(writer, before);
  ASSERT_TRUE(writer.Flush(10000));
  for (const char* suffix : {"", "-wal", "-shm"}) {
    QFile::rename(Path() + suffix, dir.path() + "/moved.sqlite3" + suffix);
  }
  {
    LocalStore newer(Path());
    newer.db().Exec("UPDATE schema_info SET version = 99");
  }
  const RunRecord after = MakeQcRun("SN-02", 1);
  Write(writer, after);
  EXPECT_FALSE(writer.Flush(500));
  EXPECT_TRUE(writer.Problem().contains("schema 99, newer than this program's")) << writer.Problem().toStdString();
  {
    SqliteDb db(Path(), false);
    db.Exec("UPDATE schema_info SET version = 2");
  }
  ASSERT_TRUE(writer.Flush(10000)) << writer.Problem().toStdString();
  EXPECT_EQ(LocalStore(Path(), LocalStore::Access::kRead).LoadRun(after.id), after);
}

// Closed right after a run ends, with a server named: the writer's last
// commit wakes the forwarder, which must still be there (the
// AddressSanitizer build catches a wake-up of a freed forwarder).
TEST_F(WriterTest, ClosingRightAfterARunEndsWakesALiveForwarder) {
  for (int round = 0; round < 20; ++round) {
    OpenRecords({.folder = dir.path(), .server = "host=" + dir.path().toStdString() + "/no-server port=1 dbname=x",
                 .retryMs = 20});
    EndRun(BeginRun({RunKind::kDatasetWrite, {}, {}, {}}), Outcome::kPass);
    EXPECT_EQ(CloseRecords(), QString());
  }
  EXPECT_EQ(Sqlite3(Path(), "SELECT count(*) FROM runs WHERE outcome = 'pass'"), QStringList{"20"});
}

// The station's name from the settings goes with every run.
TEST_F(WriterTest, EveryRunCarriesTheStationsName) {
  OpenRecords({.folder = dir.path(), .station = QStringLiteral("Line 2 bench A")});
  EndRun(BeginRun({RunKind::kQcVerify, {}, {}, {}}), Outcome::kPass);
  CloseRecords();
  OpenRecords({.folder = dir.path()});
  EndRun(BeginRun({RunKind::kQcVerify, {}, {}, {}}), Outcome::kPass);
  CloseRecords();
  EXPECT_EQ(Sqlite3(Path(), "SELECT station_name FROM runs ORDER BY started_at"),
            (QStringList{"Line 2 bench A", QSysInfo::machineHostName()}));
}

}  // namespace
}  // namespace tavro::test
