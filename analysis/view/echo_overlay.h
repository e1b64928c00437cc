#pragma once
// An echo check on the echo chart, over curve 0 (the curve it judged): the
// band's lower and upper envelope, a unit's reference curve when it is
// judged against one, and a step line along the band's foot raised where
// the curve leaves the band. Every point is kept; the chart draws them
// reduced to its pixel columns, as it draws the curves. A new plot of
// curve 0 clears them.
#include <QList>
#include <QPointF>

#include "analysis/model/echo_check.h"
#include "analysis/model/golden_curve.h"

namespace tavro {

void ShowEchoCheck(const GoldenCurve& band, const EchoCheck& check, const EchoCurve* reference = nullptr);
void ClearEchoCheck();

// The step line's points: along `foot` with a raise of `height` over each
// range where the curve leaves the band, x counted from `labelOffset`.
QList<QPointF> OutsideSteps(const GoldenCurve& band, const EchoCheck& check, int64_t labelOffset, double foot,
                            double height);

}  // namespace tavro
