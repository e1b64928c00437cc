// A curve kept with a unit's record: its compressed form read back whole,
// anything else refused; the unit's own curve as the centre of a band.
#include <gtest/gtest.h>

#include <QtEndian>
#include <set>
#include <string>

#include "analysis/model/curve_blob.h"
#include "analysis/model/echo_check.h"
#include "tests/analysis/synthetic_curve.h"

namespace tavro::test {
namespace {

const EchoMarkerSet kMarkers{1200, 2100, 3001, 5200};

EchoCurve Unit(const std::vector<Pulse>& pulses, uint32_t seed = 1) {
  return SyntheticCurve(1000, 5000, pulses, kMarkers, 5, seed);
}
std::vector<Pulse> Good() { return {{1200, 1650}, {2100.4, 900}, {3000.7, 270}, {5200.2, 400}}; }

TEST(CurveBlob, ReadsBackWholeAndSmallerThanItsSamples) {
  const EchoCurve curve = Unit(Good());
  const QByteArray blob = CurveToBlob(curve);
  EXPECT_LT(blob.size(), static_cast<qsizetype>(curve.samples.size()));  // under half the raw 16-bit words
  const CurveFromBlobResult back = CurveFromBlob(blob);
  ASSERT_TRUE(back.curve) << back.error.toStdString();
  EXPECT_EQ(back.curve->firstIndex, curve.firstIndex);
  EXPECT_EQ(back.curve->markers, curve.markers);
  EXPECT_EQ(back.curve->samples, curve.samples);
}

TEST(CurveBlob, RefusesWhatIsNoStoredCurve) {
  const EchoCurve curve = Unit(Good());
  QByteArray raw = qUncompress(CurveToBlob(curve));
  const auto packed = [](QByteArray bytes) { return qCompress(bytes); };
  QByteArray otherVersion = raw;
  otherVersion[4] = 2;
  QByteArray shortOfSamples = raw;
  shortOfSamples.chop(2);
  QByteArray pastTheCurve = raw;
  qToLittleEndian<qint32>(29000, pastTheCurve.data() + 6);
  // A size claim of 2 GB in front of a few bytes: refused before any
  // allocation.
  QByteArray hugeClaim("\x7f\xff\xff\xff", 4);
  hugeClaim += QByteArray("abc");
  const struct {
    const char* name;
    QByteArray blob;
  } cases[] = {
      {"empty", {}},
      {"not compressed", raw},
      {"another format", packed("TVXC" + raw.mid(4))},
      {"another version", packed(otherVersion)},
      {"a sample short", packed(shortOfSamples)},
      {"a window past the curve", packed(pastTheCurve)},
      {"a huge size claim", hugeClaim},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CurveFromBlobResult back = CurveFromBlob(c.blob);
    EXPECT_FALSE(back.curve);
    EXPECT_FALSE(back.error.isEmpty());
  }
}

// A service visit: the unit's curve against the one it left the line with.
TEST(ReferenceBand, TheSameUnitPassesAndAChangedEchoFailsItsMeasurement) {
  const GoldenCurve band = ReferenceBand(Unit(Good(), 1), 30);
  ASSERT_EQ(band.lower.size(), 5000u);
  EXPECT_EQ(band.upper[0] - band.lower[0], 60);
  std::vector<Pulse> shorter = Good();
  shorter[3].at -= 48;  // the probe's end 12 mm nearer
  const struct {
    const char* name;
    EchoCurve curve;
    std::set<std::string> failed;
  } cases[] = {
      {"the same unit later", Unit(Good(), 2), {}},
      {"its probe cut short", Unit(shorter, 2), {"end echo position"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const EchoCheck check = CheckEcho(c.curve.View(), band);
    ASSERT_TRUE(check.error.isEmpty()) << check.error.toStdString();
    std::set<std::string> failed;
    for (const auto& m : check.measurements) {
      if (!m.pass) failed.insert(m.name.toStdString());
    }
    EXPECT_EQ(failed, c.failed);
  }
}

}  // namespace
}  // namespace tavro::test
