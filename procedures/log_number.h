#pragma once
// Numbers in log lines: floats in the general format with up to 15
// significant digits (a float is widened first, so 1117.2345f shows as
// 1117.23449707031).
#include <QString>

namespace tavro {

QString LogNumber(double value);

}  // namespace tavro
