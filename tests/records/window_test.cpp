// The runs of the real window on the simulated bench in the bench's
// database, read back with the sqlite3 tool: a QC test at the values its
// report holds, the one-button run with its three procedures, a parameter
// "Sync"; a report written again from its record; the records window and
// `tavro records`; and a calibration killed half-way, found interrupted at
// the next start with every measurement committed before the kill.
#include <signal.h>
#include <sys/resource.h>

#include <cstring>

#include <QChart>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTableWidget>
#include <QTextStream>
#include <map>
#include <memory>
#include <set>

#include "app/main_window/records_badge.h"
#include "app/main_window/tform1.h"
#include "app/records/records_command.h"
#include "app/records/records_window.h"
#include "echo/echo_state.h"
#include "link/live_readings.h"
#include "link/register_map.h"
#include "records/recorder/recorder.h"
#include "records/recorder/records_state.h"
#include "records/store/local_store.h"
#include "records/store/run_owner.h"
#include "reports/qc_report.h"
#include "reports/reports_state.h"
#include "tests/connection/bench_fixture.h"
#include "tests/procedures/qc_fixture.h"
#include "tests/records/pg_cluster.h"
#include "tests/records/records_fixture.h"
#include "tests/records/tool_process.h"
#include "widgets/window_controls.h"

namespace tavro::test {
namespace {

// What the report was asked to hold: the cells of its last open.
struct ReportCells {
  std::map<std::tuple<int, int, int>, CellValue> cells;
  std::vector<std::string> saved;
  bool failSave = false;
};

class CellWorkbook : public Workbook {
 public:
  explicit CellWorkbook(std::shared_ptr<ReportCells> report) : report_(std::move(report)) {}
  void SelectSheet(int sheet) override { sheet_ = sheet; }
  void SetCell(int row, int column, const CellValue& value) override { report_->cells[{sheet_, row, column}] = value; }
  void RuleCells(const CellRange&) override {}
  void SetPrintArea(const CellRange&) override {}
  std::string SaveAs(const std::string& path) override {
    if (report_->failSave) throw WorkbookError("the disk is full");
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly)) throw WorkbookError("cannot write " + path);
    file.write("a workbook");
    report_->saved.push_back(path);
    return path;
  }
  void Quit() override {}

 private:
  std::shared_ptr<ReportCells> report_;
  int sheet_ = 1;
};

class RecordedQcTest : public QcBenchTest {
 protected:
  void SetUp() override {
    QcBenchTest::SetUp();
    OpenRecords({.folder = exeDir->path()});
    reportsState().openTemplate = [this](const std::string&) {
      report->cells.clear();
      return std::make_unique<CellWorkbook>(report);
    };
  }
  void TearDown() override {
    CloseRecords();
    QcBenchTest::TearDown();
  }
  QString Db() const { return exeDir->path() + kRecordsFileName; }
  QStringList Sql(const QString& sql) {
    EXPECT_TRUE(FlushRecords(10000));
    return Sqlite3(Db(), sql);
  }
  double Cell(int sheet, int row, int column) { return std::get<double>(report->cells.at({sheet, row, column})); }

  std::shared_ptr<ReportCells> report = std::make_shared<ReportCells>();
};

TEST_F(RecordedQcTest, AQcTestIsRecordedAtTheValuesItsReportHolds) {
  Plan("500", "5500", "0");
  ClickButton(10);
  ASSERT_EQ(FieldText(69), "PASS") << LogLines().join('\n').toStdString();
  const QStringList runs = Sql("SELECT id, kind, outcome, work_order, unit_name, customer, meter <> '',"
                               " stage_kind, stage_port, transmitter_line, ended_at IS NOT NULL FROM runs");
  ASSERT_EQ(runs.size(), 1);
  const QStringList run = runs.front().split('|');
  const QString id = run[0];
  EXPECT_EQ(run.mid(1), (QStringList{"qc_verify", "pass", "A123", "TDR-200", "客戶甲", "1", "6m", "COM2",
                                     "COM1 9600 baud, address 1", "1"}));
  // Every point: the report's target and current are the record's.
  const QStringList points = Sql("SELECT step, printf('%.17g', position), printf('%.17g', value) FROM measurements"
                                 " WHERE run_id = '" + id + "' AND name = 'current' ORDER BY seq");
  ASSERT_EQ(points.size(), 5);
  for (int k = 0; k < 5; ++k) {
    const QStringList p = points[k].split('|');
    EXPECT_EQ(p[0], QString("point %1").arg(k + 1));
    EXPECT_DOUBLE_EQ(p[1].toDouble(), Cell(1, 21 + k, 2)) << k;
    EXPECT_DOUBLE_EQ(p[2].toDouble(), Cell(1, 21 + k, 3)) << k;
  }
  EXPECT_EQ(Sql("SELECT count(*), sum(verdict = 'pass'), min(low), max(high) FROM measurements WHERE run_id = '" +
                id + "' AND name = 'error'"),
            QStringList{"5|5|-5.0|5.0"});
  // The report's text cells are the record's fields.
  EXPECT_EQ(Sql("SELECT value FROM run_fields WHERE name IN ('field 74', 'field 66', 'table 0') ORDER BY name"),
            (QStringList{"5.000", "A123", std::get<std::string>(report->cells.at({2, 26, 3})).c_str()}));
  EXPECT_EQ(Sql("SELECT count(*) FROM runs WHERE outcome = 'running'"), QStringList{"0"});
}

// A save that fails: the fallback workbook comes from the record; later the
// report is written again from the record alone, cell for cell.
TEST_F(RecordedQcTest, AReportIsWrittenAgainFromTheRecord) {
  Plan("1000", "3000", "1000");
  report->failSave = true;
  ClickButton(10);
  ASSERT_TRUE(LogHasPrefix("Report cells saved in ")) << LogLines().join('\n').toStdString();
  const auto written = report->cells;
  const QString id = Sql("SELECT id FROM runs").value(0);
  messages->messages.clear();
  report->failSave = false;
  SetFieldText(74, "B999");  // the window has moved on to another unit
  SetFieldText(70, "");
  ASSERT_TRUE(RewriteQcReport(id));
  EXPECT_EQ(report->cells, written);
  ASSERT_EQ(report->saved.size(), 1u);
  EXPECT_TRUE(QString::fromStdString(report->saved.front()).contains("A123-")) << report->saved.front();
  EXPECT_TRUE(messages->messages.empty());
  EXPECT_FALSE(RewriteQcReport("no-such-run"));
  EXPECT_EQ(messages->messages, std::vector<std::string>{"No QC test is recorded under no-such-run"});
}

// The records window (Ctrl+Shift+R) and `tavro records` answer from the
// same database.
TEST_F(RecordedQcTest, RecordsWindowAndCommandLineShowTheRuns) {
  Plan("1000", "2000", "1000");
  ClickButton(10);
  SetFieldText(66, "0.001");  // the next unit fails
  SetFieldText(74, "A124");
  ClickButton(10);
  ASSERT_TRUE(FlushRecords(10000));
  SendKey(form.get(), true, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
  RecordsWindow* window = form->OpenRecordsWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  ASSERT_EQ(window->Runs().size(), 2u);
  EXPECT_EQ(window->Runs()[0].workOrder, "A124");
  EXPECT_EQ(window->Runs()[0].outcome, Outcome::kFail);
  window->SetFilter({.workOrder = "A123"});
  window->Find();
  ASSERT_EQ(window->Runs().size(), 1u);
  window->SelectRun(0);
  EXPECT_EQ(window->measurementTable()->rowCount(), 6);  // two points: current, distance, error
  EXPECT_FALSE(window->errorChart()->series().isEmpty());
  // An echo curve fetched for the unit, attached to its run.
  for (int i = 0; i < 100; ++i) echoState().EchoSamples[0][static_cast<size_t>(1000 + i)] = static_cast<int16_t>(i - 50);
  SetFieldText(76, "1000");
  SetFieldText(79, "100");
  SetFieldText(80, "0");  // the other two rows fetched nothing
  SetFieldText(81, "");
  EXPECT_EQ(window->AttachEchoCurves(), 1);
  ASSERT_TRUE(FlushRecords(10000));
  EXPECT_EQ(Sql("SELECT name, length(data), hex(substr(data, 1, 4)), r.work_order FROM attachments a JOIN runs r ON"
                " r.id = a.run_id"),
            QStringList{"echo curve 1 from 1000|200|CEFFCFFF|A123"});
  window->SetFilter({});
  window->Find();
  const QString csv = exeDir->path() + "runs.csv";
  ASSERT_TRUE(window->ExportCsv(csv)) << window->Status().toStdString();
  QFile file(csv);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
  const int measurements = Sql("SELECT count(*) FROM measurements").value(0).toInt();
  EXPECT_EQ(lines.size(), 1 + measurements);
  EXPECT_FALSE(window->ExportCsv(exeDir->path() + "no/such/folder/runs.csv"));
  EXPECT_TRUE(window->Status().contains("Not exported")) << window->Status().toStdString();

  QString out, err;
  QTextStream outStream(&out), errStream(&err);
  EXPECT_EQ(RunRecordsCommand({"list", "--outcome", "fail"}, Db(), outStream, errStream), 0);
  outStream.flush();
  EXPECT_EQ(out.count('\n'), 1);
  EXPECT_TRUE(out.contains("\tqc_verify\tfail\t")) << out.toStdString();
  const QString id = out.section('\t', 1, 1);
  out.clear();
  EXPECT_EQ(RunRecordsCommand({"show", id}, Db(), outStream, errStream), 0);
  outStream.flush();
  EXPECT_TRUE(out.contains("work order: A124")) << out.toStdString();
  EXPECT_EQ(RunRecordsCommand({"export", "--output", exeDir->path() + "all.csv"}, Db(), outStream, errStream), 0);
  EXPECT_EQ(RunRecordsCommand({"list", "--from", "2019-13-01"}, Db(), outStream, errStream), 2);
  EXPECT_EQ(RunRecordsCommand({"show", "missing"}, Db(), outStream, errStream), 1);
  EXPECT_EQ(RunRecordsCommand({"list"}, exeDir->path() + "none.sqlite3", outStream, errStream), 1);
}

// "Write" of the calibration table is a run with the entry it wrote and
// the readings it came from ("Clear" records the same way: forty writes of
// the line's pace, left out for the suite's time).
TEST_F(RecordedQcTest, ATableWriteIsARunWithItsEntry) {
  SetFieldText(59, "2");
  SetFieldText(60, "1500");
  ClickButton(6);
  EXPECT_EQ(Sql("SELECT kind, outcome FROM runs ORDER BY rowid"), QStringList{"calibration_table_write|pass"});
  EXPECT_EQ(Sql("SELECT m.step, m.name, CAST(m.value AS INTEGER), m.position FROM measurements m JOIN runs r ON"
                " r.id = m.run_id WHERE r.rowid = 1 AND m.name = 'register 4319'"),
            QStringList{"slot 2|register 4319|1500|1500.0"});
  EXPECT_EQ(Sql("SELECT count(*) FROM measurements m JOIN runs r ON r.id = m.run_id WHERE r.rowid = 1 AND"
                " m.name LIKE 'peak[%]'"),
            QStringList{"10"});
}

// A "Sync" that changes "Max Level" is a run with that register's old and
// new value; the product-data write is a run with its texts.
class RecordedWritesTest : public ConnectionBenchTest {
 protected:
  void SetUp() override {
    ConnectionBenchTest::SetUp();
    OpenRecords({.folder = exeDir->path()});
  }
  void TearDown() override {
    CloseRecords();
    ConnectionBenchTest::TearDown();
  }
};

TEST_F(RecordedWritesTest, SyncAndProductDataAreRunsWithWhatTheyWrote) {
  Build();
  ConnectAndStopAfterOnePass();
  const float before = liveReadings().Float(reg::maxLevel);
  Field(33).setText(QStringLiteral("1234.5"));
  script.When("next pass shown", Shown(Heard() + 1, 1), [] { Click(kSyncButton); });
  script.Start();
  Click(kSyncButton);
  ASSERT_FALSE(script.TimedOut());
  Field(73).setText(QStringLiteral("SN-777"));
  ClickButton(12);
  ASSERT_TRUE(FlushRecords(10000));
  const QString db = exeDir->path() + kRecordsFileName;
  EXPECT_EQ(Sqlite3(db, "SELECT kind, outcome, transmitter_line FROM runs ORDER BY started_at"),
            (QStringList{"parameter_sync|pass|COM1 9600 baud, address 1", "product_data|pass|COM1 9600 baud, address 1"}));
  // Max Level is a float: its two registers, as words, before and after.
  uint16_t words[2];
  const float written = 1234.5f;
  std::memcpy(words, &written, sizeof words);
  uint16_t old[2];
  std::memcpy(old, &before, sizeof old);
  QStringList expected;
  for (int i = 0; i < 2; ++i) {
    if (old[i] != words[i]) expected << QString("register %1|%2|%3|pass").arg(reg::maxLevel + i).arg(old[i]).arg(words[i]);
  }
  const QStringList changed = Sqlite3(db, "SELECT m.name, CAST(m.previous AS INTEGER), CAST(m.value AS INTEGER), m.verdict"
                                          " FROM measurements m JOIN runs r ON r.id = m.run_id WHERE r.kind = 'parameter_sync'"
                                          " AND m.name IN ('register " + QString::number(reg::maxLevel) + "', 'register " +
                                          QString::number(reg::maxLevel + 1) + "') ORDER BY m.seq");
  EXPECT_EQ(changed, expected);
  const QStringList texts = Sqlite3(db, "SELECT m.step, m.text, m.verdict FROM measurements m JOIN runs r ON"
                                        " r.id = m.run_id WHERE r.kind = 'product_data' AND m.name = '產品型號' ORDER BY m.seq");
  ASSERT_EQ(texts.size(), 2);
  EXPECT_TRUE(texts[0].startsWith("before|"));
  EXPECT_EQ(texts[1], "written|SN-777|pass");
}

class RecordedChainTest : public RecordedQcTest {};

// The one-button run through button 11: its record and its three
// procedures' records, each with its parent.
TEST_F(RecordedChainTest, TheOneButtonRunIsRecordedWithItsThreeProcedures) {
  ShortOneButtonPlan();
  ClickButton(11);
  ASSERT_EQ(ButtonCaption(11), "懶人按鈕") << LogLines().join('\n').toStdString();
  ASSERT_EQ(FieldText(69), "PASS") << LogLines().join('\n').toStdString();
  const QStringList runs = Sql("SELECT kind, outcome, parent_id = (SELECT id FROM runs WHERE kind = 'one_button')"
                               " FROM runs ORDER BY rowid");
  EXPECT_EQ(runs, (QStringList{"one_button|pass|0", "distance_calibration|pass|1", "current_calibration|pass|1",
                               "qc_verify|pass|1"}));
  // The table entry written, the DAC values trimmed, the QC points.
  EXPECT_EQ(Sql("SELECT count(*) FROM measurements m JOIN runs r ON r.id = m.run_id WHERE r.kind ="
                " 'distance_calibration' AND m.name = 'register 4297' AND m.verdict = 'pass'"),
            QStringList{"1"});
  // Each trim has its DAC value and its reading; the calibration mode
  // entered and left.
  const QStringList trims = Sql("SELECT m.step, sum(m.name = 'DAC value') > 0, sum(m.name = 'current') > 0 FROM"
                                " measurements m JOIN runs r ON r.id = m.run_id WHERE r.kind = 'current_calibration'"
                                " AND m.step LIKE '% mA trim' GROUP BY m.step ORDER BY m.step");
  EXPECT_GE(trims.size(), 2) << trims.join(' ').toStdString();
  for (const QString& trim : trims) EXPECT_TRUE(trim.endsWith("|1|1")) << trim.toStdString();
  EXPECT_EQ(Sql("SELECT group_concat(CAST(m.value AS INTEGER), ',') FROM measurements m JOIN runs r ON"
                " r.id = m.run_id WHERE r.kind = 'current_calibration' AND m.name = 'register 4272'"),
            QStringList{"1,0"});
  EXPECT_EQ(Sql("SELECT count(*) FROM measurements m JOIN runs r ON r.id = m.run_id WHERE r.kind = 'qc_verify'"
                " AND m.name = 'error'"),
            QStringList{"2"});
}

// A unit that fails its QC test fails the one-button run, which records it
// so: the procedures before it passed.
TEST_F(RecordedChainTest, AUnitFailingItsQcTestFailsTheOneButtonRun) {
  ShortOneButtonPlan();
  SetFieldText(66, "0.001");  // no unit is that close
  ClickButton(11);
  ASSERT_EQ(ButtonCaption(11), "懶人按鈕") << LogLines().join('\n').toStdString();
  EXPECT_EQ(FieldText(69), "FAIL");
  EXPECT_EQ(Sql("SELECT kind, outcome FROM runs ORDER BY rowid"),
            (QStringList{"one_button|fail", "distance_calibration|pass", "current_calibration|pass", "qc_verify|fail"}));
}

// The helper process calibrates twenty positions and prints each commit;
// it is killed with SIGKILL after a few measurements. At the next start
// the run is there, interrupted, with every measurement it committed.
TEST(KilledCalibration, IsFoundInterruptedWithEveryCommittedMeasurement) {
  QTemporaryDir folder;
  ToolProcess helper({QCoreApplication::applicationDirPath() + "/records_killed_helper", "--gtest_also_run_disabled_tests",
                      "--gtest_filter=KilledRunHelper.*"},
                     {"TAVRO_RECORDS_FOLDER=" + folder.path(), "QT_QPA_PLATFORM=offscreen"});
  ASSERT_GT(helper.pid(), 0);
  QStringList committed;
  QString line;
  while (committed.size() < 12 && helper.ReadLine(&line, 60000)) {
    if (line.startsWith("committed measurement ")) committed << line.section(' ', 3, 3);
  }
  ASSERT_GE(committed.size(), 12);
  ASSERT_GT(helper.pid(), 0);  // still running: the kill is for it alone
  ASSERT_EQ(kill(helper.pid(), SIGKILL), 0);
  const ToolResult result = helper.Finish(10000);
  EXPECT_FALSE(result.exited);
  // What it printed before it died: commits too.
  for (const QString& rest : result.out.split('\n', Qt::SkipEmptyParts)) {
    if (rest.startsWith("committed measurement ")) committed << rest.section(' ', 3, 3);
  }
  const QString db = folder.path() + "/" + kRecordsFileName;
  EXPECT_EQ(Sqlite3(db, "SELECT kind, outcome FROM runs"), QStringList{"distance_calibration|running"});

  // The next start.
  OpenRecords({.folder = folder.path()});
  for (int i = 0; i < 200 && !recordsState().writer->Opened(); ++i) QThread::msleep(10);
  CloseRecords();
  EXPECT_EQ(Sqlite3(db, "SELECT outcome, ended_at = (SELECT max(taken_at) FROM measurements) FROM runs"),
            QStringList{"interrupted|1"});
  const QStringList stored = Sqlite3(db, "SELECT seq FROM measurements ORDER BY seq");
  for (const QString& seq : committed) EXPECT_TRUE(stored.contains(seq)) << seq.toStdString();
  // Nothing but the commits it printed, and perhaps the one in flight.
  EXPECT_LE(stored.size(), committed.size() + 1);
  EXPECT_TRUE(Sqlite3(db, "PRAGMA integrity_check") == QStringList{"ok"});
}

// Another program holds the bench's database locked while a QC test runs
// and the program ends: the run is kept beside the database, and after the
// lock is let go the next start records it whole.
TEST_F(RecordedQcTest, AQcRunTheLockedDatabaseDidNotTakeIsRecordedAtTheNextStart) {
  { LocalStore made(Db()); }  // the database is there before the lock
  Sqlite3Lock locker(Db());
  Plan("1000", "2000", "1000");
  ClickButton(10);
  ASSERT_EQ(FieldText(69), "PASS") << LogLines().join('\n').toStdString();
  const QString id = recordsState().lastEnded->id;
  const QString unsaved = CloseRecords();
  EXPECT_TRUE(unsaved.startsWith("1 run not recorded (qc_verify 1; ")) << unsaved.toStdString();
  EXPECT_TRUE(unsaved.contains("kept in " + Db() + ".unsaved")) << unsaved.toStdString();
  locker.Release();
  OpenRecords({.folder = exeDir->path()});
  EXPECT_EQ(Sql("SELECT outcome, (SELECT count(*) FROM measurements WHERE run_id = runs.id) FROM runs WHERE id = '" +
                id + "'"),
            QStringList{"pass|6"});
  EXPECT_FALSE(QFile::exists(Db() + ".unsaved"));
}

// The strip names the station, and counts the runs waiting for the line's
// server: hidden on a bench alone whose database takes its runs, red when
// the database takes none (with or without a server), amber with the reason
// while the server is down, "all sent" once the runs have gone.
TEST(RecordsBadgeTest, TheStripCountsTheRunsWaitingForTheServer) {
  QTemporaryDir folder;
  OpenRecords({.folder = folder.path(), .station = "Line 2 bench A"});
  {
    TForm1 form;
    form.FormCreate();
    form.show();
    QLabel* badge = form.findChild<QLabel*>("records_badge");
    ASSERT_NE(badge, nullptr);
    EXPECT_FALSE(badge->isVisible());
    QLabel* station = form.findChild<QLabel*>("station_badge");
    ASSERT_NE(station, nullptr);
    EXPECT_EQ(station->text(), "Station: Line 2 bench A");
    EXPECT_TRUE(station->isVisible());
    form.FormDestroy();
  }
  CloseRecords();
  {
    // A file where the folder should be: no database, and no server named.
    const QString notAFolder = folder.path() + "/not-a-folder";
    QFile file(notAFolder);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    OpenRecords({.folder = notAFolder, .retryMs = 20, .giveUpAfterMs = 100});
    EndRun(BeginRun({RunKind::kQcVerify, {}, {}, {}}), Outcome::kPass);
    EXPECT_FALSE(FlushRecords(300));
    TForm1 form;
    form.FormCreate();
    form.show();
    auto* badge = form.findChild<RecordsBadge*>("records_badge");
    ASSERT_NE(badge, nullptr);
    badge->Refresh();
    EXPECT_TRUE(badge->isVisible());
    EXPECT_EQ(badge->text(), "Records: NOT BEING SAVED");
    EXPECT_TRUE(badge->toolTip().contains("cannot open the records database")) << badge->toolTip().toStdString();
    form.FormDestroy();
    EXPECT_TRUE(CloseRecords().startsWith("1 run not recorded")) ;
  }

  PgCluster cluster;
  ASSERT_TRUE(cluster.ok());
  cluster.Stop();
  OpenRecords({.folder = folder.path(), .server = cluster.ConnInfo(), .retryMs = 50, .maxRetryMs = 200});
  TForm1 form;
  form.FormCreate();
  form.show();
  auto* badge = form.findChild<RecordsBadge*>("records_badge");
  ASSERT_NE(badge, nullptr);
  for (int r = 0; r < 2; ++r) EndRun(BeginRun({RunKind::kQcVerify, {}, {}, {}}), Outcome::kPass);
  ASSERT_TRUE(FlushRecords(10000));
  auto waitFor = [&](const QString& text) {
    for (int i = 0; i < 1000 && badge->text() != text; ++i) {
      QCoreApplication::processEvents();
      QThread::msleep(10);
    }
    return badge->text() == text;
  };
  EXPECT_TRUE(waitFor("Records: 2 runs waiting")) << badge->text().toStdString();
  EXPECT_TRUE(badge->isVisible());
  EXPECT_TRUE(badge->toolTip().contains("records server")) << badge->toolTip().toStdString();
  cluster.Start();
  EXPECT_TRUE(waitFor("Records: all sent")) << badge->text().toStdString() << " "
                                            << RecordsProblem().toStdString();
  form.FormDestroy();
  CloseRecords();
}

// Runs as CSV: the window's export with nothing selected holds every run
// the filter selects (not only the pages shown), its next page starts after
// the last run shown however many runs arrived meanwhile, and `tavro records
// export` puts a file in place only whole, with the byte-order mark a
// spreadsheet needs for the Chinese texts.
TEST(RecordsExportTest, ExportsAreWholeAndPagesNeverRepeatARun) {
  QTemporaryDir folder;
  const QString db = folder.path() + "/" + kRecordsFileName;
  const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-1);
  {
    LocalStore store(db);
    store.db().Exec("PRAGMA synchronous = OFF");  // filling only
    for (int r = 0; r < 230; ++r) {
      RunRecord run = MakeQcRun(QStringLiteral("SN-%1").arg(r), 1, 1.0, start.addSecs(r));
      run.unit.customer = QStringLiteral("客戶甲");
      store.InsertRun(run, ThisProcessOwner());
    }
  }
  RecordsWindow window(db);
  window.Find();
  ASSERT_EQ(window.Runs().size(), 200u);
  {
    LocalStore store(db);  // a run recorded while the operator reads
    store.InsertRun(MakeQcRun("SN-NEW", 1), ThisProcessOwner());
  }
  window.More();
  ASSERT_EQ(window.Runs().size(), 230u);
  std::set<QString> ids;
  for (const RunSummary& run : window.Runs()) ids.insert(run.id);
  EXPECT_EQ(ids.size(), 230u);

  window.SetFilter({});
  window.Find();  // the first page only
  const QString csv = folder.path() + "/runs.csv";
  ASSERT_TRUE(window.ExportCsv(csv)) << window.Status().toStdString();
  EXPECT_TRUE(window.Status().contains("Exported 231 runs")) << window.Status().toStdString();
  QFile file(csv);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBFrun_id,"));
  EXPECT_EQ(bytes.count('\n'), 1 + 231);
  ASSERT_GT(bytes.size(), 33000);  // more than the full disk below takes
  EXPECT_TRUE(QString::fromUtf8(bytes).contains(",客戶甲,"));

  // The command line's export on a disk that fills (the process's file
  // size limit stands in for it): it fails, and the file before is kept.
  const QString out = folder.path() + "/all.csv";
  {
    QFile before(out);
    ASSERT_TRUE(before.open(QIODevice::WriteOnly));
    before.write("the export of yesterday\n");
  }
  QString text, errors;
  QTextStream outStream(&text), errStream(&errors);
  {
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    const sighandler_t handler = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved;
    limit.rlim_cur = 33000;  // room for the database's shared-memory file, not for the export
    setrlimit(RLIMIT_FSIZE, &limit);
    const int status = RunRecordsCommand({"export", "--output", out}, db, outStream, errStream);
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, handler);
    EXPECT_EQ(status, 1);
  }
  errStream.flush();
  EXPECT_TRUE(errors.contains("records: cannot write " + out)) << errors.toStdString();
  QFile kept(out);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), "the export of yesterday\n");
  kept.close();
  EXPECT_EQ(QDir(folder.path()).entryList({"*all.csv*"}, QDir::Files | QDir::Hidden), QStringList{"all.csv"});
  EXPECT_EQ(RunRecordsCommand({"export", "--serial", "SN-7", "--output", out}, db, outStream, errStream), 0);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  const QByteArray exported = kept.readAll();
  EXPECT_TRUE(exported.startsWith("\xEF\xBB\xBFrun_id,"));
  EXPECT_EQ(exported.count('\n'), 2);
}

}  // namespace
}  // namespace tavro::test
