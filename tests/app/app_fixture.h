#pragma once
// The application's windows offscreen: the shared window fixture.
#include <QString>
#include <ostream>

// Readable QStrings in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

#include "tests/support/window_test.h"

namespace tavro::test {

using MainWindowTest = WindowTest;

}  // namespace tavro::test
