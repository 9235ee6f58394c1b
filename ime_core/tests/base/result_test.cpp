/*
 * Checks how Result carries values and errors through the IME_TRY macros. `parse` fails with its
 * own error type, while sum_of and `both` return the engine's Error, so an error passing up
 * through them is converted on the way. Each call to `parse` is logged in `steps`, which shows
 * where the work stopped.
 */
#include "base/result.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace ime {
namespace {

// A module's own error, as the lexicon and the signed choice state have.
struct ParseError {
  int line = 0;
  std::string message() const { return "bad line " + std::to_string(line); }
};

Result<int, ParseError> parse(int line, std::vector<int>& steps) {
  // Logged before the check, so a failing call appears in `steps` too.
  steps.push_back(line);
  if (line < 0) return ParseError{-line};
  return line * 10;
}

Result<int> sum_of(int a, int b, std::vector<int>& steps) {
  IME_TRY_ASSIGN(first, parse(a, steps));
  IME_TRY_ASSIGN(second, parse(b, steps));
  return first + second;
}

Status both(int a, int b, std::vector<int>& steps) {
  IME_TRY(parse(a, steps));
  // Parses b twice on success, hence the steps 1, 2, 2. With b = -4 the first parse inside sum_of
  // fails and the second never runs, leaving 1, -4.
  IME_TRY(sum_of(b, b, steps));
  return {};
}

TEST(Result, TryMacrosBindValuesAndStopAtTheFirstError) {
  struct Case {
    const char* name;
    int a;
    int b;
    std::string error;  // empty: success
    std::vector<int> steps;
  };
  const Case cases[] = {
      {"both parse", 1, 2, "", {1, 2, 2}},
      {"first fails", -3, 2, "bad line 3", {-3}},
      {"second fails", 1, -4, "bad line 4", {1, -4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> steps;
    const Status status = both(c.a, c.b, steps);
    EXPECT_EQ(status.ok() ? std::string() : status.error().message, c.error);
    EXPECT_EQ(steps, c.steps) << "nothing runs after a failure";
  }
  std::vector<int> steps;
  const Result<int> sum = sum_of(1, 2, steps);
  ASSERT_TRUE(sum.ok());
  EXPECT_EQ(*sum, 30);
}

TEST(Result, AModuleErrorConvertsIntoTheEngineErrorByItsMessage) {
  const Error converted = ParseError{7};
  EXPECT_EQ(converted.message, "bad line 7");
  // ParseError{2} becomes an Error holding the text of message(); the line number survives only in
  // that text.
  const Result<std::string> result = ParseError{2};
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().message, "bad line 2");
  const Result<std::string> text = std::string("a value, not an error");
  EXPECT_TRUE(text.ok()) << "a text is a value: only error types convert into errors";
}

}  // namespace
}  // namespace ime
