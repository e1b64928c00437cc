#pragma once
// The QC verify test (button 10): the target is moved to each distance of
// the plan, the bench meter reads the loop current, the current is turned
// back into a distance with the 4 mA and 20 mA levels, and every point must
// be within the tolerance. The points and the unit's data fill the
// shipping-inspection report; field 69 shows "PASS" or "FAIL". A second
// click ("TESTING." on the button) stops it before its next point.
namespace tavro {

void QcVerify();

// True when the test ran to its end, whether the unit passed or failed.
bool RunQcVerify();

}  // namespace tavro
