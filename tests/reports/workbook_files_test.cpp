// The workbook files without a window: names and paths, the .xlsx engine
// and the monitor journal, each read back by an independent reader.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QCoreApplication>
#include <filesystem>
#include <fstream>

#include "reports/monitor_journal.h"
#include "reports/monitor_saves.h"
#include "reports/report_names.h"
#include "reports/xlsx_workbook.h"
#include "tests/reports/workbook_reader.h"

namespace tavro::test {
namespace {

const QDateTime kEvening(QDate(2019, 6, 11), QTime(18, 0, 0));

TEST(ReportNames, StampsAndThePathOfTheWorkOrderExample) {
  EXPECT_EQ(TimeStamp(kEvening), "20190611 18_00_00");
  EXPECT_EQ(TimeStamp(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))), "20260102 03_04_05");
  EXPECT_EQ(DayText(QDateTime(QDate(2026, 1, 2), QTime(0, 0))), "2");
  EXPECT_EQ(DayText(QDateTime(QDate(2026, 1, 31), QTime(0, 0))), "31");
  EXPECT_EQ(ReportPath("/opt/tavro/", "A123", kEvening), "/opt/tavro/VERIFY_EXCEL/A123-20190611 18_00_00.xls");
  EXPECT_EQ(ExportBase("/opt/tavro/", "TEMP_", kEvening), "/opt/tavro/TDR_AdcData/TEMP_20190611 18_00_00");
}

// Whatever the operator typed as work order, the report lands in the
// report folder under a name a file system takes.
TEST(ReportNames, UnsafeWorkOrdersStayInsideTheFolder) {
  QTemporaryDir dir;
  const QString exeDir = dir.path() + '/';
  ASSERT_TRUE(QDir().mkpath(exeDir + kReportFolder));
  const struct {
    QString workOrder;
    QString expectedName;
  } cases[] = {
      {"../../etc/passwd", "___.._etc_passwd-20190611 18_00_00.xls"},
      {"..", "__-20190611 18_00_00.xls"},
      {"a/b\\c", "a_b_c-20190611 18_00_00.xls"},
      {QString("A\n1\t2") + QChar(0x7f), "A_1_2_-20190611 18_00_00.xls"},
      {"W:O*1?\"<>|", "W_O_1_____-20190611 18_00_00.xls"},
      {"", "-20190611 18_00_00.xls"},
      {"工單-001", "工單-001-20190611 18_00_00.xls"},
  };
  for (const auto& c : cases) {
    const QString path = ReportPath(exeDir, c.workOrder, kEvening);
    EXPECT_EQ(QFileInfo(path).fileName(), c.expectedName) << c.workOrder.toStdString();
    EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(exeDir + kReportFolder).absolutePath());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  }
  // A very long order is cut to whole characters and still saves.
  const QString longOrder(400, QChar(0x5de5));
  const QString path = ReportPath(exeDir, longOrder, kEvening);
  EXPECT_LE(QFileInfo(path).fileName().toUtf8().size(), 255);
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
}

TEST(XlsxWorkbook, CellsRoundTripWithTheExtensionAdded) {
  QTemporaryDir dir;
  XlsxWorkbook book(2);
  book.SetCell(1, 1, std::string("Lineseries_1"));
  book.SetCell(3, 2, 4.125);
  book.SetCell(3, 2, -7.0);  // a later write wins
  book.SetCell(2, 3, std::string("量測 \"A\"\nline 2"));
  book.SelectSheet(2);
  book.SetCell(26, 13, std::string("1523,1500"));
  const std::string saved = book.SaveAs((dir.path() + "/TEMP_x").toStdString());
  EXPECT_EQ(saved, (dir.path() + "/TEMP_x.xlsx").toStdString());
  // A name with an extension is kept as it is, and nothing partial is left.
  EXPECT_EQ(book.SaveAs((dir.path() + "/named.xlsx").toStdString()), (dir.path() + "/named.xlsx").toStdString());
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);

  const WorkbookCells cells = ReadWorkbook(QString::fromStdString(saved));
  const WorkbookCells expected{
      {{1, 1, 1}, QString("Lineseries_1")},
      {{1, 2, 3}, QString("量測 \"A\"\nline 2")},
      {{1, 3, 2}, -7.0},
      {{2, 26, 13}, QString("1523,1500")},
  };
  EXPECT_EQ(cells, expected);
}

TEST(XlsxWorkbook, RefusesCellsOutsideTheSheetAndUnwritablePaths) {
  XlsxWorkbook book;
  EXPECT_THROW(book.SetCell(0, 1, 1.0), WorkbookError);
  EXPECT_THROW(book.SetCell(1, 16385, 1.0), WorkbookError);
  EXPECT_THROW(book.SetCell(1048577, 1, 1.0), WorkbookError);
  EXPECT_THROW(book.SelectSheet(2), WorkbookError);
  book.SetCell(1, 1, 1.0);
  EXPECT_THROW(book.SaveAs("/nonexistent-folder/TEMP_x"), WorkbookError);
}

MonitorColumn Column(const std::string& stamp, float d1, float d2, std::vector<int16_t> samples) {
  return {stamp, d1, d2, std::move(samples)};
}

TEST(MonitorJournal, ColumnsSurviveAReopenAndBecomeTheWorkbook) {
  QTemporaryDir dir;
  const std::string path = (dir.path() + "/journal").toStdString();
  {
    MonitorJournal journal(path);
    journal.Append(Column("20190611 18_00_00", 1.5f, -2.25f, {10, -20, 30}));
    journal.Append(Column("20190611 18_00_30", 3.0f, 4.0f, {7}));
  }
  MonitorJournal journal(path);  // as after a crash: the columns are on disk
  ASSERT_EQ(journal.Columns(), 2);
  journal.Append(Column("20190611 18_01_00", 0.0f, 0.0f, {}));
  const QString xlsx = dir.path() + "/MONITOR_x.xlsx";
  journal.WriteWorkbook(xlsx.toStdString());
  const WorkbookCells expected{
      {{1, 1, 1}, QString("20190611 18_00_00")}, {{1, 2, 1}, QString("Display1")}, {{1, 3, 1}, 1.5},
      {{1, 4, 1}, QString("Display2")},          {{1, 5, 1}, -2.25},              {{1, 6, 1}, QString("ADC")},
      {{1, 7, 1}, 10.0},                         {{1, 8, 1}, -20.0},              {{1, 9, 1}, 30.0},
      {{1, 1, 2}, QString("20190611 18_00_30")}, {{1, 2, 2}, QString("Display1")}, {{1, 3, 2}, 3.0},
      {{1, 4, 2}, QString("Display2")},          {{1, 5, 2}, 4.0},                {{1, 6, 2}, QString("ADC")},
      {{1, 7, 2}, 7.0},
      {{1, 1, 3}, QString("20190611 18_01_00")}, {{1, 2, 3}, QString("Display1")},
      {{1, 4, 3}, QString("Display2")},          {{1, 6, 3}, QString("ADC")},
  };
  WorkbookCells cells = ReadWorkbook(xlsx);
  // Zeros are cells too.
  cells.erase({1, 3, 3});
  cells.erase({1, 5, 3});
  EXPECT_EQ(cells, expected);
  journal.Discard();
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path)));
}

// A power loss in the middle of a column: the whole columns before it stay,
// the torn one is cut off and the next column follows the last whole one.
TEST(MonitorJournal, ATornLastColumnIsCutOff) {
  QTemporaryDir dir;
  const std::string path = (dir.path() + "/journal").toStdString();
  {
    MonitorJournal journal(path);
    journal.Append(Column("first", 1, 2, std::vector<int16_t>(600, 5)));
    journal.Append(Column("second", 3, 4, std::vector<int16_t>(600, 6)));
  }
  const auto size = std::filesystem::file_size(path);
  // The second record is 1228 bytes, its header (magic, stamp, the display
  // values, the count) 24: cut in its checksum, its samples, its stamp and
  // its magic.
  for (const uintmax_t cut : {uintmax_t{1}, uintmax_t{4}, uintmax_t{700}, uintmax_t{1218}, uintmax_t{1225}}) {
    std::filesystem::copy_file(path, path + ".torn", std::filesystem::copy_options::overwrite_existing);
    std::filesystem::resize_file(path + ".torn", size - cut);
    {
      MonitorJournal torn(path + ".torn");
      EXPECT_EQ(torn.Columns(), 1) << cut;
      torn.Append(Column("third", 5, 6, {1, 2}));
    }
    MonitorJournal again(path + ".torn");
    EXPECT_EQ(again.Columns(), 2) << cut;
  }
  // Garbage after the last record is cut as well.
  {
    std::ofstream out(path, std::ios::app | std::ios::binary);
    out << "garbage";
  }
  MonitorJournal journal(path);
  EXPECT_EQ(journal.Columns(), 2);
  EXPECT_EQ(std::filesystem::file_size(path), size);
}

TEST(MonitorJournal, AnUnwritableFolderIsAClearError) {
  EXPECT_THROW(MonitorJournal("/nonexistent-folder/journal"), WorkbookError);
  MonitorJournal journal((QDir::tempPath() + "/tavro-journal-" + QString::number(QCoreApplication::applicationPid())).toStdString());
  journal.Append(Column("x", 0, 0, {1}));
  EXPECT_THROW(journal.WriteWorkbook("/nonexistent-folder/MONITOR_x.xlsx"), WorkbookError);
  journal.Discard();
}

// Moved aside for its save, a journal replaces no file of the name it
// takes, nor the workbook of that name, and stays held.
TEST(MonitorJournal, MovedAsideItReplacesNothingAndStaysHeld) {
  QTemporaryDir dir;
  const std::string base = (dir.path() + "/MONITOR_20190612 00_00_20").toStdString();
  std::ofstream(base + ".tvj") << "another day's journal";
  std::ofstream(base + "-2.xlsx") << "a workbook saved before";
  MonitorJournal journal((dir.path() + "/MONITOR_journal.tvj").toStdString());
  journal.Append(Column("x", 0, 0, {1}));
  EXPECT_EQ(journal.MoveAside(base), base + "-3");
  EXPECT_EQ(journal.Path(), base + "-3.tvj");
  EXPECT_EQ(std::filesystem::file_size(base + ".tvj"), std::string("another day's journal").size());
  EXPECT_EQ(std::filesystem::file_size(base + "-2.xlsx"), std::string("a workbook saved before").size());
  EXPECT_FALSE(QFileInfo::exists(dir.path() + "/MONITOR_journal.tvj"));
  EXPECT_THROW(MonitorJournal(base + "-3.tvj"), JournalHeld);
  EXPECT_EQ(journal.Columns(), 1);
  // Saved and removed between a recovery's look at the folder and its open:
  // not made anew (an empty journal would save over the day's workbook).
  journal.Discard();
  EXPECT_THROW(MonitorJournal(base + "-3.tvj", MonitorJournal::Opening::kExisting), JournalHeld);
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(base + "-3.tvj")));
}

// A save that fails loses nothing: the journal stays for a later recovery.
TEST(MonitorSaves, AFailedSaveLeavesTheJournalAndSaysWhy) {
  QTemporaryDir dir;
  const std::string path = (dir.path() + "/MONITOR_x.tvj").toStdString();
  auto journal = std::make_unique<MonitorJournal>(path);
  journal->Append(Column("x", 0, 0, {1, 2}));
  std::vector<MonitorSave> reports;
  {
    MonitorSaves saves([&](const MonitorSave& save) { reports.push_back(save); });
    saves.Save(std::move(journal), "/nonexistent-folder/MONITOR_x.xlsx", false);
    saves.Wait();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_FALSE(reports[0].error.empty());
    EXPECT_EQ(reports[0].workbook, "/nonexistent-folder/MONITOR_x.xlsx");
  }
  MonitorJournal again(path);  // let go
  EXPECT_EQ(again.Columns(), 1);
}

}  // namespace
}  // namespace tavro::test
