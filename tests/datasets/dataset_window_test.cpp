// Datasets and recipes through the real window offscreen on the simulated
// bench: the datasets window's save, compare and restore on the strip's
// link, a recipe that fills the Chart page, and the one-button run that
// writes the recipe's parameters first and records them.
#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QFile>
#include <QTableWidget>
#include <cstring>

#include "app/datasets/datasets_window.h"
#include "app/settings/window_settings.h"
#include "connection/control/link_objects.h"
#include "connection/control/strip_buttons.h"
#include "hart/hart_state.h"
#include "tests/connection/window_fixture.h"
#include "datasets/device/recipe_state.h"
#include "datasets/model/dataset_file.h"
#include "datasets/model/dataset_parameters.h"
#include "datasets/model/recipe.h"
#include "link/live_readings.h"
#include "link/register_map.h"
#include "records/recorder/recorder.h"
#include "records/recorder/records_state.h"
#include "records/store/local_store.h"
#include "reports/reports_state.h"
#include "reports/workbook.h"
#include "tests/procedures/qc_fixture.h"
#include "tests/records/records_fixture.h"
#include "widgets/window_controls.h"

namespace tavro::test {
namespace {

// The report's cells go nowhere: the office is not what these tests are about.
class NullWorkbook : public Workbook {
 public:
  void SelectSheet(int) override {}
  void SetCell(int, int, const CellValue&) override {}
  void RuleCells(const CellRange&) override {}
  void SetPrintArea(const CellRange&) override {}
  // The file must exist where the returned path points, so a few bytes are written there; if the
  // open fails, nothing is written and the path is still returned.
  std::string SaveAs(const std::string& path) override {
    QFile file(QString::fromStdString(path));
    if (file.open(QIODevice::WriteOnly)) file.write("a workbook");
    return path;
  }
  void Quit() override {}
};

// Each test starts on the QC bench with a records store in exeDir, reports that open a
// NullWorkbook for any template, and the datasets window already open.
class DatasetWindowTest : public QcBenchTest {
 protected:
  void SetUp() override {
    QcBenchTest::SetUp();
    // Records open before the window does, so every run the window starts is recorded; TearDown
    // closes them before the base fixture's teardown, in reverse order.
    OpenRecords({.folder = exeDir->path()});
    reportsState().openTemplate = [](const std::string&) { return std::make_unique<NullWorkbook>(); };
    window = form->OpenDatasetsWindow();
    ASSERT_NE(window, nullptr);
  }
  void TearDown() override {
    CloseRecords();
    QcBenchTest::TearDown();
  }
  QString Path(const QString& name) const { return exeDir->path() + name; }
  QString RecipeFolder() const { return exeDir->path() + kRecipeFolderName; }
  // Pending records are flushed (10000 is handed to FlushRecords) before sqlite3 reads the file,
  // so rows from runs just finished are visible; a failed flush is a non-fatal failure and the
  // query still runs.
  QStringList Sql(const QString& sql) {
    EXPECT_TRUE(FlushRecords(10000));
    return Sqlite3(exeDir->path() + kRecordsFileName, sql);
  }
  // Changes one word in the simulated transmitter directly, without going through the window or
  // the link.
  void Set(uint16_t reg, uint16_t value) {
    bench->transmitter().Edit([&](RegisterImage& r) { r.SetWord(reg, value); });
  }
  // Reads one column of the difference table, top to bottom; every row is expected to hold an item
  // in that column.
  QStringList TableColumn(int column) const {
    QStringList cells;
    QTableWidget* table = window->differenceTable();
    for (int row = 0; row < table->rowCount(); ++row) cells << table->item(row, column)->text();
    return cells;
  }
  // A recipe of the unit as it stands, with the Chart page's settings and
  // three parameters changed.
  QString WriteRecipe(const QString& model) {
    // The dataset starts from the unit's own registers, so the recipe's only differences are the
    // three values set below.
    Dataset dataset = DatasetFromImage(bench->transmitter().Registers());
    for (DatasetEntry& entry : dataset.entries) {
      // Words are cleared on every entry, as the partial-file test does when it changes a value,
      // so each entry goes by its text value.
      entry.words.clear();
      if (entry.reg == reg::language) entry.value = "Traditional";
      if (entry.reg == reg::displayContext) entry.value = "Distance Percentage";
      if (entry.reg == reg::windowRange) entry.value = "321";
    }
    // The settings are field number, name and value; the numbers are the Chart page fields that
    // ARecipeFillsTheChartPagesFields reads back, such as 54 becoming "3000" and 66 becoming
    // "5.000".
    Recipe recipe{model,
                  {{54, "Probe Length", "3000"}, {55, "Low Point", "300"}, {56, "High Point", "800"},
                   {57, "Delay Time", "500"}, {60, "Distance", "300"}, {61, "Interval", "250"}, {62, "DT", "500"},
                   {64, "Start Position", "1000"}, {65, "Interval", "1000"}, {66, "Tolerance", "5.000"},
                   {67, "End Position", "2000"}},
                  "Output 1",
                  dataset};
    QDir().mkpath(RecipeFolder());
    const QString file = RecipeFolder() + "/" + model + ".json";
    // A false result is the success case here, as it is for SaveDatasetFile in the partial-file
    // test.
    EXPECT_FALSE(SaveRecipeFile(file, recipe));
    return file;
  }

  DatasetsWindow* window = nullptr;
};

TEST_F(DatasetWindowTest, SaveCompareAndRestoreOnTheStripsLink) {
  // Save first, then change the unit, so the compare below has exactly three differences to show.
  ASSERT_TRUE(window->SaveFromDevice(Path("unit.json"))) << window->Status().toStdString();
  const RegisterImage saved = bench->transmitter().Registers();
  bench->transmitter().Edit([](RegisterImage& r) {
    r.maxLevel = 300.0f;
    r.unit = 0;
    r.probeType = 1;
  });
  // Column 1 holds the parameter's name, column 2 the device's value and column 3 the file's. The
  // saved unit read 200.00, mm, Cable, and the edit made it 300.00, m, Rod.
  ASSERT_TRUE(window->CompareDeviceWith(Path("unit.json")));
  EXPECT_EQ(TableColumn(1), (QStringList{"Max Level", "Unit", "Probe Type"}));
  EXPECT_EQ(TableColumn(2), (QStringList{"300.00", "m", "Rod"}));
  EXPECT_EQ(TableColumn(3), (QStringList{"200.00", "mm", "Cable"}));

  // The differences first; nothing is written until "Write to device".
  bench->transmitter().ClearWrites();
  ASSERT_TRUE(window->PrepareRestore(Path("unit.json")));
  EXPECT_EQ(window->differenceTable()->rowCount(), 3);
  EXPECT_TRUE(window->writeButton()->isEnabled());
  EXPECT_TRUE(bench->transmitter().Writes().empty());

  ASSERT_TRUE(window->WritePending()) << window->Status().toStdString();
  EXPECT_TRUE(messages->messages.empty());
  // All three differences go out in a single write.
  EXPECT_EQ(bench->transmitter().Writes().size(), 1u);
  EXPECT_EQ(bench->transmitter().Registers().maxLevel, saved.maxLevel);
  EXPECT_EQ(bench->transmitter().Registers().probeType, saved.probeType);
  // After a successful write the table holds no differences, and the button is disabled until
  // another restore is prepared.
  EXPECT_EQ(window->differenceTable()->rowCount(), 0);
  EXPECT_FALSE(window->writeButton()->isEnabled());
  // The parameter page shows what the transmitter holds now.
  EXPECT_EQ(FieldText(33), "200.00");
  EXPECT_EQ(ChoiceText(6), "mm");
  // The restore is recorded as one run of kind dataset_write with a pass outcome.
  EXPECT_EQ(Sql("SELECT kind, outcome FROM runs"), QStringList{"dataset_write|pass"});
}

// A file that lacks a parameter shows it as missing, and a restore neither
// counts it as written nor touches it.
TEST_F(DatasetWindowTest, AParameterTheFileLacksIsShownMissingAndLeftAlone) {
  Dataset file = DatasetFromImage(bench->transmitter().Registers());
  // Max Level is removed from the file entirely, and Unit is changed to "cm" so the file still has
  // one difference it can write.
  std::erase_if(file.entries, [](const DatasetEntry& e) { return e.reg == reg::maxLevel; });
  for (DatasetEntry& entry : file.entries) {
    if (entry.reg == reg::unit) {
      entry.value = "cm";
      entry.words.clear();
    }
  }
  ASSERT_FALSE(SaveDatasetFile(Path("partial.json"), file));
  // The device's Max Level now differs from the saved value, so its row appears even though the
  // file has no value for it.
  bench->transmitter().Edit([](RegisterImage& r) { r.maxLevel = 321.0f; });

  ASSERT_TRUE(window->PrepareRestore(Path("partial.json"))) << window->Status().toStdString();
  EXPECT_EQ(TableColumn(1), (QStringList{"Max Level", "Unit"}));
  EXPECT_EQ(TableColumn(2), (QStringList{"321.00", "mm"}));
  EXPECT_EQ(TableColumn(3), (QStringList{"(missing)", "cm"}));
  EXPECT_EQ(TableColumn(4), (QStringList{"missing in the file", ""}));
  // Two rows are shown but only Unit is writable, hence "1 of them".
  EXPECT_TRUE(window->Status().endsWith("writes 1 of them")) << window->Status().toStdString();
  ASSERT_TRUE(window->WritePending()) << window->Status().toStdString();
  // "cm" from the file is stored as 1 in the unit register, while Max Level keeps the device's
  // 321.
  EXPECT_EQ(bench->transmitter().Registers().unit, 1);
  EXPECT_EQ(bench->transmitter().Registers().maxLevel, 321.0f);
  // Only the missing parameter remains as a difference after the write.
  EXPECT_EQ(TableColumn(1), QStringList{"Max Level"});
}

// The DAC trim and Low Count change as a unit's own calibration would; Window Range is an ordinary
// parameter, so it is the only one written while the box is unchecked.
TEST_F(DatasetWindowTest, TheUnitsOwnCalibrationIsWrittenOnlyWithItsBoxChecked) {
  ASSERT_TRUE(window->SaveFromDevice(Path("old.json"))) << window->Status().toStdString();
  const RegisterImage old = bench->transmitter().Registers();
  bench->transmitter().Edit([](RegisterImage& r) {
    r.dac[1] = static_cast<uint16_t>(r.dac[1] + 40);
    r.lowCount = 1190.5f;
    r.windowRange = 250;
  });
  const RegisterImage replacement = bench->transmitter().Registers();
  EXPECT_FALSE(window->unitDataBox()->isChecked());

  ASSERT_TRUE(window->PrepareRestore(Path("old.json")));
  // All three differ, but only Window Range has an empty note in column 4, so it is the only one
  // written.
  EXPECT_EQ(TableColumn(1), (QStringList{"Low Count", "DAC Out1 20mA", "Window Range"}));
  EXPECT_EQ(TableColumn(4), (QStringList{"unit-specific, not written", "unit-specific, not written", ""}));
  ASSERT_TRUE(window->WritePending()) << window->Status().toStdString();
  RegisterImage unit = bench->transmitter().Registers();
  // Window Range is back to the file's value, while the calibration keeps the unit's replacement
  // values.
  EXPECT_EQ(unit.windowRange, old.windowRange);
  EXPECT_EQ(unit.dac[1], replacement.dac[1]);
  EXPECT_EQ(unit.lowCount, replacement.lowCount);
  // What still differs is the unit's own, and says so.
  EXPECT_EQ(TableColumn(4), (QStringList{"unit-specific, not written", "unit-specific, not written"}));

  // Checked, the file's calibration is written too; the box follows at once.
  ASSERT_TRUE(window->PrepareRestore(Path("old.json")));
  // Only unit-specific rows remain and none of them can be written, so the button starts disabled.
  EXPECT_FALSE(window->writeButton()->isEnabled());
  // Checking the box recomputes the notes and the button at once, with no need to prepare the
  // restore again.
  window->unitDataBox()->setChecked(true);
  EXPECT_EQ(TableColumn(4), (QStringList{"", ""}));
  EXPECT_TRUE(window->writeButton()->isEnabled());
  ASSERT_TRUE(window->WritePending()) << window->Status().toStdString();
  unit = bench->transmitter().Registers();
  EXPECT_EQ(unit.dac[1], old.dac[1]);
  EXPECT_EQ(unit.lowCount, old.lowCount);
  EXPECT_EQ(window->differenceTable()->rowCount(), 0);
}

TEST_F(DatasetWindowTest, ARecipeWithUnitDataLoadsWithoutItAndSaysSo) {
  QDir().mkpath(RecipeFolder());
  QFile file(RecipeFolder() + "/old.json");
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // Register 4268 is a DAC calibration entry, which is unit-specific, so loading the recipe drops
  // it and reports the drop.
  file.write(R"({"format": "tavro-recipe", "version": 1, "model": "TDR6-CA", "dataset": {
    "format": "tavro-dataset", "version": 1, "parameters": [
      {"register": 4290, "name": "Window Range", "value": "321"},
      {"register": 4268, "name": "DAC Out1 4mA", "value": "999"}]}})");
  file.close();
  window->RefreshRecipes();
  ASSERT_TRUE(window->ApplyRecipe(file.fileName())) << window->Status().toStdString();
  // The ignored entry is named with its register and name in both the window's status and the log.
  EXPECT_TRUE(window->Status().contains("ignored: register 4268 \"DAC Out1 4mA\"")) << window->Status().toStdString();
  EXPECT_TRUE(LogLines().join('\n').contains("ignored: register 4268")) << LogLines().join('\n').toStdString();
  ASSERT_TRUE(recipeState().active);
  ASSERT_EQ(recipeState().active->dataset.entries.size(), 1u);
  // Only Window Range survives into the active recipe.
  EXPECT_EQ(recipeState().active->dataset.entries[0].reg, reg::windowRange);
}

TEST_F(DatasetWindowTest, SaveAndRestoreOverHartWithTheMonitorStopped) {
  // Closing the transmitter's own link leaves HART as the only way to reach the unit.
  transmitterLink().Close();
  Click(kHartButton);
  ASSERT_TRUE(hartModemPort().IsOpen()) << LogLines().join('\n').toStdString();
  // The monitor has the line until "Stop Sync".
  EXPECT_FALSE(window->SaveFromDevice(Path("unit.json")));
  ASSERT_EQ(messages->messages.size(), 1u);
  EXPECT_NE(messages->messages[0].find("HART monitor"), std::string::npos) << messages->messages[0];
  messages->messages.clear();
  // Sync stops the monitor, which is what frees the line for the dataset window.
  Click(kSyncButton);
  ASSERT_EQ(hartState().hartMonitor, nullptr);

  ASSERT_TRUE(window->SaveFromDevice(Path("unit.json"))) << window->Status().toStdString();
  const RegisterImage saved = bench->transmitter().Registers();
  bench->transmitter().Edit([](RegisterImage& r) {
    r.maxLevel = 300.0f;
    r.unit = 0;
    r.windowRange = 250;
    // A product text is changed as well, so there is a row that cannot be written over HART.
    r.SetText(reg::productText2, 7, "TDR6-CA-2");
  });
  // With the box checked, the only thing holding a row back is the HART note.
  window->unitDataBox()->setChecked(true);
  ASSERT_TRUE(window->PrepareRestore(Path("unit.json")));
  EXPECT_EQ(TableColumn(1), (QStringList{"產品型號", "Max Level", "Unit", "Window Range"}));
  // The product text row is refused over HART; the other three rows are written.
  EXPECT_EQ(TableColumn(4), (QStringList{"HART cannot write, not written", "", "", ""}));
  bench->transmitter().ClearWrites();
  // The flag is cleared first, so finding it set afterwards proves that the write set it.
  hartState().reloadParameters = false;
  ASSERT_TRUE(window->WritePending()) << window->Status().toStdString();
  EXPECT_TRUE(messages->messages.empty());
  const RegisterImage unit = bench->transmitter().Registers();
  EXPECT_EQ(unit.maxLevel, saved.maxLevel);
  EXPECT_EQ(unit.unit, saved.unit);
  EXPECT_EQ(unit.windowRange, saved.windowRange);
  EXPECT_EQ(bench->transmitter().Writes().size(), 5u);  // three parameters, two commit flags
  EXPECT_EQ(FieldText(33), "200.00");
  EXPECT_TRUE(hartState().reloadParameters);
  EXPECT_EQ(Sql("SELECT kind, outcome FROM runs"), QStringList{"dataset_write|pass"});
  // The run records the HART line it used, not the transmitter's serial link.
  EXPECT_EQ(Sql("SELECT transmitter_line FROM runs"), QStringList{"COM1 HART, 1200 baud"});
  // Clicking HART a second time closes the modem port.
  Click(kHartButton);
  EXPECT_FALSE(hartModemPort().IsOpen());
}

TEST_F(DatasetWindowTest, ABadFileIsRefusedWithItsMessageAndNothingIsWritten) {
  QFile file(Path("bad.json"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // "km" is not one of Unit's choices, so the whole file is refused.
  file.write(R"({"format": "tavro-dataset", "version": 1,
    "parameters": [{"register": 4247, "name": "Unit", "value": "km"}]})");
  file.close();
  bench->transmitter().ClearWrites();
  // The refusal produces one message quoting the register, the name and the bad value; the write
  // button stays disabled, WritePending fails and nothing reaches the unit.
  EXPECT_FALSE(window->PrepareRestore(Path("bad.json")));
  ASSERT_EQ(messages->messages.size(), 1u);
  EXPECT_NE(messages->messages[0].find("register 4247 \"Unit\": \"km\" is not an item"), std::string::npos)
      << messages->messages[0];
  EXPECT_FALSE(window->writeButton()->isEnabled());
  EXPECT_FALSE(window->WritePending());
  EXPECT_TRUE(bench->transmitter().Writes().empty());
}

TEST_F(DatasetWindowTest, ARecipeFillsTheChartPagesFields) {
  const QString file = WriteRecipe("TDR6-CA");
  window->RefreshRecipes();
  // Only the one recipe file exists in the folder, so it is the only entry and it is already
  // selected.
  ASSERT_EQ(window->recipeBox()->count(), 1);
  EXPECT_EQ(window->recipeBox()->currentText(), "TDR6-CA");
  // Output and Tolerance are first given values that differ from the recipe's, so the checks below
  // show that the recipe overwrote them.
  Pick(17, 1);
  SetFieldText(66, "9.9");
  // Each box entry carries its file path as its data; activeFile is compared with that same path
  // below.
  ASSERT_TRUE(window->ApplyRecipe(window->recipeBox()->currentData().toString()));
  EXPECT_EQ(FieldText(54), "3000");
  EXPECT_EQ(FieldText(56), "800");
  EXPECT_EQ(FieldText(64), "1000");
  EXPECT_EQ(FieldText(66), "5.000");
  EXPECT_EQ(FieldText(67), "2000");
  EXPECT_EQ(ChoiceText(17), "Output 1");
  ASSERT_TRUE(recipeState().active);
  EXPECT_EQ(recipeState().active->model, "TDR6-CA");
  EXPECT_EQ(recipeState().activeFile, file);
  // Choosing it writes nothing yet.
  EXPECT_TRUE(bench->transmitter().Writes().empty());
}

// Field 54 and field 66 are typed into, the output is picked, and a register is set on the device;
// the saved recipe must keep all of them.
TEST_F(DatasetWindowTest, SaveRecipeKeepsTheChartPageAndTheUnitsConfigurationOnly) {
  SetFieldText(54, "4000");
  SetFieldText(66, "2.500");
  Pick(17, 1);
  Set(reg::windowRange, 333);
  const QString file = RecipeFolder() + "/TDR4-CA.json";
  QDir().mkpath(RecipeFolder());
  // A blank model name is refused and no file is created. Its message is cleared so the next save
  // starts with none.
  EXPECT_FALSE(window->SaveRecipe(file, "  "));
  EXPECT_FALSE(QFile::exists(file));
  messages->messages.clear();

  // The name is trimmed, so " TDR4-CA " is saved and listed as "TDR4-CA".
  ASSERT_TRUE(window->SaveRecipe(file, " TDR4-CA ")) << window->Status().toStdString();
  // The listed text and the file path point at the same entry in the box.
  EXPECT_EQ(window->recipeBox()->findText("TDR4-CA"), window->recipeBox()->findData(file));
  const RecipeLoad load = LoadRecipeFile(file);
  ASSERT_TRUE(load.recipe) << load.error.toStdString();
  EXPECT_EQ(load.recipe->model, "TDR4-CA");
  // Picking index 1 of choice 17 was saved as "Output 2".
  EXPECT_EQ(load.recipe->output, "Output 2");
  EXPECT_TRUE(load.recipe->ignored.isEmpty());
  QStringList settings;
  for (const RecipeSetting& s : load.recipe->settings) settings << QString("%1=%2").arg(s.field).arg(s.value);
  EXPECT_TRUE(settings.contains("54=4000")) << settings.join(' ').toStdString();
  EXPECT_TRUE(settings.contains("66=2.500")) << settings.join(' ').toStdString();
  bool hasWindowRange = false;
  for (const DatasetEntry& entry : load.recipe->dataset.entries) {
    // No unit-specific parameter is kept in a saved recipe.
    EXPECT_FALSE(DatasetParameterAt(entry.reg)->unitSpecific) << entry.name.toStdString();
    // The value 333 comes from the device, set through Set rather than on the page.
    if (entry.reg == reg::windowRange) hasWindowRange = entry.value == "333";
  }
  EXPECT_TRUE(hasWindowRange);
}

TEST_F(DatasetWindowTest, TheOneButtonRunWritesTheRecipesParametersFirstAndRecordsThem) {
  window->RefreshRecipes();
  ASSERT_TRUE(window->ApplyRecipe(WriteRecipe("TDR6-CA")));
  const RegisterImage before = bench->transmitter().Registers();
  SetFieldText(59, "1");
  // The caption is expected back at its usual text once the run has ended, whatever the outcome.
  ClickButton(11);
  ASSERT_EQ(ButtonCaption(11), "懶人按鈕") << LogLines().join('\n').toStdString();
  const RegisterImage unit = bench->transmitter().Registers();
  // "Traditional" became 1 in the language register, "Distance Percentage" became 1, and Window
  // Range became 321.
  EXPECT_EQ(unit.language, 1);
  EXPECT_EQ(unit.displayContext[0], 1);
  EXPECT_EQ(unit.windowRange, 321);
  ASSERT_EQ(FieldText(69), "PASS") << LogLines().join('\n').toStdString();
  // Runs in the order started. The third column is 0 for the one_button run itself and 1 for each
  // run under it, so every step is a child of that run.
  EXPECT_EQ(Sql("SELECT kind, outcome, parent_id = (SELECT id FROM runs WHERE kind = 'one_button') FROM runs"
                " ORDER BY rowid"),
            (QStringList{"one_button|pass|0", "dataset_write|pass|1", "distance_calibration|pass|1",
                         "current_calibration|pass|1", "qc_verify|pass|1"}));
  // The one_button run records which recipe it used as a field named "recipe".
  EXPECT_EQ(Sql("SELECT f.value FROM run_fields f JOIN runs r ON r.id = f.run_id WHERE r.kind = 'one_button'"
                " AND f.name = 'recipe'"),
            QStringList{"TDR6-CA"});
  // Each register write is measured with the unit's value before the run, the value written and a
  // verdict. Registers 4245, 4254 and 4290 are the language, display context and window range
  // compared above.
  EXPECT_EQ(Sql("SELECT m.name, CAST(m.previous AS INTEGER), CAST(m.value AS INTEGER), m.verdict FROM measurements m"
                " JOIN runs r ON r.id = m.run_id WHERE r.kind = 'dataset_write' AND m.name IN ('register 4245',"
                " 'register 4254', 'register 4290') ORDER BY m.seq"),
            (QStringList{QString("register 4245|%1|1|pass").arg(before.language),
                         QString("register 4254|%1|1|pass").arg(before.displayContext[0]),
                         QString("register 4290|%1|321|pass").arg(before.windowRange)}));
}

// The same run on a unit that fails its QC test: the recipe's write and
// the calibrations pass, the test and the run fail.
TEST_F(DatasetWindowTest, AUnitFailingItsQcTestFailsTheRecipesOneButtonRun) {
  window->RefreshRecipes();
  ASSERT_TRUE(window->ApplyRecipe(WriteRecipe("TDR6-CA")));
  SetFieldText(59, "1");
  SetFieldText(66, "0.001");  // no unit is that close
  ClickButton(11);
  ASSERT_EQ(ButtonCaption(11), "懶人按鈕") << LogLines().join('\n').toStdString();
  EXPECT_EQ(FieldText(69), "FAIL");
  // Only qc_verify fails, yet that is enough to fail the one_button run; the recipe's write and
  // both calibrations still pass.
  EXPECT_EQ(Sql("SELECT kind, outcome FROM runs ORDER BY rowid"),
            (QStringList{"one_button|fail", "dataset_write|pass", "distance_calibration|pass",
                         "current_calibration|pass", "qc_verify|fail"}));
}

TEST_F(DatasetWindowTest, ARecipeTheUnitDoesNotTakeEndsTheRunBeforeTheTableMoves) {
  window->RefreshRecipes();
  ASSERT_TRUE(window->ApplyRecipe(WriteRecipe("TDR6-CA")));
  // The simulated transmitter refuses any write to the language register, so the recipe's write
  // fails.
  bench->SetFaults(sim::Device::kTransmitter, {.refusedWrites = {reg::language}});
  SetFieldText(59, "1");
  const size_t movesBefore = Moves().size();
  ClickButton(11);
  EXPECT_EQ(ButtonCaption(11), "懶人按鈕");
  // The failure is reported once, naming the recipe.
  ASSERT_EQ(messages->messages.size(), 1u);
  EXPECT_NE(messages->messages[0].find("recipe TDR6-CA: 寫入失敗"), std::string::npos) << messages->messages[0];
  // The move count is unchanged: the run stopped before the table moved.
  EXPECT_EQ(Moves().size(), movesBefore);
  // Both runs end as error rather than fail, and no calibration or QC runs were started.
  EXPECT_EQ(Sql("SELECT kind, outcome FROM runs ORDER BY rowid"),
            (QStringList{"one_button|error", "dataset_write|error"}));
}

}  // namespace
}  // namespace tavro::test
