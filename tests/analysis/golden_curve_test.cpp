// The golden curve of good units, its file, and a fresh curve's check
// against it, on synthetic curves.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <functional>
#include <set>
#include <string>

#include "analysis/model/echo_check.h"
#include "analysis/model/golden_curve.h"
#include "tests/analysis/synthetic_curve.h"

namespace tavro::test {
namespace {

// Four marker sample indexes for the good units, each one beside a pulse of GoodScene; a 0 entry,
// as in later cases, stands for an echo without a marker.
const EchoMarkerSet kMarkers{1200, 2100, 3001, 5200};

// Four Gaussian pulses as (sample position, counts above the 2048 baseline); the fractional
// positions put three of the peaks between two samples rather than on one.
std::vector<Pulse> GoodScene() { return {{1200, 1650}, {2100.4, 900}, {3000.7, 270}, {5200.2, 400}}; }

// A good unit covers samples 1000-5999 (5000 samples from 1000) with noise of up to 5 counts
// either way; each seed gives different but repeatable noise.
EchoCurve GoodUnit(uint32_t seed) { return SyntheticCurve(1000, 5000, GoodScene(), kMarkers, 5, seed); }

// Golden curve of five good units (seeds 1-5) with a margin of 30 counts; EXPECT rather than
// ASSERT because gtest's ASSERT macros return from the function and so only compile in functions
// returning void.
GoldenCurve GoodGolden() {
  std::vector<EchoCurve> curves;
  for (uint32_t seed = 1; seed <= 5; ++seed) curves.push_back(GoodUnit(seed));
  GoldenBuild build = BuildGoldenCurve("TDR6-CA", curves, 30);
  EXPECT_TRUE(build.golden.has_value()) << build.error.toStdString();
  return *build.golden;
}

// Names of the failing measurements as a set, so a case compares them without regard to order or
// to how many measurements pass.
std::set<std::string> Failed(const EchoCheck& check) {
  std::set<std::string> failed;
  for (const auto& m : check.measurements) {
    if (!m.pass) failed.insert(m.name.toStdString());
  }
  return failed;
}

TEST(GoldenCurve, MedianAndBandOfTheGoodCurves) {
  // Three 4-sample curves from index 100 with no pulses; only their markers matter here, since
  // their samples are replaced below.
  const std::vector<EchoCurve> curves{
      SyntheticCurve(100, 4, {}, {1, 2, 3, 0}), SyntheticCurve(100, 4, {}, {1, 4, 3, 0}),
      SyntheticCurve(100, 4, {}, {1, 3, 5, 0})};
  // Hand-set samples make the band exact: per index the median of the three, lower as the smallest
  // minus the margin 5, upper as the largest plus 5; index 2 holds 30, 20, 25, giving median 25,
  // lower 20-5=15 and upper 30+5=35.
  std::vector<EchoCurve> shaped = curves;
  shaped[0].samples = {10, 20, 30, 40};
  shaped[1].samples = {14, 20, 20, 41};
  shaped[2].samples = {12, 26, 25, 39};
  const GoldenBuild build = BuildGoldenCurve("M", shaped, 5);
  ASSERT_TRUE(build.golden) << build.error.toStdString();
  const GoldenCurve& g = *build.golden;
  EXPECT_EQ(g.firstIndex, 100);
  EXPECT_EQ(g.curves, 3);
  EXPECT_EQ(g.median, (std::vector<double>{12, 20, 25, 40}));
  EXPECT_EQ(g.lower, (std::vector<double>{5, 15, 15, 34}));
  EXPECT_EQ(g.upper, (std::vector<double>{19, 31, 35, 46}));
  // Each marker is the median of that marker over the curves: the second entries 2, 4, 3 give 3,
  // the third entries 3, 3, 5 give 3.
  EXPECT_EQ(g.markers, (EchoMarkerSet{1, 3, 3, 0}));

  // An even count takes the middle two's mean.
  shaped.push_back(shaped[0]);
  // A fourth curve, copied from the first and then reshaped, makes the count even: index 0 holds
  // 10, 14, 12, 16, sorted 10, 12, 14, 16, so the median is (12+14)/2 = 13; index 2 holds 30, 20,
  // 25, 30, giving (25+30)/2 = 27.5.
  shaped[3].samples = {16, 20, 30, 40};
  // A margin of 0 is accepted; only a negative one is refused.
  EXPECT_EQ(BuildGoldenCurve("M", shaped, 0).golden->median, (std::vector<double>{13, 20, 27.5, 40}));
}

// Each case breaks one rule of BuildGoldenCurve and must give no golden curve and an error
// containing the listed text.
TEST(GoldenCurve, RefusesWhatMakesNoGoldenCurve) {
  const struct {
    std::string name;
    QString model;
    std::vector<EchoCurve> curves;
    double margin;
    std::string error;
  } cases[] = {
      {"two curves", "M", {GoodUnit(1), GoodUnit(2)}, 30, "at least 3 good units, not 2"},
      {"no model", "", {GoodUnit(1), GoodUnit(2), GoodUnit(3)}, 30, "needs a model name"},
      {"another window",
       "M",
       {GoodUnit(1), GoodUnit(2), SyntheticCurve(1000, 4999, GoodScene(), kMarkers)},
       30,
       "curve 3 covers samples 1000-5998, curve 1 1000-5999"},
      {"negative margin", "M", {GoodUnit(1), GoodUnit(2), GoodUnit(3)}, -1, "margin must be 0 or more"},
      {"empty curves", "M", {EchoCurve{}, EchoCurve{}, EchoCurve{}}, 30, "curve 1 holds no samples"},
  };
  // The third curve of "another window" has 4999 samples, so it ends at 5998 while curve 1 ends at
  // 5999; curves are counted from 1 in the messages, and with three empty curves the first one is
  // named.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const GoldenBuild build = BuildGoldenCurve(c.model, c.curves, c.margin);
    EXPECT_FALSE(build.golden);
    // A substring search lets the message carry more than the listed text.
    EXPECT_NE(build.error.toStdString().find(c.error), std::string::npos) << build.error.toStdString();
  }
}

// Seeds 10-14 differ from the golden curve's seeds 1-5, so each unit brings noise the band was not
// built from.
TEST(EchoCheck, GoodUnitsPass) {
  const GoldenCurve golden = GoodGolden();
  for (uint32_t seed = 10; seed < 15; ++seed) {
    SCOPED_TRACE(seed);
    const EchoCurve unit = GoodUnit(seed);
    const EchoCheck check = CheckEcho(unit.View(), golden);
    ASSERT_TRUE(check.error.isEmpty()) << check.error.toStdString();
    EXPECT_TRUE(check.pass);
    EXPECT_EQ(Failed(check), std::set<std::string>{});
    ASSERT_EQ(check.measurements.size(), 7u) << "the band, and position and amplitude of three echoes";
    EXPECT_EQ(check.measurements[0].name, "inside band");
    // The band share is the first measurement and reads 100 here, every sample of a good unit
    // lying inside the band.
    EXPECT_DOUBLE_EQ(*check.measurements[0].value, 100.0);
    // A good unit has no sample ranges reported outside the band.
    EXPECT_TRUE(check.outside.empty());
  }
}

// Each fault fails exactly the measurement concerned.
TEST(EchoCheck, EachFaultFailsItsOwnMeasurement) {
  // Each case changes one thing in the good scene and moves its marker with it; 48 samples read as
  // 12 mm, so the 4-sample move of the end echo is 1 mm, inside its limits of -2 to 2 mm. The echo
  // at 2100.4 is judged as the first echo and the one at 3000.7 as the second; the extra echo at
  // 4200 has no marker and shows only in the band share.
  const GoldenCurve golden = GoodGolden();
  const struct {
    std::string name;
    std::vector<Pulse> scene;
    EchoMarkerSet markers;
    std::set<std::string> failed;
  } cases[] = {
      {"end echo 12 mm early",
       {{1200, 1650}, {2100.4, 900}, {3000.7, 270}, {5152.2, 400}},
       {1200, 2100, 3001, 5152},
       {"end echo position"}},
      {"end echo 1 mm on: within its limits",
       {{1200, 1650}, {2100.4, 900}, {3000.7, 270}, {5204.2, 400}},
       {1200, 2100, 3001, 5204},
       {}},
      {"level echo weaker",
       {{1200, 1650}, {2100.4, 600}, {3000.7, 270}, {5200.2, 400}},
       kMarkers,
       {"first echo amplitude"}},
      {"second echo stronger",
       {{1200, 1650}, {2100.4, 900}, {3000.7, 400}, {5200.2, 400}},
       kMarkers,
       {"second echo amplitude"}},
      {"an extra echo",
       {{1200, 1650}, {2100.4, 900}, {3000.7, 270}, {4200, 300}, {5200.2, 400}},
       kMarkers,
       {"inside band"}},
      {"end echo gone",
       {{1200, 1650}, {2100.4, 900}, {3000.7, 270}},
       {1200, 2100, 3001, 0},
       {"end echo position", "end echo amplitude"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case uses seed 21, so the noise is the same in each and only the scene differs.
    const EchoCurve unit = SyntheticCurve(1000, 5000, c.scene, c.markers, 5, 21);
    const EchoCheck check = CheckEcho(unit.View(), golden);
    ASSERT_TRUE(check.error.isEmpty());
    EXPECT_EQ(Failed(check), c.failed);
    // The overall pass holds exactly when no measurement fails.
    EXPECT_EQ(check.pass, c.failed.empty());
  }
}

// The second echo within 100 mm of a stronger first echo: both the golden
// curve and the unit must judge the second echo itself, or a unit whose
// second echo is weak, moved or gone passes (its frame is no part of the
// band either).
TEST(EchoCheck, ASecondEchoBesideAStrongerFirstIsJudgedItself) {
  // Markers for a scene whose second echo sits at 2350, 250 samples after the first echo at
  // 2100.4, rather than at 3000.7 as in the good scene.
  const EchoMarkerSet markers{1200, 2100, 2350, 5200};
  // Builds the scene; a height of 0 or less leaves the second echo out entirely.
  const auto scene = [](double secondAt, double secondHeight) {
    std::vector<Pulse> pulses{{1200, 1650}, {2100.4, 900}, {5200.2, 400}};
    if (secondHeight > 0) pulses.push_back({secondAt, secondHeight});
    return pulses;
  };
  std::vector<EchoCurve> good;
  for (uint32_t seed = 1; seed <= 5; ++seed) {
    good.push_back(SyntheticCurve(1000, 5000, scene(2350.3, 270), markers, 5, seed));
  }
  const GoldenBuild build = BuildGoldenCurve("TDR6-CA", good, 30);
  ASSERT_TRUE(build.golden) << build.error.toStdString();
  // The golden curve's own peaks, found once and handed to every CheckEcho call below, must hold a
  // second peak within one sample of where it was put.
  const EchoPeaks goldenPeaks = GoldenPeaks(*build.golden);
  ASSERT_TRUE(goldenPeaks.second);
  EXPECT_NEAR(goldenPeaks.second->position, 2350.3, 1.0);

  // Halving the height to 135 fails only the amplitude; moving it 40 samples to 2390.3 is 10 mm
  // and fails only the position; with the pulse gone both fail, whether its marker stays at 2350
  // or is 0.
  const struct {
    std::string name;
    std::vector<Pulse> scene;
    EchoMarkerSet markers;
    std::set<std::string> failed;
  } cases[] = {
      {"a good unit", scene(2350.3, 270), markers, {}},
      {"second echo weak", scene(2350.3, 135), markers, {"second echo amplitude"}},
      {"second echo 10 mm on", scene(2390.3, 270), {1200, 2100, 2390, 5200}, {"second echo position"}},
      {"second echo gone, its marker left", scene(0, 0), markers, {"second echo position", "second echo amplitude"}},
      {"second echo gone, no marker", scene(0, 0), {1200, 2100, 0, 5200},
       {"second echo position", "second echo amplitude"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const EchoCurve unit = SyntheticCurve(1000, 5000, c.scene, c.markers, 5, 21);
    // The golden peaks computed above are passed in along with the golden curve.
    const EchoCheck check = CheckEcho(unit.View(), *build.golden, goldenPeaks);
    ASSERT_TRUE(check.error.isEmpty());
    EXPECT_EQ(Failed(check), c.failed);
    EXPECT_EQ(check.pass, c.failed.empty());
  }
}

// The end echo is 48 samples early and 300 counts high instead of 400, so its position reads -12
// mm against limits of -2 and 2, and its amplitude reads (300-400)/400 = -25 %.
TEST(EchoCheck, MeasurementsCarryTheirValuesAndLimits) {
  const GoldenCurve golden = GoodGolden();
  const EchoCurve unit = SyntheticCurve(1000, 5000, {{1200, 1650}, {2100.4, 900}, {3000.7, 270}, {5152.2, 300}},
                                        {1200, 2100, 3001, 5152}, 5, 21);
  const EchoCheck check = CheckEcho(unit.View(), golden);
  // Looks a measurement up by name; an absent name fails the test and yields a default measurement
  // so the checks below still run.
  const auto find = [&](const char* name) {
    for (const auto& m : check.measurements) {
      if (m.name == QLatin1String(name)) return m;
    }
    ADD_FAILURE() << name;
    return EchoCheckMeasurement{};
  };
  const EchoCheckMeasurement position = find("end echo position");
  EXPECT_NEAR(*position.value, -12.0, 0.25);
  EXPECT_EQ(position.unit, "mm");
  EXPECT_EQ(position.low, -2.0);
  EXPECT_EQ(position.high, 2.0);
  const EchoCheckMeasurement amplitude = find("end echo amplitude");
  EXPECT_NEAR(*amplitude.value, -25.0, 1.0);
  EXPECT_EQ(amplitude.unit, "%");
  EXPECT_FALSE(amplitude.pass);
  // Where the curve leaves the band: around both the old and the new place
  // of the end echo, nowhere else.
  ASSERT_FALSE(check.outside.empty());
  // Every out-of-band range lies within 5100-5250, which spans both the old end echo at 5200.2 and
  // the new one at 5152.2.
  for (const SampleRange& r : check.outside) {
    EXPECT_GE(r.from, 5100);
    EXPECT_LE(r.to, 5250);
  }
}

// A curve must cover the golden window 1000-5999: one from 0 to 7999 covers it and passes, while
// one ending at 4999 gets an error naming both ranges and no measurements at all.
TEST(EchoCheck, CurveMustCoverTheGoldenWindow) {
  const GoldenCurve golden = GoodGolden();
  const EchoCurve wider = SyntheticCurve(0, 8000, GoodScene(), kMarkers, 5, 3);
  EXPECT_TRUE(CheckEcho(wider.View(), golden).pass);
  const EchoCurve shorter = SyntheticCurve(1000, 4000, GoodScene(), kMarkers, 5, 3);
  const EchoCheck check = CheckEcho(shorter.View(), golden);
  EXPECT_TRUE(check.measurements.empty());
  EXPECT_FALSE(check.pass);
  EXPECT_EQ(check.error, "the curve covers samples 1000-4999, the golden curve of TDR6-CA needs 1000-5999");
}

// Both the JSON round trip and the file round trip must give back a golden curve equal to the one
// built.
TEST(GoldenFile, RoundTripsThroughItsFile) {
  const GoldenCurve golden = GoodGolden();
  const GoldenBuild back = GoldenFromJson(GoldenToJson(golden));
  ASSERT_TRUE(back.golden) << back.error.toStdString();
  EXPECT_EQ(*back.golden, golden);

  QTemporaryDir dir;
  const auto path = GoldenFilePath(dir.path(), "TDR6-CA");
  ASSERT_TRUE(path);
  EXPECT_EQ(*path, dir.path() + "/TDR6-CA.golden");
  // A save that works gives back nothing that tests true.
  EXPECT_FALSE(SaveGoldenFile(*path, golden));
  const GoldenBuild loaded = LoadGoldenFile(*path);
  ASSERT_TRUE(loaded.golden) << loaded.error.toStdString();
  EXPECT_EQ(*loaded.golden, golden);

  // A missing file gives no golden curve and an error that begins with its path.
  const GoldenBuild missing = LoadGoldenFile(dir.path() + "/none.golden");
  EXPECT_FALSE(missing.golden);
  EXPECT_TRUE(missing.error.startsWith("cannot read " + dir.path() + "/none.golden")) << missing.error.toStdString();
}

// The file name is the model name with ".golden" added, so names that are empty, start with a dot,
// or hold either slash, a colon or a control character get no path; other names, non-ASCII ones
// too, are kept as they are.
TEST(GoldenFile, ModelNamesThatAreNoFileNameHaveNoPath) {
  for (const char* model : {"", ".", "..", "../up", "a/b", "a\\b", ".hidden", "x:y", "tab\there"}) {
    EXPECT_FALSE(GoldenFilePath("/recipes", QString::fromUtf8(model))) << model;
  }
  EXPECT_EQ(GoldenFilePath("/recipes", QStringLiteral("型號 A-1")), QStringLiteral("/recipes/型號 A-1.golden"));
}

TEST(GoldenFile, BadFilesAreRefusedNamingTheFirstBadEntry) {
  // Three flat 3-sample curves from index 10 with no noise: every sample is the 2048 baseline, so
  // with margin 5 the band runs from 2043 to 2053 over samples 10-12.
  const GoldenCurve small = *BuildGoldenCurve(
      "M", {SyntheticCurve(10, 3, {}, {}), SyntheticCurve(10, 3, {}, {}), SyntheticCurve(10, 3, {}, {})}, 5).golden;
  const QJsonObject good = QJsonDocument::fromJson(GoldenToJson(small)).object();
  using Edit = std::function<void(QJsonObject&)>;
  // In "median outside its band" the lower value 2049 at list index 1 belongs to sample 10+1 = 11
  // and lies above the median 2048; in "past the curve's end" 3 samples from 29998 end at 30000,
  // the index that "marker off the curve" also refuses.
  const struct {
    std::string name;
    Edit edit;
    std::string error;
  } cases[] = {
      {"another format", [](QJsonObject& o) { o["format"] = "tavro-recipe"; }, "not a golden curve file"},
      {"newer version", [](QJsonObject& o) { o["version"] = 2; }, "version 2 is newer than this program reads (1)"},
      {"no version", [](QJsonObject& o) { o.remove("version"); }, "\"version\" is missing"},
      {"no model", [](QJsonObject& o) { o["model"] = ""; }, "\"model\" is missing or empty"},
      {"first not an index", [](QJsonObject& o) { o["first"] = -1; }, "\"first\" is missing or not a sample index"},
      {"negative margin", [](QJsonObject& o) { o["margin"] = -3; }, "\"margin\" is missing or not a number of 0 or more"},
      {"three markers", [](QJsonObject& o) { o["markers"] = QJsonArray{1, 2, 3}; }, "must list 4 sample indexes"},
      {"marker off the curve", [](QJsonObject& o) { o["markers"] = QJsonArray{1, 2, 30000, 0}; },
       "markers[2] is not a sample index"},
      {"no limits", [](QJsonObject& o) { o.remove("limits"); }, "\"limits\" is missing"},
      {"zero position limit",
       [](QJsonObject& o) {
         // The limits are a nested object: because toObject returns a copy, one key is changed in
         // that copy and the copy is written back.
         QJsonObject l = o["limits"].toObject();
         l["positionMm"] = 0;
         o["limits"] = l;
       },
       "limits: \"positionMm\" is missing or not a positive number"},
      {"share above 100",
       [](QJsonObject& o) {
         QJsonObject l = o["limits"].toObject();
         l["insideBandMin"] = 101;
         o["limits"] = l;
       },
       "limits: \"insideBandMin\" is above 100 %"},
      {"a text among the samples", [](QJsonObject& o) { o["median"] = QJsonArray{2048, "x", 2048}; },
       "median[1] is not a number"},
      {"no upper", [](QJsonObject& o) { o.remove("upper"); }, "\"upper\" is missing or not a list"},
      {"short lower", [](QJsonObject& o) { o["lower"] = QJsonArray{2000, 2000}; },
       "\"lower\" (2) and \"upper\" (3) must hold as many samples as \"median\" (3)"},
      {"empty", [](QJsonObject& o) {
         // Emptying all three lists keeps their lengths equal, so the empty median is what gets
         // reported.
         for (const char* key : {"median", "lower", "upper"}) o[QLatin1String(key)] = QJsonArray{};
       },
       "\"median\" holds no samples"},
      {"median outside its band", [](QJsonObject& o) { o["lower"] = QJsonArray{2043, 2049, 2043}; },
       "sample 11: the median 2048 is not between lower 2049 and upper 2053"},
      {"past the curve's end", [](QJsonObject& o) { o["first"] = 29998; }, "samples 29998-30000 leave the curve"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy of the valid object per case, so the edits do not pile up.
    QJsonObject edited = good;
    c.edit(edited);
    const GoldenBuild load = GoldenFromJson(QJsonDocument(edited).toJson());
    EXPECT_FALSE(load.golden);
    EXPECT_NE(load.error.toStdString().find(c.error), std::string::npos) << load.error.toStdString();
  }
  // Empty text, broken JSON, an array and an object with only a format and a version are all
  // refused.
  for (const char* text : {"", "{", "[1, 2]", "{\"format\": \"tavro-echo-golden\", \"version\": 1}"}) {
    EXPECT_FALSE(GoldenFromJson(QByteArray(text)).golden) << text;
  }
  // The unedited object still loads, so each refusal above comes from its edit alone.
  EXPECT_TRUE(GoldenFromJson(QJsonDocument(good).toJson()).golden);
}

}  // namespace
}  // namespace tavro::test
