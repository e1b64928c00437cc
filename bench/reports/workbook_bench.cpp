// The workbooks, timed.
//
// (1) "Excel Save" of 3 x 4000 samples: Timer1's tick in the real window
// offscreen (fields read, cells set, the .xlsx saved and waited for), against
// a bare libxlsxwriter program writing the same cells to its own file in the
// same run. Goal: under 100 ms and at most 1.5 times the bare program.
//
// (2) A day of the monitor log at its shortest interval (30 s: 2880
// columns of 4000 samples): the columns appended to the journal, then the
// day's workbook written from it. The figures are the save's time and the
// peak memory the process grew by, against the journal's size on disk.
//
// (3) The end of a QC test: `FinishReport` (the parameter sheet, the
// calibration table read from the simulated transmitter, the save as .xls)
// with the office already started by the template's open. Goal: under
// 1.5 s. The table's two reads are timed alone in the same run, so the
// office's share shows.
#include <sys/resource.h>
#include <xlsxwriter.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "app/main_window/tform1.h"
#include "bench/support/figures.h"
#include "bench/support/offscreen_window.h"
#include "connection/control/link_objects.h"
#include "connection/control/transmitter_io.h"
#include "echo/echo_state.h"
#include "link/register_map.h"
#include "reports/echo_export.h"
#include "reports/monitor_journal.h"
#include "reports/qc_report.h"
#include "reports/reports_state.h"
#include "sim/simulated_bench.h"
#include "widgets/window_controls.h"

namespace {

using tavro::bench::Ms;
using tavro::bench::Median;

using SteadyClock = std::chrono::steady_clock;
constexpr int kSamples = 4000;
constexpr int kRuns = 9;

long PeakRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The same cells as the export, column by column, straight into the library.
double BareExportMs(const QString& path) {
  const auto start = SteadyClock::now();
  lxw_workbook* book = workbook_new(path.toStdString().c_str());
  lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
  const auto& samples = tavro::echoState().EchoSamples;
  for (int c = 0; c < 3; ++c) {
    const std::string heading = "Lineseries_" + std::to_string(c + 1);
    worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), heading.c_str(), nullptr);
    for (int i = 0; i < kSamples; ++i) {
      worksheet_write_number(sheet, static_cast<lxw_row_t>(1 + i), static_cast<lxw_col_t>(c), samples[c][i], nullptr);
    }
  }
  workbook_close(book);
  return Ms(SteadyClock::now() - start);
}

// True when the goals are met.
bool ExportFigures(const QTemporaryDir& exeDir) {
  using namespace tavro;
  auto& samples = echoState().EchoSamples;
  for (int c = 0; c < 3; ++c) {
    for (int i = 0; i < kSamples; ++i) samples[c][i] = static_cast<int16_t>((i * 37 + c * 911) % 4096 - 2048);
  }
  TForm1 form;
  form.FormCreate();
  form.show();
  for (int c = 0; c < 3; ++c) {
    SetFieldText(76 + c, "0");
    SetFieldText(79 + c, QString::number(kSamples));
  }
  QTimer timer1;
  std::vector<double> tool, bare;
  for (int run = 0; run < kRuns; ++run) {
    reportsState().clock = [run] { return QDateTime(QDate(2019, 6, 11), QTime(18, 0, run)); };
    const auto start = SteadyClock::now();
    Timer1Timer(timer1);
    tool.push_back(Ms(SteadyClock::now() - start));
    bare.push_back(BareExportMs(exeDir.path() + QStringLiteral("/bare_%1.xlsx").arg(run)));
  }
  const double toolMs = Median(tool), bareMs = Median(bare);
  const bool met = toolMs < 100 && toolMs / bareMs <= 1.5;
  std::printf("echo export, 3 x %d samples (median of %d): %.1f ms; bare libxlsxwriter %.1f ms; ratio %.2f"
              " (goals: under 100 ms, ratio at most 1.5: %s)\n",
              kSamples, kRuns, toolMs, bareMs, toolMs / bareMs, met ? "met" : "missed");
  form.FormDestroy();
  return met;
}

void MonitorDayFigures(const QTemporaryDir& exeDir) {
  using namespace tavro;
  constexpr int kColumns = 24 * 60 * 2;
  const long before = PeakRssKb();
  const std::string journalPath = (exeDir.path() + "/journal").toStdString();
  double appendMs = 0, saveMs = 0;
  uintmax_t journalBytes = 0, workbookBytes = 0;
  {
    MonitorJournal journal(journalPath);
    MonitorColumn column;
    column.samples.resize(kSamples);
    auto start = SteadyClock::now();
    for (int c = 0; c < kColumns; ++c) {
      column.stamp = "20190611 " + std::to_string(c);
      column.display1 = static_cast<float>(c);
      column.display2 = static_cast<float>(-c);
      for (int i = 0; i < kSamples; ++i) column.samples[i] = static_cast<int16_t>((i + c) % 2000);
      journal.Append(column);
    }
    appendMs = Ms(SteadyClock::now() - start) / kColumns;
    journalBytes = std::filesystem::file_size(journalPath);
    const std::string xlsx = (exeDir.path() + "/MONITOR_day.xlsx").toStdString();
    start = SteadyClock::now();
    journal.WriteWorkbook(xlsx);
    saveMs = Ms(SteadyClock::now() - start);
    workbookBytes = std::filesystem::file_size(xlsx);
  }
  const long grewKb = PeakRssKb() - before;
  std::printf("monitor day, %d columns x %d samples: append %.2f ms per column (flushed to disk); "
              "save %.1f s; workbook %.1f MB; journal %.1f MB; peak memory grew by %.1f MB "
              "(ratio to the journal %.3f)\n",
              kColumns, kSamples, appendMs, saveMs / 1000, workbookBytes / 1e6, journalBytes / 1e6, grewKb / 1024.0,
              grewKb * 1024.0 / static_cast<double>(journalBytes));
}

// True when the goal is met.
bool FinishReportFigures() {
  using namespace tavro;
  sim::SimulatedBench bench;
  TForm1 form;
  form.FormCreate();
  form.show();
  if (!transmitterLink().Open("COM1", 9600, 8, 0, 0)) {
    std::printf("finish report: the simulated transmitter's line did not open\n");
    return false;
  }
  SetFieldText(74, "A123");
  std::vector<double> finish, reads;
  for (int run = 0; run < 5; ++run) {
    reportsState().clock = [run] { return QDateTime(QDate(2019, 6, 11), QTime(19, 0, run)); };
    if (!OpenReportTemplate(5)) return false;
    WriteReportHeader();
    for (int k = 0; k < 5; ++k) WriteReportPoint(k, 500 + 1200 * k, 4.0f + 3.0f * k);
    auto start = SteadyClock::now();
    FinishReport();
    finish.push_back(Ms(SteadyClock::now() - start));
    uint16_t words[20];
    start = SteadyClock::now();
    ReadTable(reg::calPeakCount, words);
    ReadTable(reg::calDistance, words);
    reads.push_back(Ms(SteadyClock::now() - start));
  }
  const double finishMs = Median(finish), readsMs = Median(reads);
  std::printf("finish report with the office started (median of 5): %.0f ms, of which the table's two reads"
              " %.0f ms and the office %.0f ms; ratio to the 1500 ms goal %.2f: %s\n",
              finishMs, readsMs, finishMs - readsMs, finishMs / 1500.0, finishMs < 1500 ? "met" : "missed");
  transmitterLink().Close();
  form.FormDestroy();
  reportsState().Reset();
  return finishMs < 1500;
}

}  // namespace

int main(int argc, char** argv) {
  tavro::bench::OffscreenBenchApp app(argc, argv);
  MonitorDayFigures(app.exeDir);  // first, so that the window's memory is not in its peak
  const bool exportMet = ExportFigures(app.exeDir);
  const bool finishMet = FinishReportFigures();
  return exportMet && finishMet ? 0 : 1;
}
