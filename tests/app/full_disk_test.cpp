// A disk that fills during a save: every file the tool writes says it could
// not be written and leaves what was saved before as it was. The process's
// file size limit stands in for the full disk: a write past it fails the
// way a write to a full disk does (a short write, then an error).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "analysis/model/curve_csv.h"
#include "analysis/model/golden_curve.h"
#include "app/settings/vx_ini.h"
#include "datasets/model/dataset.h"
#include "datasets/model/dataset_file.h"
#include "reports/monitor_journal.h"
#include "reports/monitor_saves.h"
#include "reports/xlsx_workbook.h"

namespace tavro::test {
namespace {

// Files may not grow past `bytes` while it lives.
class DiskFullAt {
 public:
  explicit DiskFullAt(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &before_);
    signal_ = signal(SIGXFSZ, SIG_IGN);  // the write fails instead of ending the process
    rlimit limit = before_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~DiskFullAt() {
    setrlimit(RLIMIT_FSIZE, &before_);
    signal(SIGXFSZ, signal_);
  }

 private:
  rlimit before_{};
  sighandler_t signal_{};
};

QByteArray Bytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Put(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_EQ(file.write(bytes), bytes.size());
}

// A unit's dataset: a file smaller than a file's write buffer, so its bytes
// reach the disk only when the file is committed.
Dataset UnitDataset() {
  RegisterImage image;
  image.modbusId = 1;
  image.modbusBaud = 9600;
  image.maxLevel = 6000;
  Dataset dataset = DatasetFromImage(image);
  dataset.program = QStringLiteral("0.1.0");
  return dataset;
}

GoldenCurve LargeGolden(int samples = 3000) {
  GoldenCurve golden;
  golden.model = QStringLiteral("TDR6-CA");
  golden.curves = 3;
  golden.firstIndex = 1000;
  golden.markers = {1050, 1150, 1300, 1390};
  for (int k = 0; k < samples; ++k) {
    golden.median.push_back(2048.5 + k % 7);
    golden.lower.push_back(2000.25 + k % 7);
    golden.upper.push_back(2100.75 + k % 7);
  }
  return golden;
}

// Each case saves over a file saved before (where the tool replaces one)
// with the disk full after 2 KiB, and says whether the save said it failed.
TEST(FullDisk, EverySaveSaysItFailedAndWhatWasSavedBeforeStays) {
  constexpr rlim_t kRoom = 2048;
  const QByteArray before = "saved before the disk filled\n";
  const struct Case {
    const char* what;
    const char* name;
    std::function<bool(const QString& path)> save;  // true: it said it failed
  } cases[] = {
      {"a dataset file", "unit.json",
       [](const QString& path) { return SaveDatasetFile(path, UnitDataset()).has_value(); }},
      {"a golden curve (more than a write buffer)", "TDR6-CA.golden",
       [](const QString& path) { return SaveGoldenFile(path, LargeGolden()).has_value(); }},
      {"a small golden curve (less than a write buffer)", "small.golden",
       [](const QString& path) { return SaveGoldenFile(path, LargeGolden(150)).has_value(); }},
      {"a curve beside an export", "curve.csv",
       [](const QString& path) {
         EchoCurve curve;
         curve.firstIndex = 1000;
         curve.markers = {1050, 1150, 1300, 1390};
         for (int k = 0; k < 400; ++k) curve.samples.push_back(static_cast<int16_t>(k % 97));
         return SaveCurveCsv(path, curve).has_value();
       }},
      {"an .xlsx workbook (the echo export)", "TEMP_x.xlsx",
       [](const QString& path) {
         XlsxWorkbook book;
         for (int row = 1; row <= 3000; ++row) book.SetCell(row, 1, CellValue(static_cast<double>(row) / 7));
         try {
           book.SaveAs(path.toStdString());
         } catch (const WorkbookError&) {
           return true;
         }
         return false;
       }},
      {"the settings file", "Setting.ini",
       [](const QString& path) {
         vx_ini settings(path);
         try {
           settings.Write(QStringLiteral("TAVRO"), QStringLiteral("Notes"), QString(4000, QLatin1Char('x')));
         } catch (const EIniFileError&) {
           return true;
         }
         return false;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(c.name));
    Put(path, before);
    bool saidFailed = false;
    {
      const DiskFullAt full(kRoom);
      saidFailed = c.save(path);
    }
    EXPECT_TRUE(saidFailed);
    EXPECT_EQ(Bytes(path), before);
    // No half-written file beside it either.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QString::fromLatin1(c.name)});
    // With room again, the same save succeeds.
    EXPECT_FALSE(c.save(path));
  }
}

// The day's monitor workbook: its save fails, the journal stays with every
// column for the next start's recovery.
TEST(FullDisk, TheMonitorDaysJournalOutlivesAFailedSave) {
  QTemporaryDir dir;
  const std::string journalPath = (dir.path() + "/MONITOR_x.tvj").toStdString();
  auto journal = std::make_unique<MonitorJournal>(journalPath);
  for (int c = 0; c < 3; ++c) {
    MonitorColumn column;
    column.stamp = "12:00:0" + std::to_string(c);
    for (int k = 0; k < 4000; ++k) column.samples.push_back(static_cast<int16_t>((k * 37 + c) % 4096));
    journal->Append(column);
  }
  std::vector<MonitorSave> reports;
  {
    const DiskFullAt full(4096);
    MonitorSaves saves([&](const MonitorSave& save) { reports.push_back(save); });
    saves.Save(std::move(journal), (dir.path() + "/MONITOR_x.xlsx").toStdString(), false);
    saves.Wait();
  }
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_FALSE(reports[0].error.empty());
  EXPECT_FALSE(QFile::exists(dir.path() + "/MONITOR_x.xlsx"));
  MonitorJournal again(journalPath);
  EXPECT_EQ(again.Columns(), 3);
}

}  // namespace
}  // namespace tavro::test
