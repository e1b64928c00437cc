#pragma once
// How a report file comes into place: written under a hidden name beside
// its target and then given the target's name, never replacing a file that
// is there already. A save cut short leaves only the hidden file, never a
// truncated report under the report's name; two saves of the same work
// order in the same second keep both reports.
#include <string>

namespace tavro {

// "<folder>/.<name>.saving", beside `target`.
std::string PartialNameFor(const std::string& target);

// Gives `partial` the name `target`, or "<stem> (2)<ext>", "(3)", ... when
// that exists; returns the name given. Throws WorkbookError (the partial
// file removed) when no name can be given.
std::string PlaceWithoutReplacing(const std::string& partial, const std::string& target);

}  // namespace tavro
