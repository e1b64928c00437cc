/*
 * Exports the echo curves when the timer fires. It stops the timer, reads each curve's sample
 * window from the window's fields, writes the samples into the export workbook, and saves it.
 * After a successful save it writes each curve as CSV and the chart as PNG beside the workbook.
 * The buttons are restored on both the conversion-error path and the normal path.
 */
#include "reports/echo_export.h"

#include <QFileInfo>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QPixmap>
#include <QTimer>
#include <array>

#include <QChart>

#include "analysis/model/curve_csv.h"

#include "echo/echo_controls.h"
#include "echo/echo_state.h"
#include "link/message_box.h"
#include "reports/echo_window_fields.h"
#include "reports/export_workbooks.h"
#include "reports/reports_state.h"
#include "widgets/conversion.h"
#include "widgets/main_window_handles.h"

namespace tavro {
namespace {

void RestoreButtons() {
  // Puts the save button's caption back and re-enables the range of echo buttons from
  // kFirstEchoButton to kMonitorButton.
  SetButtonCaption(kExcelSaveButton, QStringLiteral("Excel Save"));
  EnableButtons(kFirstEchoButton, kMonitorButton, true);
}

void WriteCurves(Workbook& book, const std::array<FieldWindow, kEchoCurveCount>& windows) {
  const EchoState& echo = echoState();
  for (int c = 0; c < kEchoCurveCount; ++c) {
    // Row 1 holds the headers Lineseries_1, Lineseries_2 and so on; each curve's samples follow
    // from row 2 down its own column.
    book.SetCell(1, c + 1, "Lineseries_" + std::to_string(c + 1));
  }
  for (int c = 0; c < kEchoCurveCount; ++c) {
    const FieldWindow window = ClipToCurve(windows[c], kEchoCurveLength);
    // Logs when clipping shortened a curve's window; the sum is widened to long long so the last
    // index cannot overflow int.
    if (window.count != windows[c].count) {
      LogLine(QStringLiteral("Curve %1: samples %2 to %3 are outside the curve and not saved")
                  .arg(c + 1)
                  .arg(windows[c].firstIndex)
                  .arg(static_cast<long long>(windows[c].firstIndex) + windows[c].count - 1));
    }
    for (int i = 0; i < window.count; ++i) {
      // Cell rows start at 2 below the header. For example, firstIndex 10 and count 3 put samples
      // 10, 11 and 12 in rows 2, 3 and 4.
      book.SetCell(2 + i, c + 1, static_cast<double>(echo.EchoSamples[c][window.firstIndex + i]));
    }
  }
}

// Beside the workbook: each curve with samples as CSV (the format `tavro
// echo` reads) and the chart as it shows as PNG, named after the workbook.
void WriteBeside(const QString& workbook, const std::array<FieldWindow, kEchoCurveCount>& windows) {
  const QFileInfo saved(workbook);
  // completeBaseName drops only the last suffix. For example, /data/a.b.xlsx gives the base
  // /data/a.b, and files such as /data/a.b_curve1.csv and /data/a.b.png.
  const QString base = saved.absolutePath() + QStringLiteral("/") + saved.completeBaseName();
  const EchoState& echo = echoState();
  for (int c = 0; c < kEchoCurveCount; ++c) {
    const FieldWindow window = ClipToCurve(windows[c], kEchoCurveLength);
    // A curve left with no samples after clipping gets no CSV.
    if (window.count <= 0) continue;
    EchoCurve curve;
    curve.firstIndex = window.firstIndex;
    const auto* first = echo.EchoSamples[static_cast<size_t>(c)].data() + window.firstIndex;
    curve.samples.assign(first, first + window.count);
    // Every CSV carries the same markers, copied from the echo state.
    for (size_t k = 0; k < curve.markers.size(); ++k) curve.markers[k] = echo.EchoMarkers[k];
    const QString path = base + QStringLiteral("_curve%1.csv").arg(c + 1);
    if (const std::optional<QString> failed = SaveCurveCsv(path, curve)) {
      LogLine(QStringLiteral("Curve not saved: ") + *failed);
    } else {
      LogLine(QStringLiteral("Curve saved: ") + path);
    }
  }
  QChart* chart = mainWindow().echo_chart;
  // Without a chart, a scene or a view there is nothing to grab, so the PNG is skipped.
  if (chart == nullptr || chart->scene() == nullptr || chart->scene()->views().isEmpty()) return;
  // The chart's view as it shows (grabbed as it would show when hidden).
  const QImage image = chart->scene()->views().front()->grab().toImage();
  // A null image from the grab is skipped without a log line.
  if (image.isNull()) return;
  const QString png = base + QStringLiteral(".png");
  if (image.save(png, "PNG")) {
    LogLine(QStringLiteral("Chart saved: ") + png);
  } else {
    LogLine(QStringLiteral("Chart not saved: ") + png);
  }
}

}  // namespace

void Timer1Timer(QTimer& timer1) {
  // Off first: a field that does not convert must not fail every 500 ms.
  timer1.stop();
  // Value-initialized, so each window starts out zeroed before its fields are read.
  std::array<FieldWindow, kEchoCurveCount> windows{};
  try {
    for (int c = 0; c < kEchoCurveCount; ++c) windows[c] = EchoWindowFields(c);
  } catch (const EConvertError& error) {
    // A field that fails to convert leaves nothing exported; the buttons are restored and the
    // timer stays stopped.
    RestoreButtons();
    ShowMessage(error.what());
    return;
  }
  OpenExportWorkbook(ExportKind::kEchoData);
  ReportsState& state = reportsState();
  // If the workbook did not open, no cells are written, but the save below is still attempted.
  if (state.echoExport.excel_open()) {
    try {
      WriteCurves(*state.echoExport.book, windows);
    } catch (const WorkbookError&) {
      // A workbook write failure only shows a message; the save and the files beside it still go
      // ahead.
      ShowMessage("Data寫入錯誤");
    }
  }
  const QString saved = SaveExportWorkbook(kEchoDataPrefix);
  // An empty path means the workbook was not saved, so no CSV or PNG is written next to it.
  if (!saved.isEmpty()) WriteBeside(saved, windows);
  RestoreButtons();
}

}  // namespace tavro
