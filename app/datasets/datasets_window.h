#pragma once
// The datasets window (Ctrl+Shift+D), a window of its own beside the main
// window: save the transmitter's parameters to a file, compare the device
// with a file or two files (the parameters that differ, both values side by
// side), restore a file to the device (the differences first, then "Write
// to device"), and the line's recipes from the folder beside the settings
// ("Apply recipe" fills the Chart page's fields; the one-button run then
// writes the recipe's parameters first). The device operations use the
// strip's Modbus link, or the HART modem while "Hart" is connected, with
// the live monitor stopped. A restore writes the
// unit's own calibration and product texts only with its box checked.
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

#include "datasets/model/dataset.h"
#include "datasets/model/dataset_diff.h"

QT_BEGIN_NAMESPACE
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
QT_END_NAMESPACE

namespace tavro {

class DatasetsWindow : public QWidget {
 public:
  explicit DatasetsWindow(QString recipeFolder);
  ~DatasetsWindow() override;

  // Each says what happened in the status line (and a refusal in a message);
  // false when it did not do it.
  bool SaveFromDevice(const QString& path);
  bool CompareDeviceWith(const QString& path);
  bool CompareFiles(const QString& left, const QString& right);
  // Shows what a restore of `path` would change and arms "Write to device".
  bool PrepareRestore(const QString& path);
  // Writes the prepared file; the table then shows what still differs.
  bool WritePending();

  void RefreshRecipes();
  bool ApplyRecipe(const QString& file);
  // The Chart page's settings and the transmitter's parameters as a recipe
  // of `model`, saved to `path`.
  bool SaveRecipe(const QString& path, const QString& model);

  const std::vector<DatasetDifference>& Differences() const { return differences_; }
  QString Status() const;
  QTableWidget* differenceTable() const { return table_; }
  QComboBox* recipeBox() const { return recipes_; }
  QPushButton* writeButton() const { return write_; }
  // Off at start: a restore leaves the unit's own calibration and product
  // texts as the transmitter holds them.
  QCheckBox* unitDataBox() const { return unitData_; }

 private:
  void ShowDifferences(std::vector<DatasetDifference> differences, const QString& left, const QString& right);
  // The differences, or the side that failed refused by its title.
  bool ShowComparison(DatasetComparison comparison, const QString& left, const QString& right);
  bool Refuse(const QString& message);
  void SetStatus(const QString& text);
  void AskAndSave();
  void AskAndCompareDevice();
  void AskAndCompareFiles();
  void AskAndRestore();
  void AskAndSaveRecipe();
  // Marks the differences a restore leaves out; how many it writes.
  size_t MarkLeftOut();
  // The same for the prepared restore, and "Write to device" with it.
  void MarkPending();

  QString recipeFolder_;
  std::vector<DatasetDifference> differences_;
  std::optional<Dataset> pending_;
  QString pendingFile_;
  QTableWidget* table_;
  QComboBox* recipes_;
  QPushButton* write_;
  QCheckBox* unitData_;
  QLabel* status_;
};

}  // namespace tavro
