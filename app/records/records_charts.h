#pragma once
// The two pictures of the records window: the QC error against the target
// position over the selected units, with the tolerance lines, and the
// yield per day.
#include <vector>

#include "records/queries/run_queries.h"

QT_BEGIN_NAMESPACE
class QChart;
QT_END_NAMESPACE

namespace tavro {

// Fills `chart` (cleared first): one scatter series of the points, and the
// tolerance's upper and lower lines across the positions.
void ShowQcErrors(QChart& chart, const std::vector<QcErrorPoint>& points);
// Fills `chart`: the share of QC tests passed per day, in percent.
void ShowYield(QChart& chart, const std::vector<DayYield>& days);

}  // namespace tavro
