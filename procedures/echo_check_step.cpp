/*
 * Runs the echo check step and fetches curve 0 for it. RunEchoCheckStep goes from the applied
 * recipe to its golden file, loads it, fetches the unit's curve in the golden window, attaches
 * that curve to the run, checks it, records and shows the result, and turns it into an outcome.
 * Skipped and NotMade are the early exits: a skip records a text fact and returns no outcome,
 * while NotMade records an EchoCheck carrying only its error and returns kError. FetchEchoCurve
 * shares echoState with the acquisition and copies the result out of its buffers.
 */
#include "procedures/echo_check_step.h"

#include <QFileInfo>
#include <QStringList>

#include "analysis/model/curve_blob.h"
#include "analysis/model/echo_check.h"
#include "analysis/model/golden_curve.h"
#include "analysis/recording/echo_check_record.h"
#include "analysis/view/echo_overlay.h"
#include "datasets/device/recipe_state.h"
#include "echo/echo_acquisition.h"
#include "echo/echo_controls.h"
#include "echo/echo_port.h"
#include "echo/echo_state.h"
#include "echo/echo_view.h"
#include "echo/echo_window.h"
#include "records/model/measurements.h"
#include "records/recorder/recorder.h"
#include "widgets/main_window_handles.h"

namespace tavro {
namespace {

constexpr int kModbusRestMs = 100;

// The outcome is left empty so callers can tell a skip apart from a pass, fail or error verdict.
EchoStepOutcome Skipped(const QString& runId, const QString& why) {
  RecordMeasurement(runId, TextFact(QString::fromLatin1(kEchoCheckStep), QStringLiteral("echo check"),
                                    QStringLiteral("skipped: ") + why));
  LogLine(QStringLiteral("Echo check skipped: ") + why);
  return {std::nullopt, QStringLiteral("echo check skipped: ") + why};
}

EchoStepOutcome NotMade(const QString& runId, const QString& why) {
  EchoCheck check;
  check.error = why;
  RecordEchoCheck(runId, check);
  LogLine(QStringLiteral("Echo check error: ") + why);
  return {Outcome::kError, QStringLiteral("echo check: ") + why};
}

}  // namespace

std::optional<EchoCurve> FetchEchoCurve(int64_t firstIndex, int64_t count) {
  // The window is checked before any field or link is touched, so an out-of-range request changes
  // nothing.
  if (!EchoWindowFits(firstIndex, count)) return std::nullopt;
  SetFieldText(StartField(0), QString::number(firstIndex));
  SetFieldText(LengthField(0), QString::number(count));
  DropModbusLink(kModbusRestMs);
  EchoState& state = echoState();
  if (!OpenEchoPort()) return std::nullopt;
  ResetEchoView(0);
  state.accumulateCurve0 = false;
  const bool read = AcquireEcho(0, static_cast<int>(firstIndex), static_cast<int>(count));
  // The echo port is closed whether or not the read succeeded, before the result is looked at.
  state.EchoPort.Close();
  LogLine(QStringLiteral("Echo curve read; the Modbus link is closed"));
  if (!read) return std::nullopt;
  EchoCurve curve;
  curve.firstIndex = firstIndex;
  // Samples are copied from offset firstIndex of the curve-0 buffer. For example, firstIndex 100
  // with count 50 copies elements 100 to 149, within the range EchoWindowFits allowed.
  const auto* first = state.EchoSamples[0].data() + firstIndex;
  curve.samples.assign(first, first + count);
  for (size_t k = 0; k < curve.markers.size(); ++k) curve.markers[k] = state.EchoMarkers[k];
  return curve;
}

EchoStepOutcome RunEchoCheckStep(const QString& runId) {
  SetStep(runId, QString::fromLatin1(kEchoCheckStep));
  const RecipeState& recipes = recipeState();
  if (!recipes.active) return Skipped(runId, QStringLiteral("no recipe applied"));
  const QString model = recipes.active->model;
  const std::optional<QString> path =
      GoldenFilePath(QFileInfo(recipes.activeFile).absolutePath(), model);
  if (!path) return Skipped(runId, QStringLiteral("model %1 names no golden curve file").arg(model));
  if (!QFileInfo::exists(*path)) return Skipped(runId, QStringLiteral("no golden curve for %1").arg(model));
  const GoldenBuild load = LoadGoldenFile(*path);
  if (!load.golden) return NotMade(runId, load.error);
  const GoldenCurve& golden = *load.golden;
  RecordField(runId, QStringLiteral("golden curve"), QFileInfo(*path).fileName());
  // The count comes from the golden median's length, so the fetched curve lines up with the golden
  // curve element for element.
  const auto count = static_cast<int64_t>(golden.median.size());
  const std::optional<EchoCurve> curve = FetchEchoCurve(golden.firstIndex, count);
  if (!curve) {
    // The message gives an inclusive range: first index 100 with count 50 reads "100-149".
    return NotMade(runId, QStringLiteral("the curve %1-%2 could not be read")
                              .arg(golden.firstIndex)
                              .arg(golden.firstIndex + count - 1));
  }
  // The unit's own curve stays with its record, for a later visit.
  AttachToRun(runId, {QString::fromLatin1(kReferenceCurveName), QString::fromLatin1(kCurveBlobType),
                      CurveToBlob(*curve)});
  // An error in the check gives kError even when measurements were made. Only without an error are
  // the failed measurement names collected.
  const EchoCheck check = CheckEcho(curve->View(), golden);
  RecordEchoCheck(runId, check);
  ShowEchoCheck(golden, check);
  if (!check.error.isEmpty()) {
    LogLine(QStringLiteral("Echo check error: ") + check.error);
    return {Outcome::kError, QStringLiteral("echo check: ") + check.error};
  }
  QStringList failed;
  for (const EchoCheckMeasurement& m : check.measurements) {
    if (!m.pass) failed << m.name;
  }
  // The outcome is a pass when no measurement failed, which includes a check with no measurements
  // at all.
  if (failed.isEmpty()) {
    LogLine(QStringLiteral("Echo check PASS (%1)").arg(model));
    return {Outcome::kPass, {}};
  }
  LogLine(QStringLiteral("Echo check FAIL: ") + failed.join(QStringLiteral(", ")));
  return {Outcome::kFail, QStringLiteral("echo check failed: ") + failed.join(QStringLiteral(", "))};
}

}  // namespace tavro
