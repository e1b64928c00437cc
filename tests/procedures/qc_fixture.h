#pragma once
// The QC verify test's bench: a calibrated unit (its outputs follow their
// codes exactly, its table maps its raw counts to within half a
// millimetre), the links to transmitter and stage open, 4 mA at 6000 mm and
// 20 mA at 200 mm, tolerance 5.000, work order "A123", the clock at
// 2019-06-11 18:00:00.
#include <QDateTime>
#include <QRegularExpression>

#include "tests/procedures/procedure_fixture.h"

namespace tavro::test {

inline const QDateTime kQcEvening(QDate(2019, 6, 11), QTime(18, 0, 0));

class QcBenchTest : public ProcedureBenchTest {
 protected:
  QcBenchTest();
  void SetUp() override;

  void Plan(const char* start, const char* end, const char* interval);
  // The one-button run's short plan on a 3 m probe: the calibration at
  // 300-550 mm (second pass, 250 mm apart), output 1 trimmed, QC at 1000 and
  // 2000 mm.
  void ShortOneButtonPlan();
  QStringList Moves() const { return LogLines().filter(QRegularExpression("^Move to ")); }
  QString ReportFolder() const { return exeDir->path() + "VERIFY_EXCEL/"; }
};

}  // namespace tavro::test
