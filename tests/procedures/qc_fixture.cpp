/*
 * Sets up the QC bench. The constructor gives both outputs the nominal DAC scale with no offset
 * before the bench is built from options. SetUp then opens both links, fixes the reports clock,
 * writes a two-point calibration table into the simulated transmitter and fills the window's
 * fields. Plan and ShortOneButtonPlan only fill fields; the test clicks.
 */
#include "tests/procedures/qc_fixture.h"

#include <cmath>

#include "reports/reports_state.h"
#include "widgets/window_controls.h"

namespace tavro::test {

QcBenchTest::QcBenchTest() {
  for (int k = 0; k < 2; ++k) {
    options.unit.dacMaPerCount[k] = sim::kNominalDacMaPerCount;
    options.unit.dacOffsetMa[k] = 0;
  }
}

void QcBenchTest::SetUp() {
  ProcedureBenchTest::SetUp();
  OpenTransmitterLink();
  OpenStagePort();
  reportsState().clock = [] { return kQcEvening; };
  const sim::TransmitterUnit unit = options.unit;
  bench->transmitter().Edit([unit](RegisterImage& r) {
    r.maxLevel = 200;
    r.minLevel = 6000;
    // All 20 entries are cleared first, so only the two points written below remain in the table.
    for (int i = 0; i < 20; ++i) r.calPeakCount[i] = r.calDistance[i] = 0;
    const uint16_t distances[2] = {200, 6000};
    for (int i = 0; i < 2; ++i) {
      r.calDistance[i] = distances[i];
      // Each peak count is the unit's raw count at that distance, rounded: with countOffset 100
      // and countsPerMm 2, 200 mm gives 500.
      r.calPeakCount[i] = static_cast<uint16_t>(std::lround(unit.countOffset + unit.countsPerMm * distances[i]));
    }
  });
  SetFieldText(33, "200");   // Max Level: 20 mA
  SetFieldText(34, "6000");  // Min Level: 4 mA
  SetFieldText(66, "5.000");
  SetFieldText(68, "500");
  SetFieldText(74, "A123");
  SetFieldText(70, "TDR-200");
  SetFieldText(75, "客戶甲");
}

void QcBenchTest::Plan(const char* start, const char* end, const char* interval) {
  SetFieldText(64, start);
  SetFieldText(67, end);
  SetFieldText(65, interval);
}

void QcBenchTest::ShortOneButtonPlan() {
  SetFieldText(54, "3000");
  SetFieldText(55, "300");
  SetFieldText(56, "800");
  SetFieldText(57, "500");
  SetFieldText(59, "1");
  SetFieldText(60, "300");
  SetFieldText(61, "250");
  SetFieldText(62, "500");
  Plan("1000", "2000", "1000");
  Pick(17, 0);
}

}  // namespace tavro::test
