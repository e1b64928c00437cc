// "Get ADC" and "Monitor" end to end against the simulated transmitter.
#include <QLineSeries>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <functional>

#include "connection/control/link_objects.h"
#include "connection/control/strip_buttons.h"
#include "echo/echo_controls.h"
#include "echo/echo_points.h"
#include "echo/echo_state.h"
#include "link/fast_mode.h"
#include "link/port_names.h"
#include "link/shutdown.h"
#include "sim/echo_curve.h"
#include "tests/echo/echo_fixture.h"

namespace tavro::test {
namespace {

// The curve as the simulator draws it: the echoes where its markers say,
// baseline noise elsewhere.
void ExpectSimulatorCurve(int curve, int first, int count) {
  const EchoState& state = echoState();
  const auto& samples = state.EchoSamples[static_cast<size_t>(curve)];
  for (int i = first; i < first + count; ++i) {
    bool nearEcho = false;
    // A sample counts as near an echo when it lies within 199 samples of any of the four markers;
    // with a marker at 2100, samples 1901 to 2299 are left unchecked.
    for (int k = 0; k < 4; ++k) nearEcho = nearEcho || std::abs(i - state.EchoMarkers[static_cast<size_t>(k)]) < 200;
    if (!nearEcho) {
      // Away from every echo, a sample must sit within 9 of the simulator's baseline; the index is
      // streamed so that a failure names the sample.
      ASSERT_LT(std::abs(samples[static_cast<size_t>(i)] - sim::kEchoBaseline), 10) << i;
    }
  }
  // Every sample before the window, and the single one at first + count (1800 for a window of 800
  // from 1000), must still be zero, so the read wrote nothing outside its window.
  for (int i = 0; i < first; ++i) ASSERT_EQ(samples[static_cast<size_t>(i)], 0) << "before the window: " << i;
  ASSERT_EQ(samples[static_cast<size_t>(first + count)], 0) << "after the window";
}

// The series shows the window from x = 0, each point the sample whose
// index is its label.
void ExpectPlotted(int curve, int first, int count) {
  const QList<QPointF> points = SeriesPoints(curve);
  // One plotted point per sample of the window.
  ASSERT_EQ(points.size(), count);
  const auto& samples = echoState().EchoSamples[static_cast<size_t>(curve)];
  for (int k = 0; k < count; ++k) {
    // Point k sits at x = k and carries sample first + k, so the series starts at 0 whatever the
    // window's start; with first 1000, point 0 carries sample 1000.
    ASSERT_EQ(points[k], QPointF(k, samples[static_cast<size_t>(first + k)])) << k;
  }
  // The first and last points' tips must read "index: value" with the sample's index in the curve,
  // not its x position.
  EXPECT_EQ(PointTip(points, echoState().labelOffset[static_cast<size_t>(curve)], 0),
            QStringLiteral("%1: %2").arg(first).arg(samples[static_cast<size_t>(first)]));
  EXPECT_EQ(PointTip(points, echoState().labelOffset[static_cast<size_t>(curve)], count - 1),
            QStringLiteral("%1: %2").arg(first + count - 1).arg(samples[static_cast<size_t>(first + count - 1)]));
}

// The frames heard since `before`, once the last one (the end command,
// written just before the tick ended) has reached the transmitter.
uint64_t HeardSince(const std::function<uint64_t()>& heard, uint64_t before, uint64_t expected) {
  // Waits up to 2 s for the expected count; the wait's result is dropped because the caller
  // asserts the count itself.
  static_cast<void>(QTest::qWaitFor([&] { return heard() - before >= expected; }, 2000));
  // A further 20 ms lets any surplus frame arrive, so an extra one shows up as a count above the
  // expected count instead of being missed.
  QTest::qWait(20);
  return heard() - before;
}

TEST_F(EchoBenchTest, GetAdcOnEachRowFillsItsCurveAndPlotsIt) {
  SetFastMode(false);  // the window's timers tick in the waits between the chunks
  bench->bench().PlaceStageAt(0.0);  // level echo at 1200 + 4 x 225 = 2100
  QProgressBar* bar = mainWindow().progress_bar;
  for (int curve = 0; curve < kEchoCurveCount; ++curve) {
    SCOPED_TRACE(curve);
    // The 800-sample window from 1000 is read in two chunks, as the frame and step counts below
    // require.
    SetEchoWindow(curve, "1000", "800");
    Button(ViewButton(curve)).caption->setText("Clear");  // as the operator left it
    // Caption and view mode are both set to Clear, so the checks after the read show that Get ADC
    // switches both to Original.
    echoState().echoViewMode[static_cast<size_t>(curve)] = kViewClear;
    // The window keeps running its timers (and painting) in the waits: a
    // timer of the window's ticks between the two chunks' steps.
    int ticks = 0;
    QTimer heartbeat;
    QObject::connect(&heartbeat, &QTimer::timeout, [&] { ++ticks; });
    // A 5 ms timer counts event-loop turns; sampling its count at each progress step shows whether
    // the loop ran between the chunks.
    heartbeat.start(5);
    std::vector<int> ticksAtSteps;
    const auto stepping =
        QObject::connect(bar, &QProgressBar::valueChanged, [&] { ticksAtSteps.push_back(ticks); });
    const uint64_t heardBefore = Heard();
    GetAdc(*form, curve);
    // Disconnected before the next row, since the lambda holds a reference to this iteration's
    // vector, which goes out of scope.
    QObject::disconnect(stepping);
    heartbeat.stop();

    EXPECT_EQ(HeardSince([this] { return Heard(); }, heardBefore, 4), 4u) << "begin, two chunks, end";
    ASSERT_EQ(ticksAtSteps.size(), 2u) << "one step per chunk";
    // A later step must see more ticks than the first, meaning the heartbeat fired between the two
    // chunks.
    EXPECT_GT(ticksAtSteps[1], ticksAtSteps[0]);
    ExpectSimulatorCurve(curve, 1000, 800);
    ExpectPlotted(curve, 1000, 800);
    EXPECT_EQ(Button(ViewButton(curve)).caption->text(), "Original");
    EXPECT_EQ(echoState().echoViewMode[static_cast<size_t>(curve)], kViewOriginal);
    // All eight echo buttons are enabled again and the echo line is closed before the next row
    // starts.
    EXPECT_EQ(EchoButtonsEnabled(), kAllEnabled);
    EXPECT_FALSE(echoState().EchoPort.IsOpen());
  }
  // The transmitter's markers, in the parameter page's fields.
  const sim::EchoMarkers expected = sim::MarkersFor(transmitter().SceneNow());
  EXPECT_NEAR(echoState().EchoMarkers[0], expected.max, 2);
  EXPECT_NEAR(echoState().EchoMarkers[1], expected.first, 2);
  EXPECT_NEAR(echoState().EchoShift[2], expected.shift, 2);
  // Each of the four marker fields shows exactly the marker held in the state.
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(Field(kFirstMarkerField + k).text(), QString::number(echoState().EchoMarkers[static_cast<size_t>(k)]));
  }
  EXPECT_TRUE(messages->messages.empty());
}

TEST_F(EchoBenchTest, CurveZerosRectanglesSitOnItsFirstAndSecondEcho) {
  bench->bench().PlaceStageAt(0.0);  // echoes at about 2100 and 3000, probe end at 25200
  GetAdc(*form, 0);                   // the page's own window: 2000 and 4000 samples
  EXPECT_EQ(messages->messages, std::vector<std::string>{});
  EXPECT_EQ(Field(StartField(0)).text(), "2000");
  ExpectPlotted(0, 2000, 4000);
  const auto& markers = echoState().EchoMarkers;
  const auto& samples = echoState().EchoSamples[0];
  // Shapes 1 and 2 are checked against markers 1 and 2, the first and second echo.
  for (const auto& [shape, marker] : {std::pair{1, 1}, std::pair{2, 2}}) {
    SCOPED_TRACE(shape);
    const int m = markers[static_cast<size_t>(marker)];
    // The marker must fall inside the window 2000 to 5999 for its rectangle to be drawn.
    ASSERT_GT(m, 2000);
    ASSERT_LT(m, 6000);
    const QList<QPointF> outline = MarkPoints(shape);
    ASSERT_EQ(outline.size(), 5);
    const QRectF box = QPolygonF(outline).boundingRect();
    // The box is centred on the echo in plot coordinates, with x as the marker less the window
    // start and y as its sample; a marker at 2100 sits at x 100.
    EXPECT_EQ(box.center(), QPointF(m - 2000, samples[static_cast<size_t>(m)]));
    EXPECT_EQ(box.size(), QSizeF(800, 800));
    EXPECT_GT(samples[static_cast<size_t>(m)], sim::kEchoBaseline + 100) << "an echo there";
  }
  // The probe end at about 25200 lies beyond the window's last sample at 5999.
  EXPECT_TRUE(MarkPoints(0).isEmpty()) << "the probe end lies outside the window";
  EXPECT_TRUE(MarkPoints(3).isEmpty());
}

TEST_F(EchoBenchTest, TheModbusLinkIsDroppedBeforeTheEchoLineOpens) {
  ConnectAndStopAfterOnePass();
  ASSERT_TRUE(transmitterLink().IsOpen());
  SetEchoWindow(1, "0", "400");
  GetAdc(*form, 1);
  // Get ADC closes the Modbus link, and the strip button goes back to its "Modbus" caption.
  EXPECT_FALSE(transmitterLink().IsOpen());
  EXPECT_EQ(StripCaption(kModbusButton), "Modbus");
  EXPECT_TRUE(messages->messages.empty());
  ExpectPlotted(1, 0, 400);
  EXPECT_GT(echoState().EchoSamples[1][0], 0) << "the line was the echo line's";
}

TEST_F(EchoBenchTest, TransmitterFaultsEndTheAcquisitionWithReadingError) {
  struct Case {
    const char* what;
    sim::Faults faults;
  };
  // Three faults: no answer, bad checksums, and a curve of at most 9 samples against a 10-sample
  // window.
  const Case cases[] = {
      {"silent", {.silent = true}},
      {"bad checksums", {.wrongChecksum = true}},
      {"curve cut short", {.echoSamplesAtMost = 9}},
  };
  SetEchoWindow(2, "100", "10");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bench->SetFaults(sim::Device::kTransmitter, c.faults);
    // Messages are cleared so that each case's error is checked on its own.
    messages->messages.clear();
    const uint64_t heardBefore = Heard();
    GetAdc(*form, 2);
    EXPECT_EQ(messages->messages, std::vector<std::string>{"ADC Reading Error"});
    // Each fault makes the chunk fail every time, so it is tried five times before the read gives
    // up.
    EXPECT_EQ(HeardSince([this] { return Heard(); }, heardBefore, 7), 7u) << "begin, five tries, end";
    // After a failed read, the samples and markers are all zero, even the samples the short curve
    // did deliver.
    EXPECT_EQ(echoState().EchoSamples[2], (std::array<int16_t, kEchoCurveLength>{}));
    EXPECT_EQ(echoState().EchoMarkers, (std::array<int16_t, 4>{}));
    EXPECT_EQ(Field(kFirstMarkerField + 1).text(), "0") << "the markers held are shown";
    EXPECT_TRUE(SeriesPoints(2).isEmpty()) << "nothing plotted";
    EXPECT_EQ(EchoButtonsEnabled(), kAllEnabled);
    EXPECT_FALSE(echoState().EchoPort.IsOpen());
  }
  // The transmitter mended: the same window reads.
  bench->ClearFaults(sim::Device::kTransmitter);
  messages->messages.clear();
  GetAdc(*form, 2);
  EXPECT_TRUE(messages->messages.empty());
  ExpectPlotted(2, 100, 10);
}

TEST_F(EchoBenchTest, AWindowOutsideTheCurveIsRefusedBeforeAnythingIsSent) {
  struct Case {
    const char* start;
    const char* length;
  };
  // The cases are a start plus length running past the curve's end, a negative start, a negative
  // length, and a length beyond the curve.
  for (const Case& c : {Case{"29500", "1000"}, Case{"-1", "10"}, Case{"0", "-400"}, Case{"0", "30001"}}) {
    SCOPED_TRACE(std::string(c.start) + " + " + c.length);
    messages->messages.clear();
    SetEchoWindow(0, c.start, c.length);
    GetAdc(*form, 0);
    EXPECT_EQ(messages->messages, std::vector<std::string>{"ADC Range Error"});
    // No frame is heard at all, because the range check comes before the line is opened.
    EXPECT_EQ(Heard(), 0u);
    EXPECT_EQ(EchoButtonsEnabled(), kAllEnabled);
    EXPECT_FALSE(echoState().EchoPort.IsOpen());
  }
  // Fields that do not convert: the error is shown and the page comes back.
  messages->messages.clear();
  // A start that is not a number gives the conversion's own message instead of the range error.
  SetEchoWindow(0, "2k", "10");
  GetAdc(*form, 0);
  EXPECT_EQ(messages->messages, std::vector<std::string>{"'2k' is not a valid integer value"});
  EXPECT_EQ(Heard(), 0u);
  EXPECT_EQ(EchoButtonsEnabled(), kAllEnabled);
  EXPECT_FALSE(echoState().EchoPort.IsOpen());
}

TEST_F(EchoBenchTest, ALineThatDoesNotOpenIsReported) {
  // COM1 is mapped to a path that cannot be opened.
  RegisterPortName("COM1", "/dev/null/no-such-line");
  GetAdc(*form, 0);
  ASSERT_FALSE(messages->messages.empty());
  EXPECT_EQ(messages->messages.back(), "ADC Open Error");
  // Timer2 must not be left running after the open fails.
  EXPECT_FALSE(form->Timer2.isActive());
  EXPECT_EQ(EchoButtonsEnabled(), kAllEnabled);

  messages->messages.clear();
  // Monitor, opening the same line, fails with its own message and keeps its caption.
  ClickButton(kMonitorButton);
  ASSERT_FALSE(messages->messages.empty());
  EXPECT_EQ(messages->messages.back(), "ADC GET Open Error");
  EXPECT_EQ(Button(kMonitorButton).caption->text(), "Monitor");
  EXPECT_FALSE(form->Timer5.isActive());
}

TEST_F(EchoBenchTest, MonitorButtonTogglesTheLoggingAndTheButtons) {
  ConnectAndStopAfterOnePass();
  // The first click drops the transmitter link, opens the echo line, shows "....." and starts
  // Timer5.
  ClickButton(kMonitorButton);
  EXPECT_FALSE(transmitterLink().IsOpen());
  EXPECT_TRUE(echoState().EchoPort.IsOpen());
  EXPECT_EQ(Button(kMonitorButton).caption->text(), ".....");
  EXPECT_TRUE(form->Timer5.isActive());
  // While monitoring, only the eighth echo button stays enabled.
  EXPECT_EQ(EchoButtonsEnabled(), (std::vector<bool>{false, false, false, false, false, false, false, true}));

  // The second click restores the caption and re-enables every echo button.
  ClickButton(kMonitorButton);
  EXPECT_EQ(Button(kMonitorButton).caption->text(), "Monitor");
  EXPECT_EQ(EchoButtonsEnabled(), kAllEnabled);
  EXPECT_TRUE(messages->messages.empty());
  form->Timer5.stop();
}

TEST_F(EchoBenchTest, AQuitDuringTheAcquisitionEndsItAtTheNextChunk) {
  SetEchoWindow(0, "0", "4000");
  // Every progress step requests shutdown, so the quit takes effect once the first chunk is read.
  QObject::connect(mainWindow().progress_bar, &QProgressBar::valueChanged, [] { RequestShutdown(); });
  const uint64_t heardBefore = Heard();
  GetAdc(*form, 0);
  EXPECT_EQ(HeardSince([this] { return Heard(); }, heardBefore, 3), 3u) << "begin, the first chunk, end";
  EXPECT_EQ(messages->messages, std::vector<std::string>{});
  // The first chunk's samples are kept, and sample 399 is nonzero, but sample 800 was never read
  // and nothing is plotted.
  EXPECT_GT(echoState().EchoSamples[0][399], 0) << "the chunk read stays";
  EXPECT_EQ(echoState().EchoSamples[0][800], 0);
  EXPECT_TRUE(SeriesPoints(0).isEmpty());
  EXPECT_FALSE(echoState().EchoPort.IsOpen());
}

}  // namespace
}  // namespace tavro::test
