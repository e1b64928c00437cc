// The echo check as the one-button run's last step, through button 11 on
// the simulated bench with the records open: skipped without a golden
// curve; with one, a good unit passes and a unit with a curve flaw fails on
// exactly the measurement concerned, the run's outcome with it; the unit's
// curve kept with its run.
#include <QDir>
#include <QLineSeries>
#include <QFile>
#include <QApplication>
#include <QImage>
#include <QPointer>
#include <algorithm>
#include <set>
#include <string>

#include "analysis/model/curve_blob.h"
#include "connection/control/link_objects.h"
#include "analysis/model/golden_curve.h"
#include "analysis/view/echo_overlay.h"
#include "app/main_window/tform1.h"
#include "app/records/records_window.h"
#include "datasets/device/recipe_state.h"
#include "datasets/model/dataset_parameters.h"
#include "datasets/model/recipe.h"
#include "echo/echo_state.h"
#include "procedures/echo_check_step.h"
#include "procedures/procedure_state.h"
#include "records/recorder/recorder.h"
#include "records/recorder/records_state.h"
#include "records/store/local_store.h"
#include "reports/reports_state.h"
#include "reports/workbook.h"
#include "tests/procedures/qc_fixture.h"
#include "tests/records/records_fixture.h"
#include "widgets/main_window_handles.h"
#include "widgets/window_controls.h"

namespace tavro::test {
namespace {

const QString kModel = QStringLiteral("TDR1-SIM");

// The report's cells go nowhere: the office is not what these tests are about.
class NullWorkbook : public Workbook {
 public:
  void SelectSheet(int) override {}
  void SetCell(int, int, const CellValue&) override {}
  void RuleCells(const CellRange&) override {}
  void SetPrintArea(const CellRange&) override {}
  std::string SaveAs(const std::string& path) override {
    QFile file(QString::fromStdString(path));
    if (file.open(QIODevice::WriteOnly)) file.write("a workbook");
    return path;
  }
  void Quit() override {}
};

class EchoCheckRunTest : public QcBenchTest {
 protected:
  void SetUp() override {
    QcBenchTest::SetUp();
    OpenRecords({.folder = exeDir->path()});
    reportsState().openTemplate = [](const std::string&) { return std::make_unique<NullWorkbook>(); };
    echoState().Reset();
    // A 3 m probe: the level echo at the QC test's last position and the
    // probe's end both in reach of a short window.
    bench->transmitter().Edit([](RegisterImage& r) { r.probeLength = 3000.0f; });
    ShortOneButtonPlan();
    // The line works to a recipe of the unit as it stands.
    QDir().mkpath(RecipeFolder());
    recipeState().active = Recipe{kModel, {}, {}, DatasetFromImage(bench->transmitter().Registers())};
    recipeState().activeFile = RecipeFolder() + "/" + kModel + ".json";
  }
  void TearDown() override {
    CloseRecords();
    recipeState().Reset();
    echoState().Reset();
    QcBenchTest::TearDown();
  }
  QString RecipeFolder() const { return exeDir->path() + kRecipeFolderName; }
  QString GoldenFile() const { return RecipeFolder() + "/" + kModel + kGoldenSuffix; }
  QStringList Sql(const QString& sql) {
    EXPECT_TRUE(FlushRecords(10000));
    return Sqlite3(exeDir->path() + kRecordsFileName, sql);
  }
  // Button 11 to its end; the one-button run's outcome and message. The
  // curve's read left the Modbus link closed, as "Get ADC" does: the next
  // unit is connected again.
  QString RunChain() {
    if (!transmitterLink().IsOpen()) OpenTransmitterLink();
    ClickButton(11);
    EXPECT_EQ(ButtonCaption(11), "懶人按鈕") << LogLines().join('\n').toStdString();
    const QStringList last = Sql("SELECT outcome || '|' || message FROM runs WHERE kind = 'one_button'"
                                 " ORDER BY rowid DESC LIMIT 1");
    return last.value(0);
  }
  QStringList LastEchoStep() {
    return Sql("SELECT m.name || '|' || m.verdict || '|' || coalesce(m.text, '') FROM measurements m WHERE"
               " m.run_id = (SELECT id FROM runs WHERE kind = 'one_button' ORDER BY rowid DESC LIMIT 1)"
               " AND m.step = 'echo check' ORDER BY m.seq");
  }
  // Good units' curves where the run ends (the target at its last QC
  // position), in a window round the level echo and the probe's end, made
  // the model's golden curve.
  void MakeGolden() {
    const std::optional<EchoCurve> probe = FetchEchoCurve(0, 400);
    ASSERT_TRUE(probe);
    const int level = probe->markers[kMarkerFirst], end = probe->markers[kMarkerEnd];
    ASSERT_GT(level, 0);
    ASSERT_GT(end, level + 2000);
    from = level - 1000;
    count = std::min<int64_t>(end + 1000, 30000) - from;
    extraMm = ((level + end) / 2.0 - probe->markers[kMarkerMax]) / kEchoSamplesPerMm;
    std::vector<EchoCurve> good;
    for (int unit = 0; unit < 4; ++unit) {
      std::optional<EchoCurve> curve = FetchEchoCurve(from, count);
      ASSERT_TRUE(curve);
      good.push_back(std::move(*curve));
    }
    const GoldenBuild build = BuildGoldenCurve(kModel, good, 30);
    ASSERT_TRUE(build.golden) << build.error.toStdString();
    ASSERT_FALSE(SaveGoldenFile(GoldenFile(), *build.golden));
  }
  static int Points(EchoOverlay which) { return mainWindow().echo_overlays[which]->count(); }
  // The outside steps' raises: where the curve leaves the band.
  static int Raised(EchoOverlay which = kOverlayOutside) {
    const QList<QPointF> points = mainWindow().echo_overlays[which]->points();
    if (points.isEmpty()) return 0;
    const double foot = points.front().y();
    return static_cast<int>(std::count_if(points.begin(), points.end(), [&](const QPointF& p) { return p.y() > foot; }));
  }
  std::set<std::string> FailedOfLastEchoStep() {
    std::set<std::string> failed;
    for (const QString& row : LastEchoStep()) {
      if (row.section('|', 1, 1) == "fail") failed.insert(row.section('|', 0, 0).toStdString());
    }
    return failed;
  }

  int64_t from = 0, count = 0;
  double extraMm = 0;
};

TEST_F(EchoCheckRunTest, SkippedWithoutAGoldenCurveThenEachUnitJudgedByItsCurve) {
  // No golden curve: the run is its QC test's, the step says why it was
  // not made.
  const QString first = RunChain();
  ASSERT_TRUE(first.startsWith("pass|")) << first.toStdString();
  EXPECT_EQ(LastEchoStep(), QStringList{"echo check||skipped: no golden curve for TDR1-SIM"});
  EXPECT_TRUE(LogHas("Echo check skipped: no golden curve for TDR1-SIM"));
  ASSERT_NO_FATAL_FAILURE(MakeGolden());

  const struct {
    std::string name;
    sim::EchoFlaws flaws;
    std::set<std::string> failed;
  } cases[] = {
      {"a good unit", {}, {}},
      {"probe end 12 mm short", {.endShiftMm = -12}, {"end echo position"}},
      {"an extra echo between level and end", {.extraAtMm = extraMm}, {"inside band"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bench->transmitter().SetEchoFlaws(c.flaws);
    const QString outcome = RunChain();
    EXPECT_EQ(FailedOfLastEchoStep(), c.failed);
    // The chart shows the band over the curve the check judged.
    EXPECT_EQ(Points(kOverlayLower), count);
    EXPECT_EQ(Points(kOverlayUpper), count);
    EXPECT_EQ(Points(kOverlayReference), 0);
    if (c.failed.count("inside band")) {
      EXPECT_GT(Raised(), 0);
    }
    if (c.failed.empty()) {
      EXPECT_TRUE(outcome.startsWith("pass|")) << outcome.toStdString();
      EXPECT_TRUE(LogHas("Echo check PASS (TDR1-SIM)"));
    } else {
      EXPECT_EQ(outcome.toStdString(), "fail|echo check failed: " + *c.failed.begin());
    }
    // The curve the check judged stays with the run, compressed.
    const QStringList kept = Sql("SELECT hex(a.data) FROM attachments a WHERE a.name = 'echo reference' AND"
                                 " a.run_id = (SELECT id FROM runs WHERE kind = 'one_button' ORDER BY rowid DESC"
                                 " LIMIT 1)");
    ASSERT_EQ(kept.size(), 1);
    const CurveFromBlobResult stored = CurveFromBlob(QByteArray::fromHex(kept[0].toLatin1()));
    ASSERT_TRUE(stored.curve) << stored.error.toStdString();
    EXPECT_EQ(stored.curve->firstIndex, from);
    EXPECT_EQ(static_cast<int64_t>(stored.curve->samples.size()), count);
    EXPECT_LT(kept[0].size() / 2, count * 2);
  }
}

// A service visit: the unit's curve fetched again and compared with the
// one its run kept, the two drawn over each other.
TEST_F(EchoCheckRunTest, ALaterFetchIsComparedWithTheCurveTheUnitLeftTheLineWith) {
  ASSERT_TRUE(RunChain().startsWith("pass|"));
  ASSERT_NO_FATAL_FAILURE(MakeGolden());
  ASSERT_TRUE(RunChain().startsWith("pass|"));
  RecordsWindow* window = form->OpenRecordsWindow();
  ASSERT_NE(window, nullptr);
  window->Find();
  const auto& runs = window->Runs();
  const auto chain = std::find_if(runs.begin(), runs.end(), [](const RunSummary& r) { return r.kind == RunKind::kOneButton; });
  ASSERT_NE(chain, runs.end());
  window->SelectRun(static_cast<int>(chain - runs.begin()));

  const struct {
    std::string name;
    sim::EchoFlaws flaws;
    std::set<std::string> failed;
  } cases[] = {
      {"the same unit", {}, {}},
      {"its probe end 12 mm short", {.endShiftMm = -12}, {"end echo position"}},
      {"an extra echo", {.extraAtMm = extraMm}, {"inside band"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bench->transmitter().SetEchoFlaws(c.flaws);
    ASSERT_TRUE(FetchEchoCurve(from, count));
    EXPECT_EQ(Points(kOverlayLower), 0) << "a new plot clears the last check";
    const EchoCheck check = window->CompareEchoCurve();
    ASSERT_TRUE(check.error.isEmpty()) << check.error.toStdString();
    std::set<std::string> failed;
    for (const auto& m : check.measurements) {
      if (!m.pass) failed.insert(m.name.toStdString());
    }
    EXPECT_EQ(failed, c.failed);
    EXPECT_EQ(Points(kOverlayReference), count);
    EXPECT_EQ(Points(kOverlayUpper), count);
    EXPECT_EQ(window->Status().contains(c.failed.empty() ? "matches its reference" : "differs from its reference"), true)
        << window->Status().toStdString();
    if (c.failed.count("inside band")) {
      EXPECT_GT(Raised(), 0);
    }
  }
  // A run that keeps no curve: said, nothing drawn.
  const auto other = std::find_if(runs.begin(), runs.end(), [](const RunSummary& r) { return r.kind == RunKind::kQcVerify; });
  ASSERT_NE(other, runs.end());
  window->SelectRun(static_cast<int>(other - runs.begin()));
  ASSERT_TRUE(FetchEchoCurve(from, count));
  EXPECT_EQ(window->CompareEchoCurve().error, "the selected run keeps no echo reference");
  EXPECT_EQ(Points(kOverlayReference), 0);
}

// "Auto" with a curve at each table position: the calibration as without,
// the map of the curves kept with its run and shown.
TEST_F(EchoCheckRunTest, AutoWithACurvePerPositionKeepsTheirMapWithItsRun) {
  procedureState().curve_per_position = true;
  SetFieldText(59, "3");
  SetFieldText(76, "1000");
  SetFieldText(79, "4000");
  ClickButton(8);
  ASSERT_EQ(ButtonCaption(8), "Auto") << LogLines().join('\n').toStdString();
  EXPECT_EQ(Sql("SELECT outcome FROM runs WHERE kind = 'distance_calibration'"), QStringList{"pass"});
  // Every position written and the table sound: the link came back after each curve.
  EXPECT_EQ(Sql("SELECT CAST(m.value AS INTEGER) || '|' || m.verdict FROM measurements m JOIN runs r ON"
                " r.id = m.run_id WHERE r.kind = 'distance_calibration' AND m.name = 'entries'"),
            QStringList{"3|pass"});
  const QStringList kept = Sql("SELECT a.content_type || '|' || hex(a.data) FROM attachments a JOIN runs r ON"
                               " r.id = a.run_id WHERE r.kind = 'distance_calibration' AND a.name = 'position map'");
  ASSERT_EQ(kept.size(), 1);
  EXPECT_EQ(kept[0].section('|', 0, 0), "image/png");
  const QImage map = QImage::fromData(QByteArray::fromHex(kept[0].section('|', 1).toLatin1()), "PNG");
  EXPECT_EQ(map.size(), QSize(800, 3 * 12));
  EXPECT_TRUE(procedureState().position_curves.empty());
  // Shown in a window of its own; closed, it goes.
  QWidget* shown = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->windowTitle() == "Position map" && w->isVisible()) shown = w;
  }
  ASSERT_NE(shown, nullptr);
  QPointer<QWidget> gone(shown);
  shown->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(gone.isNull());
}

// A golden curve that does not load is no skip: the check could not be
// made, and the run says why.
TEST_F(EchoCheckRunTest, ABadGoldenFileEndsTheRunAsAnError) {
  QFile file(GoldenFile());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("{\"format\": \"tavro-echo-golden\", \"version\": 1}");
  file.close();
  const QString outcome = RunChain();
  EXPECT_TRUE(outcome.startsWith("error|echo check: ")) << outcome.toStdString();
  const QStringList step = LastEchoStep();
  ASSERT_EQ(step.size(), 1);
  EXPECT_TRUE(step[0].startsWith("echo check|fail|")) << step[0].toStdString();
}

}  // namespace
}  // namespace tavro::test
