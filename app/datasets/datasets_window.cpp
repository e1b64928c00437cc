/*
 * Runs the datasets window's actions. Each button handler is wrapped in RunGuarded, asks for a
 * file through a dialog and calls a public method that reports in the status line; a refusal is
 * also shown as a message. Device reads, writes and recipe saves first ask operationGate() to
 * admit kDatasetsControl, then hold a Scope while they run, so they are refused while another
 * operation holds the line. A restore takes two steps: PrepareRestore compares the device with the
 * file and keeps the file's dataset in pending_, then WritePending writes it and compares again.
 */
#include "app/datasets/datasets_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/dispatch/operation_gate.h"
#include "app/shell/error_guard.h"
#include "datasets/device/recipe_state.h"
#include "datasets/device/window_dataset.h"
#include "datasets/model/dataset_file.h"
#include "datasets/model/dataset_parameters.h"
#include "datasets/model/restore_plan.h"
#include "datasets/model/recipe.h"
#include "link/message_box.h"
#include "widgets/main_window_handles.h"
#include "widgets/window_controls.h"

namespace tavro {
namespace {

// The window choice whose text SaveRecipe stores as the recipe's output.
constexpr int kOutputSelectChoice = 17;
// One filter serves the dataset and the recipe dialogs alike, so both offer the same file type.
const QString kFilter = QStringLiteral("Datasets (*.json)");

}  // namespace

DatasetsWindow::DatasetsWindow(QString recipeFolder) : recipeFolder_(std::move(recipeFolder)) {
  setWindowTitle(QStringLiteral("Datasets and recipes"));
  resize(760, 520);
  auto* layout = new QVBoxLayout(this);

  auto* device = new QHBoxLayout;
  // Adds a button to the device row whose click runs the given member through RunGuarded, so the
  // four device buttons share one wiring.
  const auto button = [this, device](const QString& text, void (DatasetsWindow::*handler)()) {
    auto* b = new QPushButton(text, this);
    connect(b, &QPushButton::clicked, this, [this, handler] { RunGuarded([this, handler] { (this->*handler)(); }); });
    device->addWidget(b);
    return b;
  };
  button(QStringLiteral("Save from device..."), &DatasetsWindow::AskAndSave);
  button(QStringLiteral("Compare with device..."), &DatasetsWindow::AskAndCompareDevice);
  button(QStringLiteral("Compare two files..."), &DatasetsWindow::AskAndCompareFiles);
  button(QStringLiteral("Restore to device..."), &DatasetsWindow::AskAndRestore);
  // Not made by the helper above because its state is managed: only MarkPending enables it, and
  // only while a prepared restore has something to write.
  write_ = new QPushButton(QStringLiteral("Write to device"), this);
  write_->setEnabled(false);
  connect(write_, &QPushButton::clicked, this, [this] { RunGuarded([this] { WritePending(); }); });
  device->addWidget(write_);
  layout->addLayout(device);
  unitData_ = new QCheckBox(QStringLiteral("Also write the unit's calibration and product texts"), this);
  // The box changes which differences a restore leaves out, so the notes and the write count are
  // recomputed; with nothing prepared, MarkPending returns at once.
  connect(unitData_, &QCheckBox::toggled, this, [this] { MarkPending(); });
  layout->addWidget(unitData_);

  auto* recipeRow = new QHBoxLayout;
  recipeRow->addWidget(new QLabel(QStringLiteral("Recipe"), this));
  recipes_ = new QComboBox(this);
  recipes_->setMinimumWidth(260);
  recipeRow->addWidget(recipes_, 1);
  auto* apply = new QPushButton(QStringLiteral("Apply recipe"), this);
  connect(apply, &QPushButton::clicked, this, [this] {
    // The item data is the recipe's file path, not its shown name; an empty combo gives an empty
    // path, which ApplyRecipe refuses.
    RunGuarded([this] { ApplyRecipe(recipes_->currentData().toString()); });
  });
  recipeRow->addWidget(apply);
  auto* saveRecipe = new QPushButton(QStringLiteral("Save recipe..."), this);
  connect(saveRecipe, &QPushButton::clicked, this, [this] { RunGuarded([this] { AskAndSaveRecipe(); }); });
  recipeRow->addWidget(saveRecipe);
  layout->addLayout(recipeRow);

  // Five columns: register, name, left value, right value and note; the two value headers stay
  // blank until ShowDifferences names the sides.
  table_ = new QTableWidget(0, 5, this);
  table_->setHorizontalHeaderLabels(
      {QStringLiteral("Register"), QStringLiteral("Parameter"), QString(), QString(), QStringLiteral("Note")});
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->verticalHeader()->hide();
  layout->addWidget(table_, 1);
  status_ = new QLabel(this);
  status_->setWordWrap(true);
  layout->addWidget(status_);
  RefreshRecipes();
}

DatasetsWindow::~DatasetsWindow() = default;

QString DatasetsWindow::Status() const { return status_->text(); }

void DatasetsWindow::SetStatus(const QString& text) { status_->setText(text); }

// Returns false so that callers can end with `return Refuse(...)` as their failure result.
bool DatasetsWindow::Refuse(const QString& message) {
  SetStatus(message);
  ShowMessage(message.toStdString());
  return false;
}

// Replaces the stored differences and rebuilds every row, so an empty vector clears the table.
void DatasetsWindow::ShowDifferences(std::vector<DatasetDifference> differences, const QString& left,
                                     const QString& right) {
  differences_ = std::move(differences);
  table_->setHorizontalHeaderLabels(
      {QStringLiteral("Register"), QStringLiteral("Parameter"), left, right, QStringLiteral("Note")});
  table_->setRowCount(static_cast<int>(differences_.size()));
  for (int row = 0; row < static_cast<int>(differences_.size()); ++row) {
    const DatasetDifference& d = differences_[static_cast<size_t>(row)];
    const QString cells[] = {QString::number(d.reg), d.name, d.left, d.right, d.note};
    for (int column = 0; column < 5; ++column) table_->setItem(row, column, new QTableWidgetItem(cells[column]));
  }
  table_->resizeColumnsToContents();
}

bool DatasetsWindow::ShowComparison(DatasetComparison comparison, const QString& left, const QString& right) {
  // failedSide is 0 for the left input and otherwise the right. The table is emptied so no old
  // rows stay beside the error, and the error is prefixed with that side's title.
  if (comparison.failedSide) {
    ShowDifferences({}, left, right);
    return Refuse((*comparison.failedSide == 0 ? left : right) + QStringLiteral(": ") + comparison.error);
  }
  ShowDifferences(std::move(comparison.differences), left, right);
  return true;
}

bool DatasetsWindow::SaveFromDevice(const QString& path) {
  // While another operation holds the line, this returns false with the status unchanged; the gate
  // writes the log line.
  if (!operationGate().Admits(kDatasetsControl)) return false;
  const OperationGate::Scope running(operationGate(), kDatasetsControl);
  const DatasetLoad load = ReadWindowDataset();
  if (!load.dataset) return Refuse(load.error);
  if (const std::optional<QString> problem = SaveDatasetFile(path, *load.dataset)) return Refuse(*problem);
  SetStatus(QStringLiteral("Saved %1 parameters to %2").arg(load.dataset->entries.size()).arg(path));
  return true;
}

bool DatasetsWindow::CompareDeviceWith(const QString& path) {
  // The file is loaded before the gate is asked, so a bad file is refused without touching the
  // device.
  const DatasetLoad file = LoadDatasetFile(path);
  if (!file.dataset) return Refuse(file.error);
  if (!operationGate().Admits(kDatasetsControl)) return false;
  const OperationGate::Scope running(operationGate(), kDatasetsControl);
  const DatasetLoad device = ReadWindowDataset();
  if (!device.dataset) return Refuse(device.error);
  // The device is the left side and the file the right, so the left value column shows what the
  // transmitter holds.
  if (!ShowComparison(CompareDatasets(*device.dataset, *file.dataset), QStringLiteral("Device"),
                      QFileInfo(path).fileName())) {
    return false;
  }
  SetStatus(QStringLiteral("%1 parameters differ").arg(differences_.size()));
  return true;
}

bool DatasetsWindow::CompareFiles(const QString& left, const QString& right) {
  const DatasetLoad a = LoadDatasetFile(left);
  if (!a.dataset) return Refuse(a.error);
  const DatasetLoad b = LoadDatasetFile(right);
  if (!b.dataset) return Refuse(b.error);
  if (!ShowComparison(CompareDatasets(*a.dataset, *b.dataset), QFileInfo(left).fileName(),
                      QFileInfo(right).fileName())) {
    return false;
  }
  SetStatus(QStringLiteral("%1 parameters differ").arg(differences_.size()));
  return true;
}

bool DatasetsWindow::PrepareRestore(const QString& path) {
  // The previous preparation is dropped first, so a failed comparison leaves nothing armed for
  // "Write to device".
  pending_.reset();
  write_->setEnabled(false);
  if (!CompareDeviceWith(path)) return false;
  // CompareDeviceWith keeps no dataset, so the file is loaded again here to hold what will be
  // written.
  pending_ = LoadDatasetFile(path).dataset;
  pendingFile_ = path;
  MarkPending();
  return true;
}

size_t DatasetsWindow::MarkLeftOut() {
  // Each note is recomputed from the restore options for the box's current state, so toggling the
  // box relabels the same differences.
  const RestoreOptions options = WindowRestoreOptions(unitData_->isChecked());
  size_t written = 0;
  for (DatasetDifference& d : differences_) {
    // A parameter the file does not hold is not written either.
    if (d.note != QLatin1String(kMissingNote)) d.note = LeftOutNote(*DatasetParameterAt(d.reg), options);
    // An empty note means the parameter will be written; `written` counts these. For example, if
    // four parameters differ and one is missing from the file and one gets a left-out note,
    // written is 2.
    if (d.note.isEmpty()) ++written;
  }
  // Only the Note column is rewritten. The bound stops at whichever is shorter, the table or the
  // differences.
  for (int row = 0; row < table_->rowCount() && row < static_cast<int>(differences_.size()); ++row) {
    table_->setItem(row, 4, new QTableWidgetItem(differences_[static_cast<size_t>(row)].note));
  }
  return written;
}

void DatasetsWindow::MarkPending() {
  if (!pending_) return;
  const size_t written = MarkLeftOut();
  // Armed only when at least one difference would be written.
  write_->setEnabled(written > 0);
  const QString file = QFileInfo(pendingFile_).fileName();
  // Three outcomes: nothing differs, everything that differs is left out, or a count of what is
  // written. For example, 5 differences with 2 left out read "5 parameters differ: "Write to
  // device" writes 3 of them".
  if (differences_.empty()) {
    SetStatus(QStringLiteral("The transmitter already holds %1").arg(file));
  } else if (written == 0) {
    SetStatus(QStringLiteral("%1 parameters differ, all of them the unit's own: nothing to write").arg(differences_.size()));
  } else {
    SetStatus(QStringLiteral("%1 parameters differ: \"Write to device\" writes %2 of them").arg(differences_.size()).arg(written));
  }
}

bool DatasetsWindow::WritePending() {
  if (!pending_) return false;
  if (!operationGate().Admits(kDatasetsControl)) return false;
  // A copy taken before pending_ is reset below, so the write does not read from the optional.
  const Dataset dataset = *pending_;
  bool ok = false;
  {
    // The Scope lives in its own block, so it ends before the comparison below takes its own.
    const OperationGate::Scope running(operationGate(), kDatasetsControl);
    const RestoreOutcome outcome = RestoreOnWindowLine(dataset, pendingFile_, {}, {}, unitData_->isChecked());
    // Disarmed whether or not the write succeeds, so after a failed write the file must be
    // prepared again.
    pending_.reset();
    write_->setEnabled(false);
    if (!outcome.ok) return Refuse(outcome.message);
    ok = true;
    SetStatus(outcome.message);
  }
  // What the transmitter holds now against the file.
  const QString message = Status();
  if (CompareDeviceWith(pendingFile_)) {
    // pending_ is already empty, so MarkPending would return at once; MarkLeftOut is called
    // directly to note the remaining differences.
    MarkLeftOut();
    SetStatus(message + QStringLiteral("; %1 parameters differ now").arg(differences_.size()));
  }
  return ok;
}

void DatasetsWindow::RefreshRecipes() {
  // The selection is remembered by file path and restored after the refill if that file is still
  // listed.
  const QString current = recipes_->currentData().toString();
  recipes_->clear();
  for (const QString& file : RecipeFiles(recipeFolder_)) {
    const RecipeLoad load = LoadRecipeFile(file);
    // An unreadable recipe stays listed under its file name, so choosing it reaches
    // LoadRecipeFile's error through ApplyRecipe.
    const QString name = load.recipe ? load.recipe->model : QFileInfo(file).fileName() + QStringLiteral(" (unreadable)");
    recipes_->addItem(name, file);
  }
  const int index = recipes_->findData(current);
  if (index >= 0) recipes_->setCurrentIndex(index);
}

bool DatasetsWindow::ApplyRecipe(const QString& file) {
  if (file.isEmpty()) return Refuse(QStringLiteral("No recipe in %1").arg(recipeFolder_));
  const RecipeLoad load = LoadRecipeFile(file);
  if (!load.recipe) return Refuse(load.error);
  ApplyRecipeToPage(*load.recipe, file);
  QString status = QStringLiteral("Recipe %1: the Chart page is set; the one-button run writes its parameters first")
                       .arg(load.recipe->model);
  // Entries the loader set aside in `ignored` are logged and also appended to the status.
  if (!load.recipe->ignored.isEmpty()) {
    const QString note = QStringLiteral("a recipe carries no unit's own data; ignored: ") + load.recipe->ignored.join(", ");
    LogLine(note);
    status += QStringLiteral(" (") + note + QStringLiteral(")");
  }
  SetStatus(status);
  return true;
}

bool DatasetsWindow::SaveRecipe(const QString& path, const QString& model) {
  // The name is trimmed both here and when stored, so a name of blanks is refused.
  if (model.trimmed().isEmpty()) return Refuse(QStringLiteral("A recipe needs the model's name"));
  if (!operationGate().Admits(kDatasetsControl)) return false;
  const OperationGate::Scope running(operationGate(), kDatasetsControl);
  const DatasetLoad device = ReadWindowDataset();
  if (!device.dataset) return Refuse(device.error);
  Recipe recipe;
  recipe.model = model.trimmed();
  recipe.dataset = *device.dataset;
  // The configuration of the model, not this unit's calibration.
  RemoveUnitData(recipe.dataset);
  // Only fields with non-blank text are kept, each with its field number, its name and its trimmed
  // value.
  for (const RecipeField& field : kRecipeFields) {
    const QString value = FieldText(field.field).trimmed();
    if (!value.isEmpty()) recipe.settings.push_back({field.field, QString::fromUtf8(field.name), value});
  }
  recipe.output = ChoiceText(kOutputSelectChoice);
  // The file must load again as it is written.
  const RecipeLoad check = RecipeFromJson(RecipeToJson(recipe));
  // A recipe that would not load back is refused before anything is written to disk.
  if (!check.recipe) return Refuse(check.error);
  if (const std::optional<QString> problem = SaveRecipeFile(path, recipe)) return Refuse(*problem);
  // Refilled so that the new file appears in the combo.
  RefreshRecipes();
  SetStatus(QStringLiteral("Recipe %1 saved to %2").arg(recipe.model, path));
  return true;
}

void DatasetsWindow::AskAndSave() {
  const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save dataset"), QString(), kFilter);
  if (!path.isEmpty()) SaveFromDevice(path);
}

void DatasetsWindow::AskAndCompareDevice() {
  const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Compare with device"), QString(), kFilter);
  if (!path.isEmpty()) CompareDeviceWith(path);
}

void DatasetsWindow::AskAndCompareFiles() {
  const QStringList paths = QFileDialog::getOpenFileNames(this, QStringLiteral("Two datasets"), QString(), kFilter);
  // Exactly two files are compared. A cancelled dialog gives an empty list and says nothing; any
  // other count is refused.
  if (paths.size() == 2) {
    CompareFiles(paths[0], paths[1]);
  } else if (!paths.isEmpty()) {
    Refuse(QStringLiteral("Choose two files"));
  }
}

void DatasetsWindow::AskAndRestore() {
  const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Restore to device"), QString(), kFilter);
  if (!path.isEmpty()) PrepareRestore(path);
}

void DatasetsWindow::AskAndSaveRecipe() {
  bool ok = false;
  const QString model = QInputDialog::getText(this, QStringLiteral("Save recipe"), QStringLiteral("Model"),
                                              QLineEdit::Normal, QString(), &ok);
  if (!ok) return;
  // The folder is created so the dialog can open at "<model>.json" inside it. A blank model still
  // reaches SaveRecipe, which refuses it.
  QDir().mkpath(recipeFolder_);
  const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save recipe"),
                                                    QDir(recipeFolder_).filePath(model.trimmed() + ".json"), kFilter);
  if (!path.isEmpty()) SaveRecipe(path, model);
}

}  // namespace tavro
