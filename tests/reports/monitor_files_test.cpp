// The monitor log's files when instances of the tool share the executable
// folder: a journal one instance holds is never taken by another; and the
// hand-over from a journal to its workbook, in the order of the system
// calls that make it last through a power loss. The second instance is a
// process of its own (reports_second_instance), watched by strace.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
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

// The tool ended (or the power went) while a day's workbook was written:
// the next start writes it under the name it was to have.
TEST_F(SharedFolderTest, ADaysJournalWhoseSaveDidNotEndBecomesTheWorkbookItWasToBe) {
  {
    MonitorJournal day(JournalAt(QStringLiteral("MONITOR_20190612 00_00_20.tvj")));
    day.Append(Column("20190611 23_59_50", {5}));
  }
  ASSERT_EQ(StartSecondInstance(), 0);
  EXPECT_EQ(Workbooks(), QStringList{QStringLiteral("MONITOR_20190612 00_00_20.xlsx")});
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(JournalAt(QStringLiteral("MONITOR_20190612 00_00_20.tvj")))));
}

// Two instances logging at once: each has a journal of its own.
TEST_F(SharedFolderTest, ALogStartedBesideAnotherInstancesTakesAJournalOfItsOwn) {
  MonitorJournal other(MonitorJournalPath().toStdString());
  OpenExportWorkbook(ExportKind::kMonitorLog);
  ASSERT_TRUE(ExportWorkbookOpen(ExportKind::kMonitorLog));
  EXPECT_EQ(reportsState().monitorJournal->Path(), JournalAt(QStringLiteral("MONITOR_journal-2.tvj")));
}

// A journal goes only once its workbook is on the disk: the workbook's data
// flushed, the file renamed into place, the folder flushed, and only then
// the journal removed. In any other order a power loss at the wrong moment
// can leave neither.
TEST_F(SharedFolderTest, AJournalGoesOnlyOnceItsWorkbookIsOnTheDisk) {
  const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
  ASSERT_FALSE(strace.isEmpty()) << "strace is missing (scripts/setup installs it)";
  {
    MonitorJournal left(JournalAt(QStringLiteral("MONITOR_journal.tvj")));
    left.Append(Column("20190611 18_00_00", {5, 6}));
  }
  const QString trace = exeDir.path() + QStringLiteral("/trace");
  QProcess traced;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // A sanitizer build's leak check refuses to run under ptrace.
  const QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
  environment.insert(QStringLiteral("ASAN_OPTIONS"),
                     (asan.isEmpty() ? QString() : asan + QStringLiteral(":")) + QStringLiteral("detect_leaks=0"));
  traced.setProcessEnvironment(environment);
  traced.setProcessChannelMode(QProcess::ForwardedChannels);
  traced.start(strace, {QStringLiteral("-f"), QStringLiteral("-y"), QStringLiteral("-qq"), QStringLiteral("-e"),
                        QStringLiteral("trace=fsync,fdatasync,rename,renameat,renameat2,unlink,unlinkat"),
                        QStringLiteral("-o"), trace, QStringLiteral(TAVRO_SECOND_INSTANCE),
                        exeDir.path() + QStringLiteral("/")});
  ASSERT_TRUE(traced.waitForFinished(60000));
  ASSERT_EQ(traced.exitStatus(), QProcess::NormalExit);
  ASSERT_EQ(traced.exitCode(), 0);
  ASSERT_EQ(Workbooks().size(), 1);
  QFile file(trace);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QStringList calls = QString::fromUtf8(file.readAll()).split('\n');
  // The first call at or after `from` that `matches`; -1 when none.
  const auto find = [&](qsizetype from, const std::function<bool(const QString&)>& matches) -> qsizetype {
    for (qsizetype i = std::max<qsizetype>(from, 0); i < calls.size(); ++i) {
      if (matches(calls[i])) return i;
    }
    return -1;
  };
  const auto flush = [](const QString& call) { return call.contains(QStringLiteral("fsync(")) || call.contains(QStringLiteral("fdatasync(")); };
  const qsizetype dataFlushed =
      find(0, [&](const QString& c) { return flush(c) && c.contains(QStringLiteral(".xlsx.part>")); });
  const qsizetype renamed = find(0, [](const QString& c) {
    return c.contains(QStringLiteral("rename")) && c.contains(QStringLiteral(".xlsx.part\"")) &&
           c.contains(QStringLiteral(".xlsx\""));
  });
  const qsizetype folderFlushed =
      find(renamed, [&](const QString& c) { return flush(c) && c.contains(QStringLiteral("TDR_AdcData>")); });
  const qsizetype removed =
      find(0, [](const QString& c) { return c.contains(QStringLiteral("unlink")) && c.contains(QStringLiteral(".tvj\"")); });
  const QString all = calls.join('\n');
  ASSERT_GE(dataFlushed, 0) << all.toStdString();
  ASSERT_GE(renamed, 0) << all.toStdString();
  ASSERT_GE(folderFlushed, 0) << all.toStdString();
  ASSERT_GE(removed, 0) << all.toStdString();
  EXPECT_LT(dataFlushed, renamed) << all.toStdString();
  EXPECT_LT(folderFlushed, removed) << all.toStdString();
}

}  // namespace
}  // namespace tavro::test
