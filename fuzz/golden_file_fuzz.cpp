// A golden curve file as a person may have edited it: it loads or is
// refused with a reason, never both; what loads writes back to a file that
// loads the same, and a check of its own median against it runs to a result
// with sane figures (the band and the echoes' frames come from the file).
#include <cmath>

#include "analysis/model/echo_check.h"
#include "analysis/model/golden_curve.h"
#include "fuzz_support.h"

using namespace tavro;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray json(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const GoldenBuild load = GoldenFromJson(json);
  FUZZ_CHECK(load.golden.has_value() == load.error.isEmpty());
  if (!load.golden) return 0;
  const GoldenCurve& golden = *load.golden;
  FUZZ_CHECK(golden.lower.size() == golden.median.size() && golden.upper.size() == golden.median.size());

  const GoldenBuild again = GoldenFromJson(GoldenToJson(golden));
  if (!again.golden) std::fprintf(stderr, "written back, refused: %s\n", qPrintable(again.error));
  FUZZ_CHECK(again.golden.has_value());
  FUZZ_CHECK(*again.golden == golden);

  const EchoCurve median = GoldenMedianCurve(golden);
  const EchoCheck check = CheckEcho(median.View(), golden);
  FUZZ_CHECK(check.error.isEmpty() != check.measurements.empty());
  for (const EchoCheckMeasurement& m : check.measurements) {
    if (m.value) FUZZ_CHECK(std::isfinite(*m.value));
  }
  for (const SampleRange& range : check.outside) {
    FUZZ_CHECK(range.from < range.to);
    FUZZ_CHECK(range.from >= golden.firstIndex &&
               range.to <= golden.firstIndex + static_cast<int64_t>(golden.median.size()));
  }
  return 0;
}
