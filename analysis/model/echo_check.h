#pragma once
// A fresh curve against its model's golden curve. Inside the frames the
// chart draws around the golden curve's echoes, each echo is judged by its
// position and its amplitude; everywhere else by the band: the share of
// samples between the golden curve's lower and upper envelope. So a moved
// or weakened echo fails its own measurement, and anything that is no echo
// of the golden curve (an extra reflection, noise, a baseline step) fails
// the band.
#include <QString>
#include <optional>
#include <vector>

#include "analysis/model/echo_peaks.h"
#include "analysis/model/golden_curve.h"

namespace tavro {

struct EchoCheckMeasurement {
  QString name;  // "inside band", "first echo position", "end echo amplitude"
  // None: the echo is missing (and `pass` false), or the measurement was
  // not made (and `pass` true: the band when the echoes' frames cover the
  // whole window).
  std::optional<double> value;
  QString unit;  // "%", "mm"
  double low = 0, high = 0;
  bool pass = false;
  QString text;  // why there is no value: "missing", "not checked"
};

struct EchoCheck {
  std::vector<EchoCheckMeasurement> measurements;
  // Where the curve leaves the band, [from, to) in sample indexes, over the
  // whole window (frames included): what a chart marks.
  std::vector<SampleRange> outside;
  EchoPeaks peaks, goldenPeaks;
  bool pass = false;
  QString error;  // the check could not be made: no measurement then
};

// The echoes of the golden curve (of its median, with its markers).
EchoPeaks GoldenPeaks(const GoldenCurve& golden);

// The curve must cover the golden curve's window; only that window is
// judged. With the golden curve's peaks found once for many checks.
EchoCheck CheckEcho(const EchoCurveView& curve, const GoldenCurve& golden);
EchoCheck CheckEcho(const EchoCurveView& curve, const GoldenCurve& golden, const EchoPeaks& goldenPeaks);

}  // namespace tavro
