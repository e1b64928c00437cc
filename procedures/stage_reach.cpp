/*
 * The travel check shared by the stage operations, and the message shown when a target is refused.
 */
#include "procedures/stage_reach.h"

#include <QString>

namespace tavro {

// Zero and travelLimit itself both pass: with 6000, relative 6000 passes while 6001 and -1 are
// refused.
bool WithinTravel(int32_t relative, float travelLimit) {
  return relative >= 0 && static_cast<float>(relative) <= travelLimit;
}

std::string OutOfTravelMessage(int32_t position, int32_t motorOffset, float travelLimit) {
  return QStringLiteral("Target %1 mm is out of the table's reach (Motor Offset %2 mm, travel %3 mm): nothing moved")
      .arg(position)
      .arg(motorOffset)
      .arg(static_cast<double>(travelLimit))
      .toStdString();
}

}  // namespace tavro
