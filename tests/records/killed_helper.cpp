// The process the killed-calibration test kills: the real window on the
// simulated bench, the records open in $TAVRO_RECORDS_FOLDER, an "Auto"
// calibration of twenty positions; each commit of the records is printed
// ("committed measurement <run> <seq>") as it lands. Disabled unless asked
// for: it only ever ends by being killed (or after its twenty positions).
#include <cstdio>
#include <cstdlib>

#include "records/recorder/records_state.h"
#include "tests/procedures/procedure_fixture.h"
#include "widgets/window_controls.h"

namespace tavro::test {
namespace {

class KilledRunHelper : public ProcedureBenchTest {};

TEST_F(KilledRunHelper, DISABLED_CalibrateUntilKilled) {
  const char* folder = std::getenv("TAVRO_RECORDS_FOLDER");
  ASSERT_NE(folder, nullptr);
  OpenRecords({.folder = QString::fromLocal8Bit(folder), .onCommitted = [](const QString& line) {
                 std::printf("committed %s\n", qPrintable(line));
                 std::fflush(stdout);
               }});
  OpenTransmitterLink();
  OpenStagePort();
  SetFieldText(54, "6000");
  SetFieldText(55, "1000");
  SetFieldText(56, "5000");
  SetFieldText(59, "20");
  SetFieldText(60, "300");
  SetFieldText(61, "250");
  SetFieldText(62, "100");
  ClickButton(8);
  CloseRecords();
}

}  // namespace
}  // namespace tavro::test
