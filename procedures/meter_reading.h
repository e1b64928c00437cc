#pragma once
// The bench meter's reply in its standard format, sign, digit, point, eight
// digits, "E", exponent sign and two digits, in amperes: +4.00012345E-03.
#include <string>

namespace tavro {

// The reading in milliamperes; 0 is no usable reading: an empty reply, a
// mantissa with anything but digits and points in characters 1 to 8, or an
// exponent other than E-01 to E-04 (outside 0.01 mA to 1 A the conversion
// would be off by powers of ten). A mantissa that still is not a number
// (two points) raises the conversion error.
double ParseMeterReading(const std::string& text);

}  // namespace tavro
