// One live-monitor measurement read (78 registers from 4128) against the
// simulated transmitter, by three masters in the same run: libmodbus (a
// master as used in the field, which ends a read at its complete frame),
// ours in fast mode, and ours at the design's timings (the read ends after
// 300 ms of silence). Prints the medians and the ratio of fast mode to
// libmodbus; goal: at most 2. The exit status says whether it was met.
#include <modbus/modbus.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bench/support/figures.h"
#include "link/fast_mode.h"
#include "link/live_readings.h"
#include "link/modbus_master.h"
#include "link/register_map.h"
#include "sim/simulated_bench.h"

namespace {

using tavro::bench::Median;
using tavro::bench::Ms;
using SteadyClock = std::chrono::steady_clock;

constexpr int kRuns = 41;
constexpr double kGoal = 2.0;

// The median time of `runs` reads; a failed read ends the benchmark.
double TimeReads(const char* who, const std::function<bool()>& read) {
  std::vector<double> times;
  for (int run = 0; run < kRuns; ++run) {
    const auto start = SteadyClock::now();
    if (!read()) {
      std::fprintf(stderr, "%s: read %d failed\n", who, run);
      std::exit(1);
    }
    times.push_back(Ms(SteadyClock::now() - start));
  }
  return Median(times);
}

}  // namespace

int main() {
  tavro::sim::BenchOptions options;
  options.registerPortNames = false;
  tavro::sim::SimulatedBench bench(options);
  const std::string path = bench.DevicePath(tavro::sim::Device::kTransmitter);

  double libmodbus = 0;
  {
    modbus_t* context = modbus_new_rtu(path.c_str(), 9600, 'N', 8, 1);
    if (context == nullptr || modbus_set_slave(context, 1) != 0 || modbus_connect(context) != 0) {
      std::fprintf(stderr, "libmodbus: cannot open %s\n", path.c_str());
      return 1;
    }
    modbus_set_response_timeout(context, 1, 0);
    std::vector<uint16_t> words(tavro::reg::kMeasurementCount);
    libmodbus = TimeReads("libmodbus", [&] {
      return modbus_read_registers(context, tavro::reg::kMeasurementFirst, tavro::reg::kMeasurementCount,
                                   words.data()) == tavro::reg::kMeasurementCount;
    });
    modbus_close(context);
    modbus_free(context);
  }

  double fast = 0, design = 0;
  {
    tavro::ModbusMaster master;
    if (!master.Open(path, 9600, 8, 0, 0)) return 1;
    const auto read = [&] {
      return master.ReadRegisters(1, tavro::reg::kMeasurementFirst, tavro::reg::kMeasurementCount) ==
             tavro::reg::kMeasurementCount * 2;
    };
    tavro::SetFastMode(true);
    fast = TimeReads("fast mode", read);
    tavro::SetFastMode(false);
    design = TimeReads("the design's timings", read);
  }

  const double ratio = fast / libmodbus;
  std::printf("A read of 78 registers from the simulated transmitter, median of %d\n", kRuns);
  std::printf("  libmodbus master          %8.2f ms\n", libmodbus);
  std::printf("  ours, fast mode           %8.2f ms\n", fast);
  std::printf("  ours, the design's timings%8.2f ms (%.0f x fast mode)\n", design, design / fast);
  std::printf("  fast mode / libmodbus     %8.2f (goal <= %.1f: %s)\n", ratio, kGoal, ratio <= kGoal ? "met" : "missed");
  return ratio <= kGoal ? 0 : 1;
}
