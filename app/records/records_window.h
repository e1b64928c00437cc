#pragma once
// The records window: a top-level window of its own beside the main window
// (Ctrl+Shift+R), reading the bench's database. Runs newest first under the
// filters (serial, work order, kind, outcome, days), a page at a time; the
// selected run's measurements; the QC error against the target position
// and the yield per day of the filtered runs; the selection exported as
// CSV; a QC test's report written again from its record; and how many runs
// wait for the line's server.
#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

#include "analysis/model/echo_check.h"
#include "records/queries/run_filter.h"
#include "records/queries/run_queries.h"

QT_BEGIN_NAMESPACE
class QChart;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;
class QTimer;
QT_END_NAMESPACE

namespace tavro {

class RecordsWindow : public QWidget {
 public:
  explicit RecordsWindow(QString databasePath);
  ~RecordsWindow() override;

  // The filters as the window holds them; Find() lists their first page.
  RunFilter Filter() const;
  void SetFilter(const RunFilter& filter);
  void Find();
  void More();  // the next page below
  // The runs listed, newest first.
  const std::vector<RunSummary>& Runs() const { return runs_; }
  // The selected rows' runs; empty when none is selected.
  std::vector<QString> SelectedRuns() const;
  void SelectRun(int row);
  // Writes the selection's runs as CSV, or with none selected every run
  // the filter selects; false (with the reason in the status line) when the
  // file cannot be written.
  bool ExportCsv(const QString& path);
  QString Status() const;
  // The echo curves as last fetched ("Get ADC"), each curve's window of
  // "(n)Start Addr" and "Data Length", attached to the current run. How
  // many curves were attached.
  int AttachEchoCurves();
  // Curve 0 as last fetched ("Get ADC", its row's window) against the echo
  // reference the selected run keeps: the echo check with the reference as
  // the band's centre, the reference and the band drawn over curve 0. The
  // check (its error says why when it could not be made).
  EchoCheck CompareEchoCurve();

  // The lower half's page: 0 measurements, 1 QC error, 2 yield per day.
  void ShowPage(int page);

  QTableWidget* runTable() const { return runTable_; }
  QTableWidget* measurementTable() const { return measurementTable_; }
  QChart* errorChart() const { return errorChart_; }
  QChart* yieldChart() const { return yieldChart_; }

 private:
  void ShowRuns(bool append);
  void ShowRun(const QString& id);
  void ShowCharts();
  void RefreshStatus();
  void AskAndExport();
  void RewriteReport();

  QString databasePath_;
  std::vector<RunSummary> runs_;
  QString message_;
  QLineEdit* serial_;
  QLineEdit* workOrder_;
  QComboBox* kind_;
  QComboBox* outcome_;
  QCheckBox* fromOn_;
  QDateEdit* from_;
  QCheckBox* toOn_;
  QDateEdit* to_;
  QTableWidget* runTable_;
  QTableWidget* measurementTable_;
  QTabWidget* pages_;
  QChart* errorChart_;
  QChart* yieldChart_;
  QLabel* status_;
  QTimer* statusTimer_;
};

}  // namespace tavro
