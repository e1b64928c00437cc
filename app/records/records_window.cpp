/*
 * Implements the records browser. The filter row drives Find and More, which page runs from the
 * local database into the run table. Selecting a row loads that run's measurements, and each page
 * refresh redraws the QC error and yield charts. Every question opens its own read connection
 * through Reader, so a missing or unreadable database yields a message rather than an exception.
 * runs_ mirrors the run table row for row and is how each action maps the current row to a run id.
 * message_ holds the last action's outcome, and RefreshStatus, also run each second, joins it with
 * the server queue counts into the status line.
 */
#include "app/records/records_window.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

#include "analysis/model/curve_blob.h"
#include "analysis/view/echo_overlay.h"
#include "app/records/records_charts.h"
#include "app/shell/error_guard.h"
#include "echo/echo_state.h"
#include "widgets/main_window_handles.h"
#include "records/recorder/recorder.h"
#include "widgets/window_controls.h"
#include "records/model/csv.h"
#include "records/store/run_export.h"
#include "records/recorder/records_state.h"
#include "records/store/local_store.h"
#include "reports/qc_report.h"

namespace tavro {
namespace {

// The number of runs per page in the run table, also used as the limit for the chart queries.
constexpr int kPage = 200;

// Table cells show 10 significant digits; an absent value gives an empty cell.
QString Number(std::optional<double> value) { return value ? QString::number(*value, 'g', 10) : QString(); }

// Stored times are shown in local time; an invalid time gives an empty cell.
QString LocalTime(const QDateTime& time) {
  return time.isValid() ? time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

// Clearing the editable flag makes every cell read-only. setItem gives the table ownership of each
// item.
void SetRow(QTableWidget& table, int row, const QStringList& texts) {
  for (int column = 0; column < texts.size(); ++column) {
    auto* item = new QTableWidgetItem(texts[column]);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    table.setItem(row, column, item);
  }
}

QTableWidget* MakeTable(const QStringList& headings, QWidget* parent) {
  auto* table = new QTableWidget(0, static_cast<int>(headings.size()), parent);
  table->setHorizontalHeaderLabels(headings);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->verticalHeader()->setVisible(false);
  table->horizontalHeader()->setStretchLastSection(true);
  return table;
}

// A read connection for one question; none when the database is not there
// (yet) or cannot be read, with the reason.
std::unique_ptr<LocalStore> Reader(const QString& path, QString* why) {
  if (!QFileInfo::exists(path)) {
    *why = QStringLiteral("No runs recorded yet (%1)").arg(path);
    return nullptr;
  }
  // An open that throws RecordsError becomes the reason for the caller instead of propagating.
  try {
    return std::make_unique<LocalStore>(path, LocalStore::Access::kRead);
  } catch (const RecordsError& error) {
    *why = QString::fromStdString(error.what());
    return nullptr;
  }
}

}  // namespace

RecordsWindow::RecordsWindow(QString databasePath) : databasePath_(std::move(databasePath)) {
  setWindowTitle(QStringLiteral("TAVRO records"));
  resize(1100, 760);
  auto* layout = new QVBoxLayout(this);

  auto* filters = new QHBoxLayout;
  serial_ = new QLineEdit(this);
  serial_->setPlaceholderText(QStringLiteral("serial"));
  workOrder_ = new QLineEdit(this);
  workOrder_->setPlaceholderText(QStringLiteral("work order"));
  kind_ = new QComboBox(this);
  kind_->addItem(QStringLiteral("any kind"));
  // Index 0 is "any kind", so entry i + 1 is kAllRunKinds[i]. Filter and SetFilter rely on this
  // offset, and the outcome combo follows the same rule.
  for (RunKind kind : kAllRunKinds) kind_->addItem(KindText(kind));
  outcome_ = new QComboBox(this);
  outcome_->addItem(QStringLiteral("any outcome"));
  for (Outcome outcome : kAllOutcomes) outcome_->addItem(OutcomeText(outcome));
  fromOn_ = new QCheckBox(QStringLiteral("from"), this);
  // Both date bounds start at today but are ignored until their checkboxes are ticked.
  from_ = new QDateEdit(QDate::currentDate(), this);
  from_->setCalendarPopup(true);
  toOn_ = new QCheckBox(QStringLiteral("to"), this);
  to_ = new QDateEdit(QDate::currentDate(), this);
  to_->setCalendarPopup(true);
  auto* find = new QPushButton(QStringLiteral("Find"), this);
  for (QWidget* w : std::initializer_list<QWidget*>{serial_, workOrder_, kind_, outcome_, fromOn_, from_, toOn_, to_, find}) {
    filters->addWidget(w);
  }
  layout->addLayout(filters);

  auto* splitter = new QSplitter(Qt::Vertical, this);
  runTable_ = MakeTable({"Started", "Kind", "Outcome", "Serial", "Work order", "Unit", "Station", "Operator",
                         "Measurements", "Message"},
                        splitter);
  splitter->addWidget(runTable_);
  auto* lower = new QTabWidget(splitter);
  pages_ = lower;
  measurementTable_ = MakeTable({"#", "Step", "Name", "Value", "Before", "Unit", "Low", "High", "Position",
                                 "Verdict", "Text", "Taken"},
                                lower);
  lower->addTab(measurementTable_, QStringLiteral("Measurements"));
  errorChart_ = new QChart;
  yieldChart_ = new QChart;
  auto* errorView = new QChartView(errorChart_, lower);
  auto* yieldView = new QChartView(yieldChart_, lower);
  errorView->setRenderHint(QPainter::Antialiasing);
  lower->addTab(errorView, QStringLiteral("QC error"));
  lower->addTab(yieldView, QStringLiteral("Yield per day"));
  splitter->addWidget(lower);
  layout->addWidget(splitter, 1);

  auto* actions = new QHBoxLayout;
  auto* more = new QPushButton(QStringLiteral("More"), this);
  auto* exportCsv = new QPushButton(QStringLiteral("Export CSV..."), this);
  auto* rewrite = new QPushButton(QStringLiteral("Write report again"), this);
  auto* attach = new QPushButton(QStringLiteral("Attach echo curve"), this);
  auto* compare = new QPushButton(QStringLiteral("Compare echo curve"), this);
  status_ = new QLabel(this);
  actions->addWidget(more);
  actions->addWidget(exportCsv);
  actions->addWidget(rewrite);
  actions->addWidget(attach);
  actions->addWidget(compare);
  actions->addWidget(status_, 1);
  layout->addLayout(actions);

  // Every action runs inside RunGuarded. Pressing Enter in either text field runs Find as well.
  connect(find, &QPushButton::clicked, this, [this] { RunGuarded([this] { Find(); }); });
  for (QLineEdit* edit : {serial_, workOrder_}) {
    connect(edit, &QLineEdit::returnPressed, this, [this] { RunGuarded([this] { Find(); }); });
  }
  connect(more, &QPushButton::clicked, this, [this] { RunGuarded([this] { More(); }); });
  connect(exportCsv, &QPushButton::clicked, this, [this] { RunGuarded([this] { AskAndExport(); }); });
  connect(rewrite, &QPushButton::clicked, this, [this] { RunGuarded([this] { RewriteReport(); }); });
  connect(attach, &QPushButton::clicked, this, [this] { RunGuarded([this] { AttachEchoCurves(); }); });
  connect(compare, &QPushButton::clicked, this, [this] { RunGuarded([this] { CompareEchoCurve(); }); });
  // Selecting a row loads its measurements. The bounds check skips rows that runs_ does not hold
  // yet, as while ShowRuns grows the table before appending to runs_.
  connect(runTable_, &QTableWidget::itemSelectionChanged, this, [this] {
    RunGuarded([this] {
      const int row = runTable_->currentRow();
      if (row >= 0 && row < static_cast<int>(runs_.size())) ShowRun(runs_[static_cast<size_t>(row)].id);
    });
  });
  // The status is refreshed once a second, so the queue counts stay current without any action.
  statusTimer_ = new QTimer(this);
  connect(statusTimer_, &QTimer::timeout, this, [this] { RefreshStatus(); });
  statusTimer_->start(1000);
  // The window opens with the first page of all runs already listed.
  Find();
}

RecordsWindow::~RecordsWindow() = default;

RunFilter RecordsWindow::Filter() const {
  RunFilter filter;
  filter.serial = serial_->text().trimmed();
  filter.workOrder = workOrder_->text().trimmed();
  // Subtracting one steps back past the "any" entry to the matching kind.
  if (kind_->currentIndex() > 0) filter.kind = kAllRunKinds[kind_->currentIndex() - 1];
  if (outcome_->currentIndex() > 0) filter.outcome = kAllOutcomes[outcome_->currentIndex() - 1];
  if (fromOn_->isChecked()) filter.from = from_->date();
  if (toOn_->isChecked()) filter.to = to_->date();
  // Every query made through this filter asks for one page at most.
  filter.limit = kPage;
  return filter;
}

void RecordsWindow::SetFilter(const RunFilter& filter) {
  serial_->setText(filter.serial);
  workOrder_->setText(filter.workOrder);
  // The enum's integer value plus one is taken as the combo index, which holds while the enum
  // values follow the order of kAllRunKinds.
  kind_->setCurrentIndex(filter.kind ? static_cast<int>(*filter.kind) + 1 : 0);
  outcome_->setCurrentIndex(filter.outcome ? static_cast<int>(*filter.outcome) + 1 : 0);
  // An invalid date unticks its bound and leaves the date edit as it was.
  fromOn_->setChecked(filter.from.isValid());
  if (filter.from.isValid()) from_->setDate(filter.from);
  toOn_->setChecked(filter.to.isValid());
  if (filter.to.isValid()) to_->setDate(filter.to);
}

// Tab 0 is the measurements table, 1 the QC error chart and 2 the yield chart, in the order the
// constructor adds them.
void RecordsWindow::ShowPage(int page) { pages_->setCurrentIndex(page); }

void RecordsWindow::Find() { ShowRuns(false); }
void RecordsWindow::More() { ShowRuns(true); }

void RecordsWindow::ShowRuns(bool append) {
  RunFilter filter = Filter();
  // The page after the last run shown, not after as many runs: runs
  // recorded meanwhile would shift an offset and show a run twice.
  if (append && !runs_.empty()) filter.after = RunFilter::Key{runs_.back().startedAt, runs_.back().id};
  std::vector<RunSummary> page;
  // message_ is cleared first so that Reader or a failed query can set it afresh. A failure leaves
  // page empty, so Find then shows an empty table.
  message_.clear();
  if (std::unique_ptr<LocalStore> store = Reader(databasePath_, &message_)) {
    try {
      page = ListRuns(store->db(), filter);
    } catch (const RecordsError& error) {
      message_ = QString::fromStdString(error.what());
    }
  }
  // Find discards the earlier rows and the old selection's measurements; More keeps both.
  if (!append) {
    runs_.clear();
    runTable_->setRowCount(0);
    measurementTable_->setRowCount(0);
  }
  // New rows follow the existing ones. For example, 200 rows shown plus a page of 150 fills rows
  // 200 to 349.
  const int first = static_cast<int>(runs_.size());
  runTable_->setRowCount(first + static_cast<int>(page.size()));
  for (size_t i = 0; i < page.size(); ++i) {
    const RunSummary& run = page[i];
    SetRow(*runTable_, first + static_cast<int>(i),
           {LocalTime(run.startedAt), KindText(run.kind), OutcomeText(run.outcome), run.serial, run.workOrder,
            run.unitName, run.host, run.operatorName, QString::number(run.measurements), run.message});
  }
  // runs_ grows only after the rows are filled, which keeps it matching the table.
  runs_.insert(runs_.end(), page.begin(), page.end());
  // The charts are redrawn on each Find and More, but they query by the filter rather than from
  // the rows shown.
  ShowCharts();
  RefreshStatus();
}

void RecordsWindow::ShowRun(const QString& id) {
  QString why;
  // The table is cleared first, so a missing database or run leaves it empty. The reason is
  // dropped here.
  measurementTable_->setRowCount(0);
  std::unique_ptr<LocalStore> store = Reader(databasePath_, &why);
  if (!store) return;
  const std::optional<RunRecord> run = store->LoadRun(id);
  if (!run) return;
  measurementTable_->setRowCount(static_cast<int>(run->measurements.size()));
  for (size_t i = 0; i < run->measurements.size(); ++i) {
    const Measurement& m = run->measurements[i];
    SetRow(*measurementTable_, static_cast<int>(i),
           {QString::number(m.seq), m.step, m.name, Number(m.value), Number(m.previous), m.unit, Number(m.low),
            Number(m.high), Number(m.position), VerdictText(m.verdict), m.text, LocalTime(m.takenAt)});
  }
}

void RecordsWindow::ShowCharts() {
  QString why;
  std::unique_ptr<LocalStore> store = Reader(databasePath_, &why);
  std::vector<QcErrorPoint> points;
  std::vector<DayYield> days;
  // When Reader fails, its reason stays local and both charts are drawn empty. Only a query error
  // reaches message_.
  if (store) {
    try {
      RunFilter filter = Filter();
      // The charts cover one page of the filter with no after key, however many pages More has
      // added.
      filter.limit = kPage;
      points = QcErrors(store->db(), filter);
      days = YieldPerDay(store->db(), filter);
    } catch (const RecordsError& error) {
      message_ = QString::fromStdString(error.what());
    }
  }
  ShowQcErrors(*errorChart_, points);
  ShowYield(*yieldChart_, days);
}

// Walks runs_ rather than the selected items, which yields ids in table order and each row once.
// Column 0's item serves as the row's selection marker.
std::vector<QString> RecordsWindow::SelectedRuns() const {
  std::vector<QString> ids;
  for (int row = 0; row < static_cast<int>(runs_.size()); ++row) {
    const QTableWidgetItem* item = runTable_->item(row, 0);
    if (item != nullptr && item->isSelected()) ids.push_back(runs_[static_cast<size_t>(row)].id);
  }
  return ids;
}

void RecordsWindow::SelectRun(int row) { runTable_->setCurrentCell(row, 0); }

// Returns whether a file was written; either way, the outcome goes to the status line.
bool RecordsWindow::ExportCsv(const QString& path) {
  QString why;
  std::unique_ptr<LocalStore> store = Reader(databasePath_, &why);
  std::optional<int> written;
  if (store) {
    try {
      // Nothing selected: every run the filter selects, not only the pages
      // shown so far.
      std::vector<QString> ids = SelectedRuns();
      if (ids.empty()) {
        RunFilter all = Filter();
        // A limit of 0 asks ListRuns for every matching run.
        all.limit = 0;
        for (const RunSummary& run : ListRuns(store->db(), all)) ids.push_back(run.id);
      }
      written = ExportRunsCsv(*store, ids, path, &why);
    } catch (const RecordsError& error) {
      why = QString::fromStdString(error.what());
    }
  }
  // why holds the reason from Reader, ExportRunsCsv or the caught exception, whichever failed.
  message_ = written ? QStringLiteral("Exported %1 runs to %2").arg(*written).arg(path)
                     : QStringLiteral("Not exported to %1: %2").arg(path, why);
  RefreshStatus();
  return written.has_value();
}

void RecordsWindow::AskAndExport() {
  const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Export runs"), QStringLiteral("runs.csv"),
                                                    QStringLiteral("CSV (*.csv)"));
  // Cancelling the dialog gives an empty path, and nothing is exported.
  if (!path.isEmpty()) ExportCsv(path);
}

void RecordsWindow::RewriteReport() {
  const int row = runTable_->currentRow();
  // Nothing is rewritten without a current row.
  if (row < 0 || row >= static_cast<int>(runs_.size())) return;
  RewriteQcReport(runs_[static_cast<size_t>(row)].id);
}

QString RecordsWindow::Status() const { return status_->text(); }

int RecordsWindow::AttachEchoCurves() {
  const int row = runTable_->currentRow();
  if (row < 0 || row >= static_cast<int>(runs_.size())) return 0;
  const QString id = runs_[static_cast<size_t>(row)].id;
  const EchoState& echo = echoState();
  int attached = 0;
  for (int curve = 0; curve < kEchoCurveCount; ++curve) {
    // Parameter fields 76 + curve and 79 + curve give each curve's start and length. Both are
    // clamped so the window stays inside the curve: start 900 with length 500, on a curve of 1024
    // samples, becomes length 124.
    const int start = std::clamp(FieldText(76 + curve).toInt(), 0, kEchoCurveLength);
    const int length = std::clamp(FieldText(79 + curve).toInt(), 0, kEchoCurveLength - start);
    // An empty window attaches nothing for that curve and does not count.
    if (length == 0) continue;
    // Samples as little-endian 16-bit words, as the transmitter sends them.
    QByteArray data(reinterpret_cast<const char*>(echo.EchoSamples[static_cast<size_t>(curve)].data() + start),
                    length * static_cast<int>(sizeof(int16_t)));
    // The attachment's name carries the curve's number, counted from 1, and its start sample.
    AttachToRun(id, {QStringLiteral("echo curve %1 from %2").arg(curve + 1).arg(start),
                     QStringLiteral("application/x-int16le"), data});
    ++attached;
  }
  message_ = QStringLiteral("%1 echo curves attached").arg(attached);
  RefreshStatus();
  return attached;
}

EchoCheck RecordsWindow::CompareEchoCurve() {
  EchoCheck check;
  // refused writes the reason into check.error and the status line, and returns check as it
  // stands.
  const auto refused = [&](const QString& why) {
    check.error = why;
    message_ = QStringLiteral("No comparison: ") + why;
    RefreshStatus();
    return check;
  };
  const int row = runTable_->currentRow();
  if (row < 0 || row >= static_cast<int>(runs_.size())) return refused(QStringLiteral("no run selected"));
  const std::optional<RunRecord> run = LoadRun(runs_[static_cast<size_t>(row)].id);
  const Attachment* kept = nullptr;
  if (run) {
    for (const Attachment& a : run->attachments) {
      // If several attachments bear the reference name, the last one is used.
      if (a.name == QLatin1String(kReferenceCurveName)) kept = &a;
    }
  }
  if (kept == nullptr) return refused(QStringLiteral("the selected run keeps no echo reference"));
  const CurveFromBlobResult reference = CurveFromBlob(kept->data);
  if (!reference.curve) return refused(QStringLiteral("echo reference: ") + reference.error);
  // Curve 0 in its row's window, as "Attach echo curve" takes it.
  const EchoState& echo = echoState();
  const int start = std::clamp(FieldText(76).toInt(), 0, kEchoCurveLength);
  const int length = std::clamp(FieldText(79).toInt(), 0, kEchoCurveLength - start);
  EchoCurve fresh;
  fresh.firstIndex = start;
  // Samples are copied from the clamped window; all markers are copied whatever the window.
  fresh.samples.assign(echo.EchoSamples[0].begin() + start, echo.EchoSamples[0].begin() + start + length);
  for (size_t k = 0; k < fresh.markers.size(); ++k) fresh.markers[k] = echo.EchoMarkers[k];
  // The reference, widened by kReferenceMarginCounts, forms the band the fresh curve is checked
  // against.
  const GoldenCurve band = ReferenceBand(*reference.curve, kReferenceMarginCounts);
  check = CheckEcho(fresh.View(), band);
  // A check that reports an error is refused, and nothing is drawn.
  if (!check.error.isEmpty()) return refused(check.error);
  ShowEchoCheck(band, check, &*reference.curve);
  QStringList failed;
  for (const EchoCheckMeasurement& m : check.measurements) {
    // Each measurement is logged with its value to two decimals, or with its text when it has no
    // value.
    LogLine(QStringLiteral("Reference check: %1 %2 %3 (%4 to %5) %6")
                .arg(m.name, m.value ? QString::number(*m.value, 'f', 2) : m.text, m.unit)
                .arg(m.low)
                .arg(m.high)
                .arg(m.pass ? QStringLiteral("pass") : QStringLiteral("fail")));
    if (!m.pass) failed << m.name;
  }
  // run is present here, because kept was found among its attachments.
  const QString when = run->startedAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
  message_ = failed.isEmpty() ? QStringLiteral("Echo curve matches its reference of %1").arg(when)
                              : QStringLiteral("Echo curve differs from its reference of %1: %2")
                                    .arg(when, failed.join(QStringLiteral(", ")));
  RefreshStatus();
  return check;
}

void RecordsWindow::RefreshStatus() {
  QStringList parts;
  // The parts are joined with " | ", e.g. "12 runs listed | 3 waiting for the server".
  parts << QStringLiteral("%1 runs listed").arg(runs_.size());
  const int waiting = RunsWaiting();
  // A negative count from RunsWaiting leaves the waiting part out.
  if (waiting >= 0) parts << QStringLiteral("%1 waiting for the server").arg(waiting);
  if (RunsRefused() > 0) {
    // Named, so someone can mend what the server cannot take (the run goes
    // again once it changes).
    QString why;
    if (std::unique_ptr<LocalStore> store = Reader(databasePath_, &why)) {
      try {
        QStringList refused;
        // At most three refused runs are named, while the count shown is RefusedCount's total.
        for (const LocalStore::RefusedRun& run : store->RefusedRuns(3)) {
          refused << QStringLiteral("%1 (%2)").arg(run.id, run.why);
        }
        parts << QStringLiteral("%1 refused by the server: %2").arg(store->RefusedCount()).arg(refused.join(", "));
      } catch (const RecordsError&) {
      }
    }
  }
  if (!message_.isEmpty()) parts << message_;
  // Any problem reported by RecordsProblem comes last, after the action's message.
  if (const QString problem = RecordsProblem(); !problem.isEmpty()) parts << problem;
  status_->setText(parts.join(QStringLiteral(" | ")));
}

}  // namespace tavro
