/*
 * Prepares the procedure bench for each test. It resets the shared procedure state and stage
 * settings, builds a simulated bench from the test's options, builds the window and picks the
 * table type and ports. Helpers open the transmitter link and the stage port as the window's own
 * actions leave them, read and search the log box, and read the bench's drive writes and
 * transmitter registers. SetUp needs the test's constructor to have filled options already,
 * because the bench is made from them. TearDown resets the state and puts the stage settings back
 * to the values SetUp starts from.
 */
#include "tests/procedures/procedure_fixture.h"

#include "connection/control/link_objects.h"
#include "link/live_readings.h"
#include "procedures/procedure_state.h"
#include "procedures/stage_settings.h"
#include "widgets/main_window_handles.h"

namespace tavro::test {
namespace {

constexpr int kTableTypeChoice = 15;
constexpr int kMotorPortChoice = 16;
constexpr int kMeterPortChoice = 18;

}  // namespace

void ProcedureBenchTest::SetUp() {
  ConnectionWindowTest::SetUp();
  // Shared state is reset before Build, so the window never starts from what an earlier test left
  // behind.
  procedureState().Reset();
  stageSettings().travel_limit = 6000.0f;
  stageSettings().motor_offset = 0;
  bench = std::make_unique<sim::SimulatedBench>(options);
  Build();
  // The stage kind's enum value is used as the choice index, so the enum order must match the
  // choice's entries.
  Pick(kTableTypeChoice, static_cast<int>(options.stageKind));
  Pick(kMotorPortChoice, 1);  // COM2
  Pick(kMeterPortChoice, 2);  // COM3
  // The dispatcher takes "Motor Offset" at "Connect"; tests that move the
  // target without connecting through the button get the bench's offset.
  stageSettings().motor_offset = static_cast<int32_t>(options.bench.offsetMm);
}

void ProcedureBenchTest::TearDown() {
  procedureState().Reset();
  ConnectionWindowTest::TearDown();
  bench.reset();
  // These are the same values SetUp writes, so a test that changes them leaves nothing for the
  // next one.
  stageSettings().travel_limit = 6000.0f;
  stageSettings().motor_offset = 0;
}

void ProcedureBenchTest::OpenTransmitterLink() {
  ASSERT_TRUE(transmitterLink().Open("COM1", 9600, 8, 0, 0));
}

QStringList ProcedureBenchTest::LogLines() const { return mainWindow().log_box->lines(); }
void ProcedureBenchTest::ClearLog() { mainWindow().log_box->clear(); }
bool ProcedureBenchTest::LogHas(const QString& line) const { return LogLines().contains(line); }

bool ProcedureBenchTest::LogHasPrefix(const QString& prefix) const {
  for (const QString& line : LogLines()) {
    if (line.startsWith(prefix)) return true;
  }
  return false;
}

void ProcedureBenchTest::OpenStagePort() {
  ProcedureState& state = procedureState();
  // Each stage kind has its own port object in the shared state; only the one matching
  // options.stageKind is opened.
  switch (options.stageKind) {
    case sim::StageKind::k6m: ASSERT_TRUE(state.stage_port_6m.Open("COM2", 9600, 8, 0, 2)); break;
    case sim::StageKind::k4m: ASSERT_TRUE(state.stage_port_4m.Open("COM2", 9600, 8, 0, 2)); break;
    case sim::StageKind::k2m: ASSERT_TRUE(state.stage_port_2m.Open("COM2", 9600, 8, 0, 0)); break;
  }
  for (int k = 0; k <= 5; ++k) Button(k).caption->setEnabled(true);  // as "Connect" leaves them
}

std::vector<sim::DriveWrite> ProcedureBenchTest::DriveWrites() const {
  // A bench without a servo drive gives an empty list instead of dereferencing null.
  return bench->servoDrive() != nullptr ? bench->servoDrive()->Writes() : std::vector<sim::DriveWrite>{};
}

uint16_t ProcedureBenchTest::TransmitterWord(uint16_t reg) { return bench->transmitter().Registers().Word(reg); }
float ProcedureBenchTest::TransmitterFloat(uint16_t reg) { return bench->transmitter().Registers().Float(reg); }

// Keeps the writes' order, so a test can compare them with an expected list element by element.
Writes Pairs(const std::vector<sim::DriveWrite>& writes) {
  Writes pairs;
  for (const sim::DriveWrite& w : writes) pairs.emplace_back(w.reg, w.value);
  return pairs;
}

}  // namespace tavro::test
