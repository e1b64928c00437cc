// The committed skin is what the generator renders: run it into a scratch
// folder and compare every bitmap of style/ with its rendering. Antialiased
// text may land a level or two apart on another machine's font stack; a
// changed shape, colour or size may not.
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

struct Difference {
  double meanLevels = 0;      // mean over all channels of all pixels
  double farPixelShare = 0;   // pixels with a channel more than 24 levels off
};

Difference Compare(const QImage& a, const QImage& b) {
  const QImage x = a.convertToFormat(QImage::Format_ARGB32);
  const QImage y = b.convertToFormat(QImage::Format_ARGB32);
  double sum = 0;
  long far = 0;
  for (int row = 0; row < x.height(); ++row) {
    const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
    const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
    for (int col = 0; col < x.width(); ++col) {
      const int d[] = {std::abs(qRed(p[col]) - qRed(q[col])), std::abs(qGreen(p[col]) - qGreen(q[col])),
                       std::abs(qBlue(p[col]) - qBlue(q[col])), std::abs(qAlpha(p[col]) - qAlpha(q[col]))};
      sum += d[0] + d[1] + d[2] + d[3];
      if (*std::max_element(std::begin(d), std::end(d)) > 24) ++far;
    }
  }
  const double pixels = static_cast<double>(x.width()) * x.height();
  return {sum / (pixels * 4), static_cast<double>(far) / pixels};
}

TEST(SkinGenerator, RendersTheCommittedBitmaps) {
  QTemporaryDir rendered;
  ASSERT_TRUE(rendered.isValid());
  QProcess generator;
  generator.start(QStringLiteral(TAVRO_SKIN_GENERATOR), {rendered.path()});
  ASSERT_TRUE(generator.waitForFinished(60000));
  ASSERT_EQ(generator.exitCode(), 0) << generator.readAllStandardError().toStdString();

  const QDir committed(QStringLiteral(TAVRO_STYLE_DIR));
  const QStringList bitmaps = committed.entryList({QStringLiteral("*.bmp")}, QDir::Files);
  ASSERT_FALSE(bitmaps.isEmpty());
  for (const QString& name : bitmaps) {
    SCOPED_TRACE(name.toStdString());
    const QImage want(committed.filePath(name));
    const QImage got(QDir(rendered.path()).filePath(name));
    ASSERT_FALSE(got.isNull()) << "the generator no longer renders it";
    ASSERT_EQ(got.size(), want.size());
    const Difference d = Compare(got, want);
    EXPECT_LE(d.meanLevels, 1.0);
    EXPECT_LE(d.farPixelShare, 0.01);
  }
  // Nothing rendered that is not committed.
  for (const QString& name : QDir(rendered.path()).entryList({QStringLiteral("*.bmp")}, QDir::Files)) {
    EXPECT_TRUE(bitmaps.contains(name)) << name.toStdString() << " is not in style/";
  }
}

}  // namespace
