#pragma once
// The real window offscreen against the whole simulated bench: transmitter
// on "COM1", stage on "COM2", meter on "COM3". The choices point the
// procedures at them ("Motor Port" COM2, "HP Port" COM3, "Table Type" by
// the bench's stage kind). A test chooses the bench in its constructor.
#include <QStringList>
#include <memory>
#include <vector>

#include "sim/simulated_bench.h"
#include "tests/connection/window_fixture.h"

namespace tavro::test {

class ProcedureBenchTest : public ConnectionWindowTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The transmitter link as "Modbus" leaves it open (the monitor stopped).
  void OpenTransmitterLink();
  QStringList LogLines() const;
  void ClearLog();
  bool LogHas(const QString& line) const;
  bool LogHasPrefix(const QString& prefix) const;
  // The stage port opened as "Connect" opens it, without the set-up.
  void OpenStagePort();
  std::vector<sim::DriveWrite> DriveWrites() const;
  // Holding registers of the simulated transmitter.
  uint16_t TransmitterWord(uint16_t reg);
  float TransmitterFloat(uint16_t reg);

  // Stage moves are over at once unless a test says otherwise.
  ProcedureBenchTest() { options.bench.stageSpeedOverrideMmPerS = 5e6; }

  sim::BenchOptions options;  // set in the test's constructor
  std::unique_ptr<sim::SimulatedBench> bench;
};

// Register/value pairs, for comparing drive writes.
using Writes = std::vector<std::pair<uint16_t, uint16_t>>;
Writes Pairs(const std::vector<sim::DriveWrite>& writes);

}  // namespace tavro::test
