#pragma once
// Which table positions a stage may be sent to. A position relative to the
// motor offset that is negative, or beyond the table's travel, is refused
// before anything is sent: the 4 m drive takes its target as an unsigned
// word and would wrap a negative one far down the table, and no drive is
// built to run past its travel.
#include <cstdint>
#include <string>

namespace tavro {

bool WithinTravel(int32_t relative, float travelLimit);

// The operator's message for a refused target; `position` is the distance
// along the probe that was asked for.
std::string OutOfTravelMessage(int32_t position, int32_t motorOffset, float travelLimit);

}  // namespace tavro
