/*
 * Helpers that fill and click the echo page's controls and read back its buttons and chart series,
 * plus the two fixtures' setup. SetEchoWindow writes a row's two fields, and GetAdc then clicks
 * that row's button and spins the event loop until Timer2 is off and the echo port is closed. The
 * guard resets the echo state when a fixture is built and again when it is destroyed, so tests
 * never see each other's samples or markers.
 */
#include "tests/echo/echo_fixture.h"

#include <QLineSeries>
#include <QTest>

#include "widgets/window_controls.h"
#include "echo/echo_controls.h"
#include "echo/echo_state.h"

namespace tavro::test {

EchoStateGuard::EchoStateGuard() { echoState().Reset(); }
EchoStateGuard::~EchoStateGuard() { echoState().Reset(); }

void SetEchoWindow(int curve, const QString& start, const QString& length) {
  SetFieldText(StartField(curve), start);
  SetFieldText(LengthField(curve), length);
}

void GetAdc(TForm1& form, int curve) {
  ClickButton(GetAdcButton(curve));
  // The tick runs inside this wait, nested; it ends with the line closed.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form.Timer2.isActive() && !echoState().EchoPort.IsOpen(); },
                              60000));
}

std::vector<bool> EchoButtonsEnabled() {
  std::vector<bool> enabled;
  // Walks from kFirstEchoButton to kLastEchoButton inclusive, in order, recording whether each
  // button's caption is enabled.
  for (int k = kFirstEchoButton; k <= kLastEchoButton; ++k) enabled.push_back(Button(k).caption->isEnabled());
  return enabled;
}

QList<QPointF> SeriesPoints(int curve) { return mainWindow().echo_series.at(static_cast<size_t>(curve))->points(); }
QList<QPointF> MarkPoints(int shape) { return mainWindow().echo_marks.at(static_cast<size_t>(shape))->points(); }

void EchoWindowTest::SetUp() {
  ConnectionWindowTest::SetUp();
  Build(true);
}

void EchoBenchTest::SetUp() {
  ConnectionBenchTest::SetUp();
  Build(true);
}

}  // namespace tavro::test
