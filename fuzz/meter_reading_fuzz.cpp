// The bench meter's reading: the reply as the meter port keeps it (at most
// its first 15 characters, up to the line end in fast mode), turned into
// milliamperes.
#include <cmath>
#include <limits>
#include <string>

#include "fuzz_support.h"
#include "link/frame_end.h"
#include "procedures/meter_reading.h"
#include "widgets/conversion.h"

using namespace tavro;

namespace {

void Judge(const std::string& reply) {
  try {
    const double milliamperes = ParseMeterReading(reply);
    FUZZ_CHECK(std::isfinite(milliamperes));
    // The calibration and the QC test keep it as a float.
    FUZZ_CHECK(std::fabs(milliamperes) <= std::numeric_limits<float>::max());
    if (milliamperes != 0) FUZZ_CHECK(reply.size() >= 15);
  } catch (const EConvertError&) {
    // A mantissa that is not a number: the conversion error the window shows.
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const std::vector<uint8_t> bytes = in.Take(100);
  const std::string line(bytes.begin(), bytes.end());
  Judge(line.substr(0, 15));
  const uint32_t end = LineComplete(bytes.data(), static_cast<uint32_t>(bytes.size()));
  FUZZ_CHECK(end <= bytes.size());
  if (end != 0) Judge(line.substr(0, std::min<size_t>(end, 15)));
  return 0;
}
