/*
 * Formats a number for log lines with snprintf's %.15g into a fixed 64-byte buffer.
 */
#include "procedures/log_number.h"

#include <cstdio>

namespace tavro {

QString LogNumber(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.15g", value);
  return QString::fromLatin1(text);
}

}  // namespace tavro
