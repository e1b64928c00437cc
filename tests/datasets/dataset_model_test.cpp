// The dataset without a line: from a register image to the file and back,
// the files that are refused, what a comparison shows.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cstring>

#include "app/tables/field_texts.h"
#include "datasets/model/dataset.h"
#include "datasets/model/dataset_diff.h"
#include "datasets/model/dataset_file.h"
#include "datasets/model/dataset_parameters.h"
#include "link/register_map.h"
#include "sim/transmitter.h"

namespace tavro {
namespace {

QByteArray FactoryFile() {
  Dataset dataset = DatasetFromImage(sim::FactoryRegisters());
  dataset.saved = QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC);
  dataset.program = QStringLiteral("0.1.0");
  return DatasetToJson(dataset);
}

// The factory file with one entry (found by register) changed by `edit`.
QByteArray EditedFile(uint16_t reg, const std::function<void(QJsonObject&)>& edit) {
  QJsonObject top = QJsonDocument::fromJson(FactoryFile()).object();
  QJsonArray parameters = top["parameters"].toArray();
  for (qsizetype i = 0; i < parameters.size(); ++i) {
    QJsonObject item = parameters[i].toObject();
    if (item["register"].toInt() != reg) continue;
    edit(item);
    parameters[i] = item;
  }
  top["parameters"] = parameters;
  return QJsonDocument(top).toJson();
}

QByteArray WithoutKey(const QByteArray& json, const char* key) {
  QJsonObject top = QJsonDocument::fromJson(json).object();
  top.remove(QString::fromUtf8(key));
  return QJsonDocument(top).toJson();
}

bool SameParameters(const RegisterImage& a, const RegisterImage& b) {
  for (const DatasetParameter& parameter : DatasetParameters()) {
    if (WordsOf(a, parameter) != WordsOf(b, parameter)) return false;
  }
  return true;
}

TEST(DatasetFile, FactoryUnitRoundTripsExactlyThroughTheFile) {
  const RegisterImage factory = sim::FactoryRegisters();
  const DatasetLoad load = DatasetFromJson(FactoryFile());
  ASSERT_TRUE(load.dataset) << load.error.toStdString();
  EXPECT_EQ(load.dataset->unit.firmware, "V2.13R");
  EXPECT_EQ(load.dataset->unit.serial, "TDR6-CA-1");
  EXPECT_EQ(load.dataset->saved, QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC));
  RegisterImage restored{};
  ASSERT_FALSE(ApplyDataset(*load.dataset, restored));
  EXPECT_TRUE(SameParameters(restored, factory));
  // Nothing outside the dataset's parameters is touched.
  EXPECT_EQ(restored.calPeakCount[0], 0);
  EXPECT_EQ(restored.commitFlag0, 0);
}

TEST(DatasetFile, ValuesAreTheWindowsTextsAndEnumerationsTheirItems) {
  const Dataset dataset = DatasetFromImage(sim::FactoryRegisters());
  const auto value = [&](uint16_t reg) {
    for (const DatasetEntry& entry : dataset.entries) {
      if (entry.reg == reg) return entry.value;
    }
    return QStringLiteral("(missing)");
  };
  EXPECT_EQ(value(reg::maxLevel), "200.00");
  EXPECT_EQ(value(reg::unit), "mm");
  EXPECT_EQ(value(reg::filterLevel), "50");
  EXPECT_EQ(value(reg::modbusBaud), "9600");
  EXPECT_EQ(value(reg::dielectricLiquid), "Water-based/>10");
  EXPECT_EQ(value(reg::productText2), "TDR6-CA-1");
}

// The names of the numeric parameters are the labels of their fields.
TEST(DatasetFile, NamesAreTheLabelsTheWindowShows) {
  for (const DatasetParameter& parameter : DatasetParameters()) {
    if (parameter.kind != ParameterKind::kField) continue;
    EXPECT_EQ(parameter.name, param_labels[static_cast<size_t>(parameter.field->field)]) << parameter.reg;
  }
}

TEST(DatasetFile, ExactWordsWinUntilTheValueIsEditedInTheFile) {
  // 0.90909 shows as "0.9091": the words keep the unit's exact value.
  const RegisterImage factory = sim::FactoryRegisters();
  DatasetLoad load = DatasetFromJson(FactoryFile());
  ASSERT_TRUE(load.dataset);
  RegisterImage restored{};
  ASSERT_FALSE(ApplyDataset(*load.dataset, restored));
  EXPECT_EQ(restored.Float(reg::spanValue), factory.Float(reg::spanValue));

  // A value typed over in the file is taken as typed; its old words go.
  load = DatasetFromJson(EditedFile(reg::spanValue, [](QJsonObject& item) { item["value"] = "0.5"; }));
  ASSERT_TRUE(load.dataset) << load.error.toStdString();
  ASSERT_FALSE(ApplyDataset(*load.dataset, restored));
  EXPECT_EQ(restored.Float(reg::spanValue), 0.5f);
}

// A file of an earlier shape: no words, a few parameters, numbers bare.
TEST(DatasetFile, AHandWrittenFileWithoutWordsLoadsAndSetsOnlyItsParameters) {
  const QByteArray json = R"({"format": "tavro-dataset", "version": 1,
    "parameters": [{"register": 4233, "name": "Max Level", "value": 350},
                   {"register": 4247, "name": "Unit", "value": "cm"},
                   {"register": 4218, "name": "產品型號", "value": "SN-7"}]})";
  const DatasetLoad load = DatasetFromJson(json);
  ASSERT_TRUE(load.dataset) << load.error.toStdString();
  RegisterImage image = sim::FactoryRegisters();
  const RegisterImage before = image;
  ASSERT_FALSE(ApplyDataset(*load.dataset, image));
  EXPECT_EQ(image.Float(reg::maxLevel), 350.0f);
  EXPECT_EQ(image.unit, 1);
  EXPECT_EQ(image.Text(reg::productText2, 7), "SN-7");
  // The old serial's tail does not survive behind the new one.
  EXPECT_EQ(image.productText2[5], 0);
  EXPECT_EQ(image.Float(reg::minLevel), before.Float(reg::minLevel));
}

struct BadFile {
  const char* what;
  QByteArray json;
  const char* message;  // a part of the refusal
};

TEST(DatasetFile, BadFilesAreRefusedNamingTheFirstBadEntry) {
  const QByteArray good = FactoryFile();
  const auto value = [](uint16_t reg, QJsonValue v) {
    return EditedFile(reg, [v](QJsonObject& item) {
      item["value"] = v;
      item.remove("words");
    });
  };
  const BadFile cases[] = {
      {"truncated", good.left(good.size() / 2), "not a readable file"},
      {"empty", QByteArray(), "not a readable file"},
      {"not a dataset", R"({"format": "something", "version": 1, "parameters": []})", "not a dataset"},
      {"newer version", QByteArray(good).replace("\"version\": 1", "\"version\": 2"), "version 2 is not one"},
      {"version zero", QByteArray(good).replace("\"version\": 1", "\"version\": 0"), "version 0 is not one"},
      {"no version", WithoutKey(good, "version"), "version missing"},
      {"no parameters", WithoutKey(good, "parameters"), "no \"parameters\" list"},
      {"unknown register", EditedFile(reg::maxLevel, [](QJsonObject& i) { i["register"] = 4229; }),
       "register 4229 \"Max Level\": no such parameter"},
      {"unknown name", EditedFile(reg::unit, [](QJsonObject& i) { i["name"] = "Units"; }),
       "register 4247 \"Units\": no such parameter"},
      {"Modbus ID 0", value(reg::modbusId, "0"), "register 4285 \"Modbus ID\": 0 is not a Modbus ID (1-247)"},
      {"Modbus ID 0 by its words",
       EditedFile(reg::modbusId, [](QJsonObject& i) {
         i["value"] = "0";
         i["words"] = QJsonArray{0};
       }),
       "register 4285 \"Modbus ID\": 0 is not a Modbus ID"},
      {"Modbus ID 300", value(reg::modbusId, "300"), "300 is not a Modbus ID"},
      {"16-bit overflow", value(reg::lowPosition, "70000"), "register 4263 \"Low Position\": 70000 is out of range"},
      {"negative count", value(reg::windowLockTime, "-1"), "\"Window Lock Time\": -1 is out of range"},
      {"not a number", value(reg::maxLevel, "abc"), "register 4233 \"Max Level\": 'abc' is not a valid"},
      {"float overflow", value(reg::maxLevel, "1e39"), "\"Max Level\": 1e39 is out of range"},
      {"unknown item", value(reg::unit, "km"), "register 4247 \"Unit\": \"km\" is not an item"},
      {"rate not listed", value(reg::modbusBaud, "115200"), "\"Modbus Baudrate\": \"115200\" is not an item"},
      {"filter not listed", value(reg::filterLevel, "35"), "\"Filter Level\": \"35\" is not an item"},
      {"text too long", value(reg::productText3, "2026.01.31"), "\"檢驗日期\": \"2026.01.31\" is longer than 8"},
      {"wrong word count", EditedFile(reg::maxLevel, [](QJsonObject& i) { i["words"] = QJsonArray{1}; }),
       "\"Max Level\": 1 words where the parameter has 2"},
      {"word out of range", EditedFile(reg::unit, [](QJsonObject& i) { i["words"] = QJsonArray{70000}; }),
       "\"Unit\": a word is not 0-65535"},
      {"no value", EditedFile(reg::unit, [](QJsonObject& i) { i.remove("value"); }), "\"Unit\": no value"},
  };
  for (const BadFile& c : cases) {
    const DatasetLoad load = DatasetFromJson(c.json);
    EXPECT_FALSE(load.dataset) << c.what;
    EXPECT_TRUE(load.error.contains(QString::fromUtf8(c.message))) << c.what << ": " << load.error.toStdString();
  }
}

TEST(DatasetFile, TheFirstOfSeveralBadEntriesIsNamed) {
  QJsonObject top = QJsonDocument::fromJson(FactoryFile()).object();
  QJsonArray parameters = top["parameters"].toArray();
  for (qsizetype i = 0; i < parameters.size(); ++i) {
    QJsonObject item = parameters[i].toObject();
    item.remove("words");
    if (item["register"] == reg::maxLevel) item["value"] = "high";
    if (item["register"] == reg::unit) item["value"] = "km";
    parameters[i] = item;
  }
  top["parameters"] = parameters;
  const DatasetLoad load = DatasetFromJson(QJsonDocument(top).toJson());
  ASSERT_FALSE(load.dataset);
  EXPECT_TRUE(load.error.startsWith("register 4233 \"Max Level\"")) << load.error.toStdString();
}

TEST(DatasetFile, ARefusedFileLeavesTheImageAsItWas) {
  Dataset dataset;
  dataset.entries = {{reg::maxLevel, "Max Level", "999", {}}, {reg::unit, "Unit", "km", {}}};
  RegisterImage image = sim::FactoryRegisters();
  const RegisterImage before = image;
  EXPECT_TRUE(ApplyDataset(dataset, image));
  EXPECT_EQ(std::memcmp(&image, &before, sizeof image), 0);
}

TEST(DatasetFile, SavingReplacesAFileWholeAndRefusesAFolderItCannotWrite) {
  QTemporaryDir dir;
  const QString path = dir.filePath("unit.json");
  const Dataset dataset = DatasetFromImage(sim::FactoryRegisters());
  ASSERT_FALSE(SaveDatasetFile(path, dataset));
  const DatasetLoad load = LoadDatasetFile(path);
  ASSERT_TRUE(load.dataset) << load.error.toStdString();
  EXPECT_EQ(load.dataset->entries, dataset.entries);
  EXPECT_TRUE(SaveDatasetFile(dir.filePath("no/such/folder/unit.json"), dataset));
  const DatasetLoad missing = LoadDatasetFile(dir.filePath("missing.json"));
  EXPECT_FALSE(missing.dataset);
  EXPECT_TRUE(missing.error.startsWith("cannot read")) << missing.error.toStdString();
}

TEST(DatasetCompare, ShowsExactlyTheParametersThatDifferWithBothValues) {
  const RegisterImage factory = sim::FactoryRegisters();
  RegisterImage changed = factory;
  changed.maxLevel = 321.5f;
  changed.unit = 3;  // in.
  changed.modbusId = 9;
  const std::vector<DatasetDifference> differences =
      CompareDatasets(DatasetFromImage(factory), DatasetFromImage(changed));
  const std::vector<DatasetDifference> expected = {
      {reg::maxLevel, "Max Level", "200.00", "321.50"},
      {reg::unit, "Unit", "mm", "in."},
      {reg::modbusId, "Modbus ID", "1", "9"},
  };
  EXPECT_EQ(differences, expected);
  EXPECT_TRUE(CompareDatasets(DatasetFromImage(factory), DatasetFromImage(factory)).empty());
  const QString text = DifferencesText(differences, "device", "file");
  EXPECT_TRUE(text.contains("4233")) << text.toStdString();
  EXPECT_TRUE(text.contains("321.50")) << text.toStdString();
  EXPECT_EQ(DifferencesText({}, "device", "file"), "no differences\n");
}

TEST(DatasetCompare, AValueThatShowsAlikeButDiffersShowsItsWords) {
  RegisterImage a = sim::FactoryRegisters();
  RegisterImage b = a;
  a.maxLevel = 200.001f;  // both show "200.00"
  const std::vector<DatasetDifference> differences = CompareDatasets(DatasetFromImage(a), DatasetFromImage(b));
  ASSERT_EQ(differences.size(), 1u);
  EXPECT_NE(differences[0].left, differences[0].right);
  EXPECT_TRUE(differences[0].left.startsWith("200.00 [")) << differences[0].left.toStdString();
}

TEST(DatasetCompare, OnlyTheParametersBothHoldAreCompared) {
  Dataset file;
  file.entries = {{reg::maxLevel, "Max Level", "200", {}}, {reg::unit, "Unit", "cm", {}}};
  const std::vector<DatasetDifference> differences =
      CompareDatasets(DatasetFromImage(sim::FactoryRegisters()), file);
  ASSERT_EQ(differences.size(), 1u);
  EXPECT_EQ(differences[0].reg, reg::unit);
}

}  // namespace
}  // namespace tavro
