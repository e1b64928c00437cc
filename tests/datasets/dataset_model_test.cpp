// The dataset without a line: from a register image to the file and back,
// the files that are refused, what a comparison shows.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "app/tables/field_texts.h"
#include "datasets/model/dataset.h"
#include "datasets/model/dataset_diff.h"
#include "datasets/model/dataset_file.h"
#include "datasets/model/dataset_parameters.h"
#include "datasets/model/recipe.h"
#include "datasets/model/restore_plan.h"
#include "link/register_map.h"
#include "sim/transmitter.h"

namespace tavro {
namespace {

// A fixed save time and program string make the JSON the same on every run. The round-trip test
// checks that the time comes back.
QByteArray FactoryFile() {
  Dataset dataset = DatasetFromImage(sim::FactoryRegisters());
  dataset.saved = QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC);
  dataset.program = QStringLiteral("0.1.0");
  return DatasetToJson(dataset);
}

// The factory file with one entry (found by register) changed by `edit`.
QByteArray EditedFile(uint16_t reg, const std::function<void(QJsonObject&)>& edit) {
  // Every entry with that register is changed, not only the first. The rest of the file stays as
  // saved.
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

// Removes one top-level key, such as "version" or "parameters", leaving the entries alone.
QByteArray WithoutKey(const QByteArray& json, const char* key) {
  QJsonObject top = QJsonDocument::fromJson(json).object();
  top.remove(QString::fromUtf8(key));
  return QJsonDocument(top).toJson();
}

// Compares only the words each dataset parameter covers, so fields outside the dataset never make
// two images differ.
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
  // Starting from a zeroed image shows that the file alone sets every parameter.
  RegisterImage restored{};
  // ApplyDataset returns nothing on success and a refusal otherwise, hence ASSERT_FALSE here and
  // EXPECT_TRUE for a refused dataset below.
  ASSERT_FALSE(ApplyDataset(*load.dataset, restored));
  EXPECT_TRUE(SameParameters(restored, factory));
  // Nothing outside the dataset's parameters is touched.
  EXPECT_EQ(restored.calPeakCount[0], 0);
  EXPECT_EQ(restored.commitFlag0, 0);
}

TEST(DatasetFile, ValuesAreTheWindowsTextsAndEnumerationsTheirItems) {
  const Dataset dataset = DatasetFromImage(sim::FactoryRegisters());
  // Gives "(missing)" when no entry holds reg, so an absent parameter fails the comparison instead
  // of matching an empty value.
  const auto value = [&](uint16_t reg) {
    for (const DatasetEntry& entry : dataset.entries) {
      if (entry.reg == reg) return entry.value;
    }
    return QStringLiteral("(missing)");
  };
  // Floats show with two decimals, items as their text, filter level and baud rate as numbers, and
  // product texts as the text itself.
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
    // param_labels is indexed by the field enumeration. The register is printed to identify a
    // failing parameter.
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
  // Equal floats mean the saved words, not the shown value, set the register.
  EXPECT_EQ(restored.Float(reg::spanValue), factory.Float(reg::spanValue));

  // A value typed over in the file is taken as typed; its old words go.
  load = DatasetFromJson(EditedFile(reg::spanValue, [](QJsonObject& item) { item["value"] = "0.5"; }));
  ASSERT_TRUE(load.dataset) << load.error.toStdString();
  // restored still holds the first apply's values; this apply overwrites them with the edited
  // file's.
  ASSERT_FALSE(ApplyDataset(*load.dataset, restored));
  EXPECT_EQ(restored.Float(reg::spanValue), 0.5f);
}

// A file of an earlier shape: no words, a few parameters, numbers bare.
TEST(DatasetFile, AHandWrittenFileWithoutWordsLoadsAndSetsOnlyItsParameters) {
  // A bare JSON number such as 350 is taken as well as a string. Entries name their parameter by
  // its label.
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
  // "cm" is item 1 of the unit list.
  EXPECT_EQ(image.unit, 1);
  EXPECT_EQ(image.Text(reg::productText2, 7), "SN-7");
  // The old serial's tail does not survive behind the new one.
  EXPECT_EQ(image.productText2[5], 0);
  // A parameter the file leaves out keeps the image's own value.
  EXPECT_EQ(image.Float(reg::minLevel), before.Float(reg::minLevel));
}

struct BadFile {
  const char* what;
  QByteArray json;
  const char* message;  // a part of the refusal
};

TEST(DatasetFile, BadFilesAreRefusedNamingTheFirstBadEntry) {
  const QByteArray good = FactoryFile();
  // The words are removed so the edited value is what the loader checks; otherwise the words would
  // be used.
  const auto value = [](uint16_t reg, QJsonValue v) {
    return EditedFile(reg, [v](QJsonObject& item) {
      item["value"] = v;
      item.remove("words");
    });
  };
  // Each case differs from a good file in one way. Where a single entry is bad, the refusal opens
  // with its register and name: register and name must both match a known parameter.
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
         // Words that agree with the value still go through the range check, so address 0 is
         // refused either way.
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
  // Only a part of each refusal is matched, so its wording can go on past the checked text.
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
    // Max Level (4233) comes before Unit (4247) in the file. The loader must stop at Max Level's
    // "high" and name it, not Unit's "km".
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
  // The first entry alone would apply. The byte-for-byte comparison shows every entry is checked
  // before any is written.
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
  // SaveDatasetFile returns an error only on failure, so success reads as false.
  ASSERT_FALSE(SaveDatasetFile(path, dataset));
  const DatasetLoad load = LoadDatasetFile(path);
  ASSERT_TRUE(load.dataset) << load.error.toStdString();
  EXPECT_EQ(load.dataset->entries, dataset.entries);
  // A folder that does not exist gives an error instead of creating it.
  EXPECT_TRUE(SaveDatasetFile(dir.filePath("no/such/folder/unit.json"), dataset));
  // A dataset that would not load again is not written over a good one.
  Dataset bad;
  bad.entries = {{reg::unit, "Unit", "km", {}}};
  // The refusal ends with the load error the dataset would meet, and the good file on disk keeps
  // its entries.
  const std::optional<QString> refused = SaveDatasetFile(path, bad);
  ASSERT_TRUE(refused);
  EXPECT_TRUE(refused->endsWith("it would not load again: register 4247 \"Unit\": \"km\" is not an item of the list"))
      << refused->toStdString();
  ASSERT_TRUE(LoadDatasetFile(path).dataset);
  EXPECT_EQ(LoadDatasetFile(path).dataset->entries, dataset.entries);
  // A file that does not exist gives a "cannot read" error, not a parse error.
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
      CompareDatasets(DatasetFromImage(factory), DatasetFromImage(changed)).differences;
  // Differences come in register order (4233, 4247, then the Modbus ID at 4285). Each holds the
  // first and second dataset's shown values.
  const std::vector<DatasetDifference> expected = {
      {reg::maxLevel, "Max Level", "200.00", "321.50"},
      {reg::unit, "Unit", "mm", "in."},
      {reg::modbusId, "Modbus ID", "1", "9"},
  };
  EXPECT_EQ(differences, expected);
  EXPECT_TRUE(CompareDatasets(DatasetFromImage(factory), DatasetFromImage(factory)).differences.empty());
  const QString text = DifferencesText(differences, "device", "file");
  EXPECT_TRUE(text.contains("4233")) << text.toStdString();
  EXPECT_TRUE(text.contains("321.50")) << text.toStdString();
  // With no differences the text is exactly the line the device tests' diff prints.
  EXPECT_EQ(DifferencesText({}, "device", "file"), "no differences\n");
}

TEST(DatasetCompare, AValueThatShowsAlikeButDiffersShowsItsWords) {
  RegisterImage a = sim::FactoryRegisters();
  RegisterImage b = a;
  // 200.001f still rounds to "200.00" but its words differ from 200.0f's. So each side shows its
  // words after the value.
  a.maxLevel = 200.001f;  // both show "200.00"
  const std::vector<DatasetDifference> differences =
      CompareDatasets(DatasetFromImage(a), DatasetFromImage(b)).differences;
  ASSERT_EQ(differences.size(), 1u);
  EXPECT_NE(differences[0].left, differences[0].right);
  EXPECT_TRUE(differences[0].left.startsWith("200.00 [")) << differences[0].left.toStdString();
}

// A file that holds a few parameters: those it holds are compared, every
// other one is a difference of its own, never passed over as equal.
TEST(DatasetCompare, AParameterOnOneSideOnlyIsADifference) {
  Dataset file;
  // "200" is compared as a value with the device's "200.00", so Max Level is no difference here.
  file.entries = {{reg::maxLevel, "Max Level", "200", {}}, {reg::unit, "Unit", "cm", {}}};
  const Dataset device = DatasetFromImage(sim::FactoryRegisters());
  const DatasetComparison comparison = CompareDatasets(device, file);
  ASSERT_FALSE(comparison.failedSide) << comparison.error.toStdString();
  // Every device parameter except Max Level is a row: Unit by its two values, all others as
  // missing from the file.
  ASSERT_EQ(comparison.differences.size(), device.entries.size() - 1);
  for (const DatasetDifference& d : comparison.differences) {
    if (d.reg == reg::unit) {
      EXPECT_EQ(d, (DatasetDifference{reg::unit, "Unit", "mm", "cm"}));
      continue;
    }
    EXPECT_NE(d.reg, reg::maxLevel);
    EXPECT_EQ(d.right, "(missing)") << d.reg;
    EXPECT_EQ(d.note, "missing in the file") << d.reg;
  }
  // Either way round.
  const DatasetComparison reversed = CompareDatasets(file, device);
  ASSERT_EQ(reversed.differences.size(), comparison.differences.size());
  // Swapped, the missing side is the left one, so the first row shows "(missing)" on the left.
  EXPECT_EQ(reversed.differences.front().left, "(missing)");
  EXPECT_NE(DifferencesText(comparison.differences, "device", "file"), "no differences\n");
}

// A side that is no dataset of its parameters is no comparison: never
// zeros or a list's first item standing in for its values.
TEST(DatasetCompare, ASideThatDoesNotApplyIsAnErrorNamingItsEntry) {
  const Dataset good = DatasetFromImage(sim::FactoryRegisters());
  Dataset bad = good;
  for (DatasetEntry& entry : bad.entries) {
    if (entry.reg == reg::unit) {
      entry.value = "km";
      // The words are cleared so the bad value "km" is what the comparison must apply.
      entry.words.clear();
    }
  }
  for (const bool badOnLeft : {false, true}) {
    SCOPED_TRACE(badOnLeft ? "bad on the left" : "bad on the right");
    const DatasetComparison comparison = badOnLeft ? CompareDatasets(bad, good) : CompareDatasets(good, bad);
    ASSERT_TRUE(comparison.failedSide);
    // failedSide is the index of the side that would not apply: 0 for the left, 1 for the right.
    EXPECT_EQ(*comparison.failedSide, badOnLeft ? 0u : 1u);
    EXPECT_TRUE(comparison.differences.empty());
    EXPECT_EQ(comparison.error, "register 4247 \"Unit\": \"km\" is not an item of the list");
  }
}

// A unit holding what the window cannot type is saved all the same: the
// value kept as its words with a flag, loaded again, compared and written
// back as those words, the flag shown beside the value.
TEST(DatasetRawValues, AnOddUnitRoundTripsAsItsWords) {
  struct Case {
    const char* what;
    uint16_t reg;
    std::function<void(RegisterImage&)> make;
    const char* flag;
  };
  // Each case makes one parameter hold what the window cannot type, and gives the flag
  // DatasetFromImage should put on it.
  const Case cases[] = {
      {"a selector outside its list", reg::language, [](RegisterImage& r) { r.language = 0xFFFF; },
       "outside its list"},
      {"a filter level between its items", reg::filterLevel, [](RegisterImage& r) { r.filterLevel = 35; },
       "outside its list"},
      {"a rate not on the list", reg::modbusBaud, [](RegisterImage& r) { r.modbusBaud = 1234; },
       "outside its list"},
      {"a float that is NaN", reg::maxLevel, [](RegisterImage& r) { r.maxLevel = std::nanf(""); }, "not a number"},
      {"an infinite float", reg::dielectricConstant,
       [](RegisterImage& r) { r.dielectricConstant = std::numeric_limits<float>::infinity(); }, "not a number"},
      {"a whole number kept as a fraction", reg::probeLength, [](RegisterImage& r) { r.probeLength = 6000.5f; },
       "not a whole number"},
      {"a count of 2^31 or more", reg::windowLockTime, [](RegisterImage& r) { r.windowLockTime = 0x80000000u; },
       "outside its range"},
      {"an address of 0", reg::modbusId, [](RegisterImage& r) { r.modbusId = 0; }, "outside its range"},
      {"a product text of 0xFF bytes", reg::productText1,
       [](RegisterImage& r) { std::memset(r.productText1, 0xFF, sizeof r.productText1); }, "not a text"},
  };
  const RegisterImage factory = sim::FactoryRegisters();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RegisterImage odd = factory;
    c.make(odd);
    // Dereferenced unchecked, so each case's register must be a dataset parameter.
    const DatasetParameter& parameter = *DatasetParameterAt(c.reg);
    const Dataset saved = DatasetFromImage(odd);
    for (const DatasetEntry& entry : saved.entries) {
      // Only the odd parameter carries a flag; every other entry's raw stays empty.
      EXPECT_EQ(entry.raw, entry.reg == c.reg ? QString::fromUtf8(c.flag) : QString()) << entry.reg;
    }

    // What save writes loads again, the same.
    const QByteArray json = DatasetToJson(saved);
    const DatasetLoad load = DatasetFromJson(json);
    ASSERT_TRUE(load.dataset) << load.error.toStdString();
    EXPECT_EQ(load.dataset->entries, saved.entries);
    RegisterImage image{};
    // Applied to a zeroed image, the loaded words reproduce the odd ones exactly.
    ASSERT_FALSE(ApplyDataset(*load.dataset, image));
    EXPECT_EQ(WordsOf(image, parameter), WordsOf(odd, parameter));

    // Compared with the unit, nothing differs; with a sound unit, the one
    // parameter, its flag beside its value.
    const DatasetComparison same = CompareDatasets(*load.dataset, saved);
    ASSERT_FALSE(same.failedSide) << same.error.toStdString();
    EXPECT_TRUE(same.differences.empty());
    const DatasetComparison other = CompareDatasets(DatasetFromImage(factory), *load.dataset);
    ASSERT_FALSE(other.failedSide) << other.error.toStdString();
    ASSERT_EQ(other.differences.size(), 1u);
    EXPECT_EQ(other.differences[0].reg, c.reg);
    EXPECT_TRUE(other.differences[0].right.endsWith(QStringLiteral(" (%1)").arg(c.flag)))
        << other.differences[0].right.toStdString();

    // The unit itself takes it back as it was; so does a sound unit, as raw
    // words, unless the line would lose the unit by it.
    QString error;
    // Planning onto the odd unit itself changes no register, not even the commit flags.
    const std::optional<RestorePlan> back = PlanRestore(odd, *load.dataset, &error, {.withUnitData = true});
    ASSERT_TRUE(back) << error.toStdString();
    EXPECT_TRUE(back->changedRegisters.empty());
    // Onto a sound unit, address 0 or rate 1234 is refused as unreachable. Every other odd value
    // is planned as its raw words, with the flag in the difference.
    const std::optional<RestorePlan> onto = PlanRestore(factory, *load.dataset, &error, {.withUnitData = true});
    if (c.reg == reg::modbusId || c.reg == reg::modbusBaud) {
      EXPECT_FALSE(onto);
      EXPECT_TRUE(error.endsWith("would leave the unit unreachable")) << error.toStdString();
      continue;
    }
    ASSERT_TRUE(onto) << error.toStdString();
    EXPECT_EQ(WordsOf(onto->after, parameter), WordsOf(odd, parameter));
    ASSERT_EQ(onto->differences.size(), 1u);
    EXPECT_TRUE(onto->differences[0].right.endsWith(QStringLiteral(" (%1)").arg(c.flag)));
  }
}

// The flag lets words the window cannot type through only while the value
// still reads as they show; it is no way around the checks.
TEST(DatasetRawValues, AFlagOnlyKeepsWordsThatShowAsTheValue) {
  RegisterImage odd = sim::FactoryRegisters();
  odd.language = 0xFFFF;
  // The save holds language 0xFFFF as its words, with the flag "outside its list".
  const QByteArray saved = DatasetToJson(DatasetFromImage(odd));
  const auto edited = [&](const std::function<void(QJsonObject&)>& edit) {
    QJsonObject top = QJsonDocument::fromJson(saved).object();
    QJsonArray parameters = top["parameters"].toArray();
    for (qsizetype i = 0; i < parameters.size(); ++i) {
      QJsonObject item = parameters[i].toObject();
      if (item["register"].toInt() != reg::language) continue;
      edit(item);
      parameters[i] = item;
    }
    top["parameters"] = parameters;
    return DatasetFromJson(QJsonDocument(top).toJson());
  };
  // Applies the load to a zeroed image and returns the language word; called only after the load
  // succeeded.
  const auto language = [](const DatasetLoad& load) {
    RegisterImage image{};
    EXPECT_FALSE(ApplyDataset(*load.dataset, image));
    return image.language;
  };

  // Without its flag (a file of an older program) the odd value is refused.
  DatasetLoad load = edited([](QJsonObject& item) { item.remove("raw"); });
  // The refusal names Language at 4245 and shows the words' value, 65535.
  EXPECT_FALSE(load.dataset);
  EXPECT_TRUE(load.error.contains("register 4245 \"Language\": \"65535\" is not an item")) << load.error.toStdString();
  // The value typed over in the file is taken as typed, and its flag goes.
  load = edited([](QJsonObject& item) { item["value"] = "Traditional"; });
  ASSERT_TRUE(load.dataset) << load.error.toStdString();
  // "Traditional" is item 1 of the language list.
  EXPECT_EQ(language(load), 1);
  // Every entry is checked, not only Language.
  for (const DatasetEntry& entry : load.dataset->entries) EXPECT_TRUE(entry.raw.isEmpty()) << entry.reg;
  // Words that are an item after all: a plain value.
  load = edited([](QJsonObject& item) {
    item["value"] = "English";
    item["words"] = QJsonArray{0};
  });
  ASSERT_TRUE(load.dataset) << load.error.toStdString();
  // Words [0] are "English", so they load as a plain item.
  EXPECT_EQ(language(load), 0);
  // A flag with no words to keep: refused as the value it is.
  load = edited([](QJsonObject& item) { item.remove("words"); });
  EXPECT_FALSE(load.dataset);
  // The flag's text is the words' own, whatever the file says.
  load = edited([](QJsonObject& item) { item["raw"] = "anything"; });
  ASSERT_TRUE(load.dataset) << load.error.toStdString();
  // The raw words are kept as 0xFFFF, and the flag is recomputed from them.
  EXPECT_EQ(language(load), 0xFFFF);
  for (const DatasetEntry& entry : load.dataset->entries) {
    if (entry.reg == reg::language) {
      EXPECT_EQ(entry.raw, "outside its list");
    }
  }
}

// Another unit of the same model: its own calibration, echo markers and
// product texts, and one configuration parameter set otherwise.
RegisterImage ReplacementUnit() {
  // Starts from the factory image and changes eight unit-specific parameters plus Max Level, the
  // one configuration value.
  RegisterImage unit = sim::FactoryRegisters();
  unit.SetText(reg::productText2, 7, "TDR6-CA-2");
  unit.lowCount = 1187.25f;
  unit.lowPosition = 1010;
  unit.probeEndCount = 6712;
  unit.probeEndValue = 5990;
  unit.spanValue = 0.8842f;
  unit.dac[1] = static_cast<uint16_t>(unit.dac[1] + 37);
  unit.echoMarker[1] = static_cast<uint16_t>(unit.echoMarker[1] + 12);
  unit.maxLevel = 450.0f;
  return unit;
}

TEST(DatasetUnitData, CalibrationAndIdentityStayWithTheUnitUnlessAsked) {
  struct Case {
    const char* what;
    uint16_t reg;
    bool unitSpecific;
  };
  const Case cases[] = {
      {"product text", reg::productText2, true},
      {"distance calibration, float", reg::lowCount, true},
      {"distance calibration, word", reg::lowPosition, true},
      {"probe end count", reg::probeEndCount, true},
      {"probe end value", reg::probeEndValue, true},
      {"span", reg::spanValue, true},
      {"current calibration (DAC code)", reg::dac + 1, true},
      {"echo marker", reg::echoMarker + 1, true},
      {"configuration, float", reg::maxLevel, false},
      {"configuration the calibration also writes", reg::probeLength, false},
      {"configuration, item", reg::unit, false},
      {"communication", reg::modbusId, false},
  };
  const Dataset file = DatasetFromImage(sim::FactoryRegisters());
  const RegisterImage unit = ReplacementUnit();
  // Both plan modes run over the same file and unit.
  for (const bool withUnitData : {false, true}) {
    QString error;
    const std::optional<RestorePlan> plan = PlanRestore(unit, file, &error, {.withUnitData = withUnitData});
    ASSERT_TRUE(plan) << error.toStdString();
    for (const Case& c : cases) {
      const DatasetParameter* parameter = DatasetParameterAt(c.reg);
      ASSERT_NE(parameter, nullptr) << c.what;
      EXPECT_EQ(parameter->unitSpecific, c.unitSpecific) << c.what;
      // A parameter ends as the file has it when it is written: configuration always, unit data
      // only with withUnitData. Otherwise it keeps the replacement's words.
      const bool written = withUnitData || !c.unitSpecific;
      const RegisterImage& expected = written ? sim::FactoryRegisters() : unit;
      EXPECT_EQ(WordsOf(plan->after, *parameter), WordsOf(expected, *parameter))
          << c.what << (withUnitData ? " (with unit data)" : "");
    }
    // Every difference is listed; those left out say why.
    QStringList notes;
    // An empty note means the difference was written, so "written" stands in for it.
    for (const DatasetDifference& d : plan->differences) {
      notes << QStringLiteral("%1 %2").arg(d.reg).arg(d.note.isEmpty() ? "written" : d.note);
    }
    const QString left = withUnitData ? "written" : "unit-specific, not written";
    // Nine differences in register order: product text 4218, Max Level 4233, then the seven
    // calibration and marker registers from 4261 to 4282. Only Max Level is written when unit data
    // is left out.
    EXPECT_EQ(notes, (QStringList{"4218 " + left, "4233 written", "4261 " + left, "4263 " + left, "4264 " + left,
                                  "4265 " + left, "4266 " + left, "4269 " + left, "4282 " + left}));
    EXPECT_EQ(WrittenDifferences(*plan), withUnitData ? 9u : 1u);
    // Without unit data the only changed word is maxLevel + 1. 450.0 (0x43E10000) and 200.0
    // (0x43480000) share a zero low word, and the two commit flags follow.
    if (!withUnitData) {
      const QString text = DifferencesText(plan->differences, "device", "file");
      EXPECT_TRUE(text.contains("Low Count") && text.contains("(unit-specific, not written)")) << text.toStdString();
      // Only the configuration and the commit flags change.
      EXPECT_EQ(plan->changedRegisters,
                (std::vector<uint16_t>{reg::maxLevel + 1, reg::commitFlag0, reg::commitFlag1}));
    }
  }
}

TEST(DatasetUnitData, AFileOfOnlyUnitDataWritesNothingAndABadUnitEntryStillRefusesIt) {
  const RegisterImage unit = ReplacementUnit();
  Dataset file;
  file.entries = {{reg::lowCount, "Low Count", "900.00", {}}, {reg::dac, "DAC Out1 4mA", "1234", {}}};
  QString error;
  // Called without options, so unit data is left out.
  std::optional<RestorePlan> plan = PlanRestore(unit, file, &error);
  ASSERT_TRUE(plan) << error.toStdString();
  EXPECT_EQ(plan->differences.size(), 2u);
  // Both entries are listed as differences, yet no register changes, not even the commit flags.
  EXPECT_TRUE(plan->changedRegisters.empty());

  // Left out is not unchecked: a file with a bad entry is refused whole.
  file.entries.push_back({reg::echoMarker, "Max", "many", {}});
  // The third entry, "many" at the echo marker (4281), refuses the whole plan, though that entry
  // would not be written.
  EXPECT_FALSE(PlanRestore(unit, file, &error));
  EXPECT_TRUE(error.startsWith("register 4281 \"Max\"")) << error.toStdString();
}

TEST(RecipeUnitData, ARecipeCarriesNoUnitDataAndIgnoresItWithANote) {
  Recipe recipe;
  recipe.model = "TDR6-CA";
  recipe.dataset = DatasetFromImage(sim::FactoryRegisters());
  // RecipeToJson leaves every unit-specific parameter out of the recipe's dataset.
  const QByteArray json = RecipeToJson(recipe);
  QStringList written;
  for (const QJsonValue& item : QJsonDocument::fromJson(json).object()["dataset"].toObject()["parameters"].toArray()) {
    written << item.toObject()["name"].toString();
  }
  EXPECT_TRUE(written.contains("Max Level"));
  // Each name stands for one unit-specific parameter: Low Count, the product text label, a DAC
  // code and an echo marker.
  for (const char* unitData : {"Low Count", "產品型號", "DAC Out1 4mA", "Max"}) {
    EXPECT_FALSE(written.contains(QString::fromUtf8(unitData))) << unitData;
  }

  // A file written by hand (or by an older program) with unit data loads,
  // without it, naming what it left out.
  QJsonObject top = QJsonDocument::fromJson(json).object();
  QJsonObject dataset = top["dataset"].toObject();
  QJsonArray parameters = dataset["parameters"].toArray();
  // Adds two unit-specific entries by hand, with values that would otherwise load.
  parameters.append(QJsonObject{{"register", reg::lowCount}, {"name", "Low Count"}, {"value", "1100.00"}});
  parameters.append(QJsonObject{{"register", reg::dac + 3}, {"name", "DAC Out2 20mA"}, {"value", "40000"}});
  dataset["parameters"] = parameters;
  top["dataset"] = dataset;
  const RecipeLoad load = RecipeFromJson(QJsonDocument(top).toJson());
  ASSERT_TRUE(load.recipe) << load.error.toStdString();
  // Each dropped entry is named by register and name, in file order, and the load still succeeds.
  EXPECT_EQ(load.recipe->ignored,
            (QStringList{"register 4261 \"Low Count\"", "register 4271 \"DAC Out2 20mA\""}));
  for (const DatasetEntry& entry : load.recipe->dataset.entries) {
    // Only configuration entries remain in the loaded dataset.
    EXPECT_FALSE(DatasetParameterAt(entry.reg)->unitSpecific) << entry.name.toStdString();
  }
}

// Each setting is held to the field that takes it when the recipe loads,
// not when a run reads the field: a whole number where the procedures read
// one, a number of their range.
TEST(RecipeSettings, EachValueIsCheckedAsItsField) {
  // Builds a recipe file whose settings list holds only this one setting, then loads it.
  const auto recipe = [](int field, const char* name, QJsonValue value) {
    Recipe base;
    base.model = "TDR6-CA";
    QJsonObject top = QJsonDocument::fromJson(RecipeToJson(base)).object();
    top["settings"] = QJsonArray{QJsonObject{{"field", field}, {"name", name}, {"value", value}}};
    return RecipeFromJson(QJsonDocument(top).toJson());
  };
  // Integer fields take a whole JSON number or its text. "6000.5", "1e3" and "250.0" are refused
  // as text that is no integer. 3000000000 exceeds 2147483647, and -100 is below 0. Float fields
  // refuse 1e39, beyond a float's largest value of about 3.4e38, as well as a negative tolerance
  // and a non-number.
  const struct {
    int field;
    const char* name;
    QJsonValue value;
    const char* refusal;  // empty: loads
  } cases[] = {
      {54, "Probe Length", "6000", ""},
      {54, "Probe Length", 6000, ""},
      {54, "Probe Length", "6000.5", "setting 54 \"Probe Length\": '6000.5' is not a valid integer value"},
      {54, "Probe Length", 6000.5, "setting 54 \"Probe Length\": '6000.5' is not a valid integer value"},
      {60, "Distance", "1e3", "setting 60 \"Distance\": '1e3' is not a valid integer value"},
      {61, "Interval", "250.0", "setting 61 \"Interval\": '250.0' is not a valid integer value"},
      {65, "Interval", "-100", "setting 65 \"Interval\": -100 is out of range (0-2147483647)"},
      {57, "Delay Time", "3000000000", "setting 57 \"Delay Time\": '3000000000' is not a valid integer"},
      {53, "Motor Offset", "225", ""},
      {68, "Delay Time", "", "setting 68 \"Delay Time\": '' is not a valid integer value"},
      {63, "Accuracy", "0.002", ""},
      {63, "Accuracy", "1e39", "setting 63 \"Accuracy\": 1e39 is out of range"},
      {66, "Tolerance", "5.000", ""},
      {66, "Tolerance", "-1.5", "setting 66 \"Tolerance\": -1.5 is out of range"},
      {66, "Tolerance", "five", "setting 66 \"Tolerance\": 'five' is not a valid floating point value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.name).arg(c.value.toVariant().toString()).toStdString());
    const RecipeLoad load = recipe(c.field, c.name, c.value);
    // An empty refusal means the setting must load, and be the recipe's only setting.
    if (*c.refusal == '\0') {
      ASSERT_TRUE(load.recipe) << load.error.toStdString();
      ASSERT_EQ(load.recipe->settings.size(), 1u);
      continue;
    }
    EXPECT_FALSE(load.recipe);
    // The refusal must open with the setting's field number and name.
    EXPECT_TRUE(load.error.startsWith(QString::fromUtf8(c.refusal))) << load.error.toStdString();
  }
}

}  // namespace
}  // namespace tavro
