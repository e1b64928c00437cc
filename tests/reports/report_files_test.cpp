// Where the inspection report's points go, how its file comes into place,
// and the office's scratch folders left by killed processes.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fstream>

#include "reports/office_scratch.h"
#include "reports/report_file.h"
#include "reports/report_layout.h"
#include "reports/workbook.h"

namespace tavro::test {
namespace {

std::string Contents(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// The template's five point rows stay where they are; more points go below
// the tolerance (row 26), never onto it, and the page grows to hold them.
TEST(ReportLayout, PointsBeyondFiveGoBelowTheTolerance) {
  const int rows[] = {21, 22, 23, 24, 25, 27, 28, 29, 30, 31};
  for (int k = 0; k < 10; ++k) {
    EXPECT_EQ(ReportPointRow(k), rows[k]) << k;
    EXPECT_NE(ReportPointRow(k), 26);
  }
  const struct {
    int points;
    int lastRuledRow;  // below 27: nothing to rule
    int lastPrintedRow;
  } cases[] = {{0, 26, 30}, {5, 26, 30}, {6, 27, 30}, {9, 30, 30}, {10, 31, 31}, {41, 62, 62}};
  for (const auto& c : cases) {
    const CellRange ruled = ExtraPointRows(c.points);
    EXPECT_EQ(ruled.firstRow, 27);
    EXPECT_EQ(ruled.lastRow, c.lastRuledRow) << c.points;
    EXPECT_EQ(ruled.firstColumn, 2);
    EXPECT_EQ(ruled.lastColumn, 3);
    const CellRange printed = ReportPrintArea(c.points);
    EXPECT_EQ(printed.firstRow, 1);
    EXPECT_EQ(printed.firstColumn, 1);
    EXPECT_EQ(printed.lastRow, c.lastPrintedRow) << c.points;
    EXPECT_EQ(printed.lastColumn, 9);
  }
}

// Two reports of one work order in one second both survive; the hidden
// file is gone once the report has its name.
TEST(ReportFile, APlacedReportNeverReplacesAnother) {
  QTemporaryDir dir;
  const std::string target = dir.filePath("A123-20190611 18_00_00.xls").toStdString();
  const std::string partial = PartialNameFor(target);
  EXPECT_EQ(partial, dir.filePath(".A123-20190611 18_00_00.xls.saving").toStdString());

  const std::string names[] = {target, dir.filePath("A123-20190611 18_00_00 (2).xls").toStdString(),
                               dir.filePath("A123-20190611 18_00_00 (3).xls").toStdString()};
  for (int n = 0; n < 3; ++n) {
    Write(partial, "report " + std::to_string(n));
    EXPECT_EQ(PlaceWithoutReplacing(partial, target), names[n]);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(partial)));
  }
  for (int n = 0; n < 3; ++n) EXPECT_EQ(Contents(names[n]), "report " + std::to_string(n));

  // Nothing to place: a clear error.
  EXPECT_THROW(PlaceWithoutReplacing(partial, dir.filePath("missing.xls").toStdString()), WorkbookError);
}

// A killed tool cannot remove its office's folder (profile and all); the
// next one does, and leaves the folders of processes that still run.
TEST(OfficeScratch, FoldersOfProcessesThatAreGoneAreRemoved) {
  // Process ids above the kernel's limit (4194304) never run.
  const QString gone = QDir::tempPath() + "/tavro-office-999999999-AbC123";
  const QString mine = QDir::tempPath() + "/tavro-office-" +
                       QString::number(QCoreApplication::applicationPid()) + "-XyZ789";
  const QString foreign = QDir::tempPath() + "/tavro-office-notapid-AbC123";
  for (const QString& folder : {gone, mine, foreign}) ASSERT_TRUE(QDir().mkpath(folder + "/profile/user"));
  Write((gone + "/profile/user/registrymodifications.xcu").toStdString(), "<x/>");

  EXPECT_GE(RemoveStaleOfficeScratch(), 1);
  EXPECT_FALSE(QDir(gone).exists());
  EXPECT_TRUE(QDir(mine).exists());
  EXPECT_TRUE(QDir(foreign).exists());
  EXPECT_FALSE(ProcessRuns(999999999));
  EXPECT_TRUE(ProcessRuns(QCoreApplication::applicationPid()));
  for (const QString& folder : {mine, foreign}) QDir(folder).removeRecursively();
}

}  // namespace
}  // namespace tavro::test
