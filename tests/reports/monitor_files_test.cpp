// The monitor log's files when instances of the tool share the executable
// folder: a journal one instance holds is never taken by another. The
// second instance is a process of its own (reports_second_instance).
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

#include "reports/export_workbooks.h"
#include "reports/monitor_journal.h"
#include "reports/reports_state.h"
#include "tests/reports/workbook_reader.h"
#include "widgets/skin.h"

namespace tavro::test {
namespace {

class SharedFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QDir().mkpath(Folder()));
    SetExeDir(exeDir.path() + QStringLiteral("/"));
    reportsState().Reset();
  }
  void TearDown() override { reportsState().Reset(); }

  QString Folder() const { return exeDir.path() + QStringLiteral("/TDR_AdcData"); }
  std::string JournalAt(const QString& name) const { return (Folder() + QStringLiteral("/") + name).toStdString(); }
  QStringList Workbooks() const { return QDir(Folder()).entryList({QStringLiteral("*.xlsx")}, QDir::Files, QDir::Name); }
  // Another instance starts on the folder and ends.
  int StartSecondInstance() const {
    return QProcess::execute(QStringLiteral(TAVRO_SECOND_INSTANCE), {exeDir.path() + QStringLiteral("/")});
  }

  QTemporaryDir exeDir;
};

MonitorColumn Column(const std::string& stamp, std::vector<int16_t> samples) { return {stamp, 1, 2, std::move(samples)}; }

TEST_F(SharedFolderTest, ASecondInstanceLeavesAHeldJournalAloneAndRecoversOneLetGo) {
  const std::string path = JournalAt(QStringLiteral("MONITOR_journal.tvj"));
  auto journal = std::make_unique<MonitorJournal>(path);
  journal->Append(Column("20190611 18_00_00", {5, 6}));

  ASSERT_EQ(StartSecondInstance(), 0);
  EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(path))) << "the live journal was taken";
  EXPECT_TRUE(Workbooks().isEmpty());
  journal->Append(Column("20190611 18_00_30", {7}));
  EXPECT_EQ(journal->Columns(), 2);

  // Let go without a save, as by a crash: the next start makes it a workbook.
  journal.reset();
  ASSERT_EQ(StartSecondInstance(), 0);
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path)));
  ASSERT_EQ(Workbooks().size(), 1);
  const WorkbookCells cells = ReadWorkbook(Folder() + QStringLiteral("/") + Workbooks()[0]);
  EXPECT_EQ(cells.at({1, 1, 1}), QVariant(QStringLiteral("20190611 18_00_00")));
  EXPECT_EQ(cells.at({1, 1, 2}), QVariant(QStringLiteral("20190611 18_00_30")));
}

// Two instances logging at once: each has a journal of its own.
TEST_F(SharedFolderTest, ALogStartedBesideAnotherInstancesTakesAJournalOfItsOwn) {
  MonitorJournal other(MonitorJournalPath().toStdString());
  OpenExportWorkbook(ExportKind::kMonitorLog);
  ASSERT_TRUE(ExportWorkbookOpen(ExportKind::kMonitorLog));
  EXPECT_EQ(reportsState().monitorJournal->Path(), JournalAt(QStringLiteral("MONITOR_journal-2.tvj")));
}

}  // namespace
}  // namespace tavro::test
