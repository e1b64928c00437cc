// The echo-data frames, the window and its chunks, and the chart's points,
// without a window or a line.
#include <gtest/gtest.h>

#include <vector>

#include "echo/echo_frames.h"
#include "echo/echo_points.h"
#include "echo/echo_window.h"

namespace tavro {
namespace {

using Bytes = std::vector<uint8_t>;

void PutLe16(Bytes& bytes, uint16_t value) {
  bytes.push_back(static_cast<uint8_t>(value & 0xFF));
  bytes.push_back(static_cast<uint8_t>(value >> 8));
}

// A sound reply: address, 0xFF, four bytes of anything, shift, markers,
// samples, and the checksum word that makes the words sum to 0.
Bytes Reply(uint8_t address, int16_t shift, std::array<int16_t, 4> markers,
            const std::vector<int16_t>& samples) {
  Bytes reply{address, 0xFF, 0x12, 0x34, 0x56, 0x78};
  PutLe16(reply, static_cast<uint16_t>(shift));
  for (int16_t m : markers) PutLe16(reply, static_cast<uint16_t>(m));
  for (int16_t s : samples) PutLe16(reply, static_cast<uint16_t>(s));
  PutLe16(reply, static_cast<uint16_t>(0x10000u - EchoWordSum(reply)));
  return reply;
}

TEST(EchoFrames, RequestWordsSumToZero) {
  const auto frame = EchoRequestFrame(1, 0x0102, 400);
  EXPECT_EQ(Bytes(frame.begin(), frame.end()),
            (Bytes{0x01, 0xFF, 0x01, 0x02, 0x01, 0x90, 0xFD, 0x6E}));
  // Addresses, indexes and counts whose sums carry over 16 bits.
  struct Case {
    uint8_t address;
    uint16_t first;
    uint16_t count;
  };
  for (const Case c : {Case{0xF7, 29999, 1}, Case{0, 0, 0}, Case{0xFF, 0xFFFF, 0xFFFF}}) {
    const auto f = EchoRequestFrame(c.address, c.first, c.count);
    EXPECT_EQ(EchoWordSum(f), 0) << int{c.address} << " " << c.first << " " << c.count;
    EXPECT_EQ(f[0], c.address);
    EXPECT_EQ(f[1], 0xFF);
    EXPECT_EQ(f[2] << 8 | f[3], c.first) << "big-endian";
    EXPECT_EQ(f[4] << 8 | f[5], c.count) << "big-endian";
  }
  EXPECT_EQ(EchoBeginCommand(7), (std::array<uint8_t, 2>{7, 0xAA}));
  EXPECT_EQ(EchoEndCommand(7), (std::array<uint8_t, 2>{7, 0xBB}));
}

TEST(EchoFrames, AGoodReplyGivesShiftMarkersAndSignedSamples) {
  const std::vector<int16_t> samples{2048, -3, 4095, 0x7FFF};
  const Bytes reply = Reply(5, -12, {1200, 2100, 3000, -1}, samples);
  ASSERT_EQ(reply.size(), EchoReplyLength(4));
  const auto chunk = ParseEchoReply(reply, 5, 4);
  ASSERT_TRUE(chunk);
  EXPECT_EQ(chunk->shift, -12);
  EXPECT_EQ(chunk->markers, (std::array<int16_t, 4>{1200, 2100, 3000, -1}));
  EXPECT_EQ(chunk->samples, samples);
  // No samples: the shift reference and the markers alone.
  const auto empty = ParseEchoReply(Reply(5, 3, {1, 2, 3, 4}, {}), 5, 0);
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->shift, 3);
  EXPECT_TRUE(empty->samples.empty());
}

TEST(EchoFrames, RepliesThatAreNotExactlyTheAnswerAskedForAreRefused) {
  const std::vector<int16_t> four{1, 2, 3, 4};
  Bytes badSum = Reply(5, 0, {}, four);
  badSum.back() ^= 0x5A;
  Bytes notFF = Reply(5, 0, {}, four);
  notFF[1] = 0xFE;
  notFF[3] += 1;  // the sum still comes to 0
  Bytes truncated = Reply(5, 0, {}, four);
  truncated.resize(truncated.size() - 3);
  struct Case {
    const char* what;
    Bytes reply;
  };
  const Case cases[] = {
      {"checksum", badSum},
      {"other address", Reply(6, 0, {}, four)},
      {"byte 1 not 0xFF", notFF},
      {"sound frame with fewer samples", Reply(5, 0, {}, {1, 2, 3})},
      {"sound frame with more samples", Reply(5, 0, {}, {1, 2, 3, 4, 5})},
      {"cut off", truncated},
      {"nothing", {}},
  };
  for (const Case& c : cases) {
    if (c.reply.size() >= 2 && c.reply[1] == 0xFE) {
      ASSERT_EQ(EchoWordSum(c.reply), 0);
    }
    EXPECT_FALSE(ParseEchoReply(c.reply, 5, 4)) << c.what;
  }
}

TEST(EchoWindow, ChunksOfFourHundred) {
  using C = EchoChunkSpan;
  EXPECT_EQ(EchoChunks(0, 1000), (std::vector<C>{{0, 400}, {400, 400}, {800, 200}}));
  EXPECT_EQ(EchoChunks(1000, 800), (std::vector<C>{{1000, 400}, {1400, 400}}));
  EXPECT_EQ(EchoChunks(7, 401), (std::vector<C>{{7, 400}, {407, 1}}));
  EXPECT_EQ(EchoChunks(2000, 0), (std::vector<C>{{2000, 0}})) << "one request for no samples";
  EXPECT_EQ(EchoChunks(0, 30000).size(), 75u);
}

TEST(EchoWindow, OnlyWindowsInsideTheCurveFit) {
  EXPECT_TRUE(EchoWindowFits(0, 30000));
  EXPECT_TRUE(EchoWindowFits(29999, 1));
  EXPECT_TRUE(EchoWindowFits(30000, 0));
  EXPECT_FALSE(EchoWindowFits(29999, 2));
  EXPECT_FALSE(EchoWindowFits(-1, 10));
  EXPECT_FALSE(EchoWindowFits(0, -1));
  EXPECT_FALSE(EchoWindowFits(2000, 2147483647));
}

std::vector<int16_t> Ramp() {
  std::vector<int16_t> curve(kEchoCurveLength);
  for (int i = 0; i < kEchoCurveLength; ++i) curve[static_cast<size_t>(i)] = static_cast<int16_t>(i % 4000);
  return curve;
}

TEST(EchoPoints, PlotDrawsTheWindowFromXZeroAndLeavesOutSamplesOf4096AndMore) {
  std::vector<int16_t> curve = Ramp();
  const QList<QPointF> plain = PlotPoints(curve, 1000, 800);
  ASSERT_EQ(plain.size(), 800);
  EXPECT_EQ(plain.front(), QPointF(0, 1000));
  EXPECT_EQ(plain.back(), QPointF(799, 1799));
  curve[1100] = 4096;
  curve[1101] = 4095;
  curve[1102] = -5;
  const QList<QPointF> limited = PlotPoints(curve, 1000, 800);
  ASSERT_EQ(limited.size(), 799);
  EXPECT_EQ(limited[100], QPointF(101, 4095)) << "x keeps the sample's place";
  EXPECT_EQ(limited[101], QPointF(102, -5));
}

TEST(EchoPoints, ViewsReadOnlyInsideTheCurve) {
  const std::vector<int16_t> curve = Ramp();
  // "Shift Peak" from a shift reference of 1100 in the window 1000 + 800.
  const QList<QPointF> shifted = ViewPoints(curve, 1100, 1800);
  ASSERT_EQ(shifted.size(), 700);
  EXPECT_EQ(shifted.front(), QPointF(0, 1100));
  EXPECT_EQ(shifted.back(), QPointF(699, 1799));
  // A window running past the end stops at the last sample.
  const QList<QPointF> tail = ViewPoints(curve, 29900, 33900);
  ASSERT_EQ(tail.size(), 100);
  EXPECT_EQ(tail.back(), QPointF(99, 29999 % 4000));
  // A negative shift reference starts at sample 0, which keeps its x.
  const QList<QPointF> early = ViewPoints(curve, -5, 10);
  ASSERT_EQ(early.size(), 10);
  EXPECT_EQ(early.front(), QPointF(5, 0));
  // Shift references beyond the curve, or past the window, draw nothing.
  EXPECT_TRUE(ViewPoints(curve, 32767, 33000).isEmpty());
  EXPECT_TRUE(ViewPoints(curve, 2000, 1800).isEmpty());
  EXPECT_TRUE(PlotPoints(curve, 29990, 100).size() == 10);
}

TEST(EchoPoints, MarkerRectanglesStrictlyInsideTheWindow) {
  std::vector<int16_t> curve(kEchoCurveLength, 2048);
  curve[1200] = 2000;
  const auto first = MarkerRectangle(curve, 1200, 1000, 1800);
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, QRectF(QPointF(-200, 1600), QPointF(600, 2400)));
  EXPECT_EQ(RectangleOutline(*first),
            (QList<QPointF>{{-200, 1600}, {600, 1600}, {600, 2400}, {-200, 2400}, {-200, 1600}}));
  EXPECT_FALSE(MarkerRectangle(curve, 1000, 1000, 1800)) << "at the window's start";
  EXPECT_FALSE(MarkerRectangle(curve, 1800, 1000, 1800)) << "at its end";
  EXPECT_FALSE(MarkerRectangle(curve, 0, 0, 0)) << "an empty window";
  EXPECT_FALSE(MarkerRectangle(curve, -3, -10, 100)) << "a marker before the curve";
  EXPECT_FALSE(MarkerRectangle(curve, 30000, 29000, 40000)) << "a marker past it";
}

TEST(EchoPoints, TipShowsTheNearestPointsIndexAndValue) {
  const QList<QPointF> points{{0, 2048}, {1, 2050}, {3, 2100}};
  EXPECT_EQ(PointTip(points, 1000, 0.2), "1000: 2048");
  EXPECT_EQ(PointTip(points, 1000, 1.4), "1001: 2050");
  EXPECT_EQ(PointTip(points, 1000, 2.6), "1003: 2100") << "a point left out is skipped";
  EXPECT_EQ(PointTip(points, 1000, 9), "1003: 2100");
  EXPECT_EQ(PointTip(points, 1000, -4), "1000: 2048");
  EXPECT_TRUE(PointTip({}, 1000, 0).isEmpty());
}

// A pointer rests on the first point whose marker box holds it: x 0 ... 100
// and y 0 ... 50 on 200 x 100 pixels, two pixels a sample, a box 2.5 pixels
// either side of a point.
TEST(EchoPoints, APointerRestsOnTheFirstPointWhoseMarkerHoldsIt) {
  const PlotMapping mapping{0, 100, 0, 50, 200, 100};
  EXPECT_EQ(mapping.ToPixel({50, 25}), QPointF(100, 50));
  EXPECT_EQ(mapping.ToValue({100, 50}), QPointF(50, 25));
  const QList<QPointF> points{{10, 25}, {11, 25}, {12, 25}, {13, 40}, {30, 0}};
  struct Case {
    QPointF pointer;
    std::optional<QPointF> point;
  };
  const Case cases[] = {
      {{24, 50}, QPointF(11, 25)},  // 10 is 4 pixels away, 11 and 12 within: the first
      {{22.5, 50}, QPointF(10, 25)},  // on the edge of 10's box
      {{26, 20}, QPointF(13, 40)},  // above the row: only 13's box
      {{26, 35}, std::nullopt},     // between the boxes
      {{60, 100}, QPointF(30, 0)},  // on the bottom edge
      {{150, 50}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pointer.x());
    EXPECT_EQ(PointUnderMarker(points, mapping, c.pointer, 2.5), c.point);
  }
  EXPECT_FALSE(PointUnderMarker(points, PlotMapping{}, {24, 50}, 2.5)) << "no axes yet";
}

}  // namespace
}  // namespace tavro
