// `tavro echo` on curve files: a golden curve built from good units' CSV
// files, a curve checked against it, and what the command says and returns
// for bad arguments and bad files.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include "analysis/model/curve_csv.h"
#include "analysis/model/golden_curve.h"
#include "app/echo/echo_command.h"
#include "tests/analysis/synthetic_curve.h"

namespace tavro::test {
namespace {

// One marker per pulse of Good, each the whole sample nearest to it, from the reference pulse
// first to the end echo last.
const EchoMarkerSet kMarkers{1200, 2100, 3001, 5200};
std::vector<Pulse> Good() { return {{1200, 1650}, {2100.4, 900}, {3000.7, 270}, {5200.2, 400}}; }

struct Result {
  int status;
  QString out, err;
};

// Runs the command with its output and error streams captured. The tests expect status 0 for
// success or PASS, 1 for FAIL or a golden curve that can't be built, and 2 for bad arguments or
// unreadable input.
Result Echo(const QStringList& arguments) {
  QString out, err;
  QTextStream o(&out), e(&err);
  const int status = RunEchoCommand(arguments, o, e);
  return {status, out, err};
}

class EchoCommandTest : public ::testing::Test {
 protected:
  // A false return from SaveCurveCsv counts as a written file.
  QString Write(const QString& name, const EchoCurve& curve) {
    const QString path = dir.filePath(name);
    EXPECT_FALSE(SaveCurveCsv(path, curve));
    return path;
  }
  // Writes bytes exactly as given, so the reader can be fed malformed CSV.
  QString WriteText(const QString& name, const QByteArray& text) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return path;
  }
  // Four curves differ only in their noise seed. A window starting at 1000 with 5000 samples gives
  // "samples 1000-5999", and with no --margin the message shows margin 30. The model name comes
  // from the output file name, as shown by the loaded model at 664.
  QString BuildGood() {
    QStringList arguments{"golden", "build"};
    for (uint32_t seed = 1; seed <= 4; ++seed) {
      arguments << Write(QString("good%1.csv").arg(seed), SyntheticCurve(1000, 5000, Good(), kMarkers, 5, seed));
    }
    const QString golden = dir.filePath("TDR6-CA.golden");
    arguments << "-o" << golden;
    const Result r = Echo(arguments);
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("golden curve of TDR6-CA from 4 curves, samples 1000-5999, margin 30, written to "))
        << r.out.toStdString();
    return golden;
  }
  QTemporaryDir dir;
};

TEST_F(EchoCommandTest, BuildsAGoldenCurveAndChecksCurvesAgainstIt) {
  const QString golden = BuildGood();
  const GoldenBuild load = LoadGoldenFile(golden);
  ASSERT_TRUE(load.golden) << load.error.toStdString();
  EXPECT_EQ(load.golden->model, "TDR6-CA");

  // Cutting the first echo to 60 % of its height takes it outside the ±15 % amplitude limits, so
  // that should be the only measurement to fail.
  std::vector<Pulse> weak = Good();
  weak[1].height *= 0.6;
  const Result good = Echo({"check", Write("unit.csv", SyntheticCurve(1000, 5000, Good(), kMarkers, 5, 9)), "--golden", golden});
  EXPECT_EQ(good.status, 0) << good.out.toStdString() << good.err.toStdString();
  EXPECT_TRUE(good.out.endsWith("PASS\n"));
  EXPECT_TRUE(good.out.contains("first echo position: ")) << good.out.toStdString();
  const Result bad = Echo({"check", Write("weak.csv", SyntheticCurve(1000, 5000, weak, kMarkers, 5, 9)), "--golden", golden});
  EXPECT_EQ(bad.status, 1);
  EXPECT_TRUE(bad.out.endsWith("FAIL\n"));
  QStringList failed;
  // Each failing line ends in " FAIL" and names its measurement before the first colon.
  for (const QString& line : bad.out.split('\n')) {
    if (line.endsWith(" FAIL") ) failed << line.section(':', 0, 0);
  }
  EXPECT_EQ(failed, QStringList{"first echo amplitude"});
}

TEST_F(EchoCommandTest, BadArgumentsAndFilesAreRefusedSayingWhy) {
  const QString golden = BuildGood();
  const QString unit = Write("unit.csv", SyntheticCurve(1000, 5000, Good(), kMarkers, 5, 9));
  const QString shortCurve = Write("short.csv", SyntheticCurve(1000, 2000, Good(), kMarkers, 5, 9));
  const QString gap = WriteText("gap.csv", "sample,value,max,first,second,end\n10,2048,,,,\n12,2048,,,,\n");
  const QString words = WriteText("words.csv", "sample,value,max,first,second,end\n10,high,,,,\n");
  const QString header = WriteText("header.csv", "index;value\n10;2048\n");
  // Malformed arguments or files give status 2. Two good curves are a valid call but can't yield a
  // golden curve, which gives status 1.
  const struct {
    const char* name;
    QStringList arguments;
    int status;
    const char* says;
  } cases[] = {
      {"no verb", {}, 2, "usage: tavro echo"},
      {"an unknown verb", {"draw"}, 2, "unknown verb"},
      {"no output", {"golden", "build", unit}, 2, "needs -o FILE"},
      {"a bad margin", {"golden", "build", unit, "-o", "x.golden", "--margin", "-3"}, 2, "--margin expects"},
      {"two curves only", {"golden", "build", unit, unit, "-o", dir.filePath("x.golden")}, 1, "no golden curve: "},
      {"a file that is not there", {"check", dir.filePath("none.csv"), "--golden", golden}, 2, "cannot read"},
      {"a gap in the samples", {"check", gap, "--golden", golden}, 2, "line 3: sample 12 does not follow"},
      {"a value in words", {"check", words, "--golden", golden}, 2, "line 2: the value is no 16-bit"},
      {"another header", {"check", header, "--golden", golden}, 2, "line 1: expected the header"},
      {"no golden file", {"check", unit}, 2, "check takes one curve file and --golden FILE"},
      {"a curve short of the window", {"check", shortCurve, "--golden", golden}, 2, "no check: the curve covers"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Result r = Echo(c.arguments);
    EXPECT_EQ(r.status, c.status);
    EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
  }
  // Only the two-curves case writes to dir's x.golden, and even there nothing must be written. The
  // bad-margin case names a relative path outside dir.
  EXPECT_FALSE(QFile::exists(dir.filePath("x.golden")));
}

// The curve files take a marker of 30000, past the last sample; the golden
// file does not. A golden curve that would not load is not written (one
// already there stays), and the command says why.
TEST_F(EchoCommandTest, AGoldenCurveThatWouldNotLoadIsNotWritten) {
  // A good golden file is written first so that its bytes can be compared after the failed rebuild
  // over it.
  const QString golden = BuildGood();
  QFile file(golden);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray before = file.readAll();
  file.close();
  QStringList arguments{"golden", "build"};
  // Three curves carry an end marker of 30000. The CSV files take it, but the golden curve built
  // from them would not load, so the build stops before writing.
  for (uint32_t seed = 1; seed <= 3; ++seed) {
    arguments << Write(QString("past%1.csv").arg(seed),
                       SyntheticCurve(1000, 5000, Good(), {1200, 2100, 3001, 30000}, 5, seed));
  }
  arguments << "-o" << golden;
  const Result r = Echo(arguments);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.contains("no golden curve: it would not load again: markers[3] is not a sample index"))
      << r.err.toStdString();
  EXPECT_FALSE(r.out.contains("written to")) << r.out.toStdString();
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The earlier file must be unchanged byte for byte.
  EXPECT_EQ(file.readAll(), before);
  const QString unit = Write("unit.csv", SyntheticCurve(1000, 5000, Good(), kMarkers, 5, 9));
  // The file left in place still checks a good unit as PASS.
  EXPECT_TRUE(Echo({"check", unit, "--golden", golden}).out.endsWith("PASS\n"));
}

TEST(CurveCsv, ReadsBackWhatItWrites) {
  // A window of 1000 samples from 29000 ends at 29999, and its end marker 29500 lies inside it, so
  // the round trip should succeed.
  const EchoCurve curve = SyntheticCurve(29000, 1000, Good(), {1200, 0, 0, 29500}, 5, 3);
  const CurveCsvRead back = CurveFromCsv(CurveToCsv(curve));
  ASSERT_TRUE(back.curve) << back.error.toStdString();
  EXPECT_EQ(back.curve->firstIndex, curve.firstIndex);
  EXPECT_EQ(back.curve->markers, curve.markers);
  EXPECT_EQ(back.curve->samples, curve.samples);
  // Past the transmitter's last sample is refused.
  const CurveCsvRead past = CurveFromCsv(CurveToCsv(SyntheticCurve(29500, 600, Good(), kMarkers)));
  EXPECT_FALSE(past.curve);
  EXPECT_TRUE(past.error.contains("outside the curve")) << past.error.toStdString();
}

}  // namespace
}  // namespace tavro::test
