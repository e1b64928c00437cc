#pragma once
// The real window offscreen (engineering layout, so the Calibration page is
// there) with the echo state as at start, against the simulated transmitter
// or a scripted peer on "COM1".
#include <QString>
#include <vector>

#include "tests/connection/bench_fixture.h"

namespace tavro::test {

// Starts and ends with the echo state as at start.
class EchoStateGuard {
 public:
  EchoStateGuard();
  ~EchoStateGuard();
  EchoStateGuard(const EchoStateGuard&) = delete;
  EchoStateGuard& operator=(const EchoStateGuard&) = delete;
};

// Sets a row's "Start Addr" and "Data Length" fields.
void SetEchoWindow(int curve, const QString& start, const QString& length);
// Clicks "Get ADC" of `curve` and runs the event loop until Timer2's tick
// has ended (at once when the click did not switch Timer2 on).
void GetAdc(TForm1& form, int curve);
// The eight echo buttons' enabled states, 13 to 20.
std::vector<bool> EchoButtonsEnabled();
// What a row's series holds.
QList<QPointF> SeriesPoints(int curve);
QList<QPointF> MarkPoints(int shape);

class EchoWindowTest : public ConnectionWindowTest {
 protected:
  void SetUp() override;
  EchoStateGuard echo;
};

class EchoBenchTest : public ConnectionBenchTest {
 protected:
  void SetUp() override;
  EchoStateGuard echo;
};

inline const std::vector<bool> kAllEnabled(8, true);

}  // namespace tavro::test
