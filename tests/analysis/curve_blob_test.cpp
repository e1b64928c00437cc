// A curve kept with a unit's record: its compressed form read back whole,
// anything else refused; the unit's own curve as the centre of a band.
#include <gtest/gtest.h>

#include <QFile>
#include <QtEndian>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <vector>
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

// Kilobytes (kB) of the process's resident memory: now, or at its peak.
long MemoryKb(const char* key) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (!line.startsWith(key)) continue;
    return line.mid(static_cast<qsizetype>(std::strlen(key))).trimmed().split(' ')[0].toLong();
  }
  return -1;
}

// A zlib stream, behind qCompress's 4-byte size claim of a real curve,
// that inflates to `bytes`: a curve's header, then zeros. Made a chunk at
// a time, so making it takes no such memory.
QByteArray Bomb(size_t bytes, QByteArray header) {
  QByteArray blob(4, '\0');
  qToBigEndian<quint32>(static_cast<quint32>(header.size() + 2 * 5000), blob.data());
  z_stream z{};
  EXPECT_EQ(deflateInit(&z, 9), Z_OK);
  std::vector<unsigned char> zeros(1 << 20, 0), out(1 << 16);
  size_t fed = 0;
  bool headerFed = false;
  for (int flush = Z_NO_FLUSH; flush != Z_FINISH;) {
    if (z.avail_in == 0) {
      if (!headerFed) {
        z.next_in = reinterpret_cast<Bytef*>(header.data());
        z.avail_in = static_cast<uInt>(header.size());
        headerFed = true;
      } else {
        const size_t n = std::min(zeros.size(), bytes - fed);
        z.next_in = zeros.data();
        z.avail_in = static_cast<uInt>(n);
        fed += n;
        if (fed == bytes) flush = Z_FINISH;
      }
    }
    do {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      deflate(&z, flush);
      blob.append(reinterpret_cast<const char*>(out.data()), static_cast<qsizetype>(out.size() - z.avail_out));
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  return blob;
}

// An attachment of some 64 kB that inflates to 64 MB: refused
// without ever holding more than a curve's worth of it.
TEST(CurveBlob, ADecompressionBombIsRefusedAtTheLargestCurve) {
  const QByteArray header = qUncompress(CurveToBlob(Unit(Good()))).left(30);
  const QByteArray bomb = Bomb(size_t{64} << 20, header);
  ASSERT_LT(bomb.size(), 128 << 10);
  std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
  const long before = MemoryKb("VmRSS:");
  const CurveFromBlobResult back = CurveFromBlob(bomb);
  const long peak = MemoryKb("VmHWM:");
  ASSERT_GT(before, 0);
  EXPECT_FALSE(back.curve);
  EXPECT_EQ(back.error, "not a stored echo curve");
  EXPECT_LT(peak - before, 16 * 1024) << "kB more at the peak";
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
