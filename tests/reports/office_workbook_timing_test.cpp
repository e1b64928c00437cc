// What a report costs: the office's start with the template load, and a
// report's worth of cells written and saved once the office runs.
#include "reports/office_workbook.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include "tests/reports/office_test_support.h"
#include "tests/support/timing_verdict.h"

namespace tavro {
namespace {

using SteadyClock = std::chrono::steady_clock;
using test::MsSince;

constexpr int kSamples = 5;
constexpr double kSaveGoalMs = 1500;

// 60 cells as a QC report has them: 20 on the report sheet, 40 on the
// parameter sheet, then the save.
void WriteReport(Workbook& workbook, int sample, const std::string& path) {
  workbook.SelectSheet(1);
  for (int row = 3; row <= 12; ++row) {
    workbook.SetCell(row, 3, "產品 " + std::to_string(sample) + "-" + std::to_string(row));
    workbook.SetCell(row, 2, 100.0 * row + sample);
  }
  workbook.SelectSheet(2);
  for (int row = 5; row <= 24; ++row) {
    workbook.SetCell(row, 5, std::to_string(row * 10 + sample));
    workbook.SetCell(row, 11, std::to_string(1500 + row) + "," + std::to_string(row * 50));
  }
  workbook.SaveAs(path);
}

TEST(OfficeWorkbookTiming, OpenThenReportsOfSixtyCellsSavedUnderTheGoal) {
  QTemporaryDir scratch;
  ASSERT_TRUE(scratch.isValid());
  const auto opening = SteadyClock::now();
  auto workbook = OpenOfficeTemplate(test::ReportTemplatePath());
  const double openMs = MsSince(opening);

  std::vector<double> samples;
  std::vector<std::string> paths;
  for (int sample = 0; sample < kSamples; ++sample) {
    paths.push_back(scratch.filePath(QStringLiteral("report-%1.xls").arg(sample)).toStdString());
    const auto start = SteadyClock::now();
    WriteReport(*workbook, sample, paths.back());
    samples.push_back(MsSince(start));
  }
  const auto quitting = SteadyClock::now();
  workbook->Quit();
  const double quitMs = MsSince(quitting);

  std::cout << "office open (start + template load): " << openMs << " ms\n"
            << "60 cells + save, median of " << kSamples << ": " << test::MedianMs(samples)
            << " ms\nquit: " << quitMs << " ms\n";
  RecordProperty("open_ms", std::to_string(openMs));
  RecordProperty("report_save_median_ms", std::to_string(test::MedianMs(samples)));
  RecordProperty("quit_ms", std::to_string(quitMs));

  // A save has no minimum duration to hold; what keeps a fast sample honest
  // is that its file holds the whole report.
  for (int sample = 0; sample < kSamples; ++sample) {
    QString error;
    const QJsonObject readBack = test::ReadXls(QString::fromStdString(paths[sample]), &error);
    ASSERT_FALSE(readBack.isEmpty()) << error.toStdString();
    EXPECT_EQ(test::SheetCells(readBack, 0).value("C12").toArray().at(1).toString().toStdString(),
              "產品 " + std::to_string(sample) + "-12");
    EXPECT_EQ(test::SheetCells(readBack, 1).value("K24").toArray().at(1).toString().toStdString(),
              "1524,1200");
  }
  EXPECT_TRUE(test::WithinTiming(samples, {0.0, kSaveGoalMs, 10 * kSaveGoalMs}));
}

}  // namespace
}  // namespace tavro
