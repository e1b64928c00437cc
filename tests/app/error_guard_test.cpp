/*
 * Checks that RunGuarded stops the operation at whatever it throws and shows exactly one message
 * for it. Exceptions that carry text show that text; a thrown type with no text, or a plain int,
 * shows an empty message. When the operation returns normally it runs once and nothing is shown.
 */
#include "app/shell/error_guard.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "tests/support/message_capture.h"
#include "widgets/conversion.h"
#include "widgets/skin.h"

namespace tavro {
namespace {

// Each row throws one kind of error, and shown is the single message the capture must hold
// afterwards.
TEST(RunGuarded, ShowsEveryEscapingErrorAndEndsTheOperation) {
  struct Foreign {};
  const struct {
    const char* what;
    std::function<void()> throwIt;
    std::string shown;
  } cases[] = {
      {"conversion", [] { StrToInt("abc"); }, "'abc' is not a valid integer value"},
      {"float conversion", [] { StrToFloat("1,5"); }, "'1,5' is not a valid floating point value"},
      {"file", [] { throw EFOpenError("Cannot open file \"x.bmp\"."); }, "Cannot open file \"x.bmp\"."},
      {"standard", [] { throw std::runtime_error("disk full"); }, "disk full"},
      {"foreign", [] { throw Foreign{}; }, ""},
      {"integer", [] { throw 42; }, ""},
  };
  for (const auto& c : cases) {
    // A fresh capture per row keeps the message count of one case from carrying into the next.
    test::MessageCapture capture;
    bool after = false;
    RunGuarded([&] {
      c.throwIt();
      after = true;
    });
    // after is set only if throwIt returned, so it stays false when RunGuarded caught the error at
    // the throw.
    EXPECT_FALSE(after) << c.what;
    ASSERT_EQ(capture.messages.size(), 1u) << c.what;
    EXPECT_EQ(capture.messages[0], c.shown) << c.what;
  }
}

TEST(RunGuarded, ShowsNothingWhenTheOperationSucceeds) {
  test::MessageCapture capture;
  int runs = 0;
  RunGuarded([&] { ++runs; });
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(capture.messages.empty());
}

}  // namespace
}  // namespace tavro
