/*
 * Tests the calculator from the typed expression to the displayed text, along with the Decimal38
 * arithmetic type. Calculator::eval() returns a Value, an Error or Empty, and strict mode refuses
 * unfinished input that lenient mode repairs. Two roundings are checked: Decimal38 keeps 38
 * significant digits, while the displayed text has at most ten decimal places, or ten significant
 * digits in scientific form.
 */
#include "TolvCore/Session/calculator.h"

#include <string>

#include <gtest/gtest.h>

namespace tolv::core {
namespace {

struct Case {
  const char* name;
  std::string input;
  bool strict;
  Calculator::Result expected;
};

// Results are compared by their exact text, so "1E15" and "1000000000000000" would count as
// different.
Calculator::Result value(const char* text) { return Calculator::Value{text}; }
const Calculator::Result error = Calculator::Error{};
const Calculator::Result empty = Calculator::Empty{};

// Lenient mode closes open groups and drops dangling operators: "(1+2×" is read as "(1+2)" and
// gives 3. If nothing remains, as with "( + ", the result is Empty and not an error. A percent
// sign divides only the operand before it by 100, so "200+10%" is 200 + 0.1.
TEST(Calculator, EvaluatesTheTable) {
  // Plain notation reaches from 1E-10 up to just below 1E15; outside it the text is scientific.
  // The mantissa is rounded after the exponent is chosen, so 9.999999999999999E20 becomes "10E20"
  // and not "1E21".
  const Case cases[] = {
      {"empty", "", true, empty},
      {"spaces only", "   \t ", true, empty},
      {"sum", "1+2", true, value("3")},
      {"operator signs", "2×3−1", true, value("5")},
      {"quotient", "7÷2", true, value("3.5")},
      {"third", "1/3", true, value("0.3333333333")},
      {"two thirds round half up", "2/3", true, value("0.6666666667")},
      {"decimal sum is exact", "0.1+0.2", true, value("0.3")},
      {"double negation", "--3", true, value("3")},
      {"negated group", "-(2+3)", true, value("-5")},
      {"unary plus", "+4", true, value("4")},
      {"division by zero", "1/0", true, error},
      {"division by a zero group", "1/(2-2)", true, error},
      {"power is unknown", "2^3", true, error},
      {"trailing point", "5.", true, error},
      {"lone point", ".", true, error},
      {"leading point", ".5*2", true, value("1")},
      {"exponent", "1e3", true, value("1000")},
      {"negative exponent", "1E-3", true, value("0.001")},
      {"exponent without digits", "1e", true, error},
      {"exponent sign without digits", "1e+", true, error},
      {"exponent at the limit", "1e128", true, error},
      {"largest exponent", "1e127", true, value("1E127")},
      {"space before exponent", "1 e3", true, error},
      {"ten to the fifteen", "1000000000000000", true, value("1E15")},
      {"ten to the fourteen", "100000000000000", true, value("100000000000000")},
      {"tiny", "0.00000000001", true, value("1E-11")},
      {"smallest plain", "0.0000000001", true, value("0.0000000001")},
      {"scientific strips zeros", "123456789e8", true, value("1.23456789E16")},
      {"scientific rounds half up", "12345678915e6", true, value("1.234567892E16")},
      {"mantissa rounding to ten stays", "9999999999999999e5", true, value("10E20")},
      {"negative scientific", "-25e16", true, value("-2.5E17")},
      {"open group strict", "(1+2", true, error},
      {"open group lenient", "(1+2", false, value("3")},
      {"dangling operator in group lenient", "(1+2×", false, value("3")},
      {"dangling plus lenient", "3+ ", false, value("3")},
      {"dangling plus strict", "3+", true, error},
      {"only dangling lenient", "( + ", false, empty},
      {"overflow", "9e127*9e127", true, error},
      {"percent of a number", "200+10%", true, value("200.1")},
      {"double percent", "50%%", true, value("0.005")},
      {"percent of a group", "(1+1)%", true, value("0.02")},
      {"spaces between tokens", " 1 +  2 ", true, value("3")},
      {"separated numbers", "1 2", true, error},
      {"tab inside", "1\t+2", true, error},
      {"second point", "1.2.3", true, error},
      {"full-width digit", "１+1", true, error},
      {"missing operand", "2*", true, error},
      {"unclosed parenthesis content", "()", true, error},
      {"rounds to ten places", "0.12345678905", true, value("0.1234567891")},
      {"negative rounds away from zero", "-0.12345678905", true, value("-0.1234567891")},
      {"tiny negative quotient", "-1e-10/3", true, value("-3.333333333E-11")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Calculator::eval(c.input, c.strict), c.expected) << c.input;
  }
}

// The last place that can be held is 1E-128, so tiny results lose digits. 1/9e120 is
// 1.111...E-121, which leaves seven decimals. 1e-127/20 is 0.5E-128 and rounds up to 1E-128, but
// 1e-127/30 is about 0.33E-128 and rounds to nothing, which is reported as an error and not as
// zero.
TEST(Calculator, ResultsBelowTheExponentRangeKeepTheDigitsThatFit) {
  struct Case {
    const char* input;
    Calculator::Result expected;
  };
  // Literals follow the same rule as results: 0.05e-127 is 0.5E-128 and rounds up, 0.04e-127
  // fails. Dividing 1e-127 by 10 is still exact, so multiplying by 10 restores it.
  const Case cases[] = {
      {"1/9e120", value("1.1111111E-121")},
      {"1/3e127", value("3E-128")},
      {"-1/3e127", value("-3E-128")},
      {"2/3e127", value("7E-128")},
      {"1e-127/10", value("1E-128")},
      {"1e-127/20", value("1E-128")},
      {"1.5e-127/10", value("2E-128")},
      {"1e-127/10*10", value("1E-127")},
      {"(1e-127/10)%", error},
      {"1e-127/30", error},
      {"1e-100*1e-100", error},
      {"0.04e-127", error},
      {"0.05e-127", value("1E-128")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(Calculator::eval(c.input, true), c.expected);
  }
}

TEST(Calculator, StrictModeAcceptsAtMost256Characters) {
  // 1 + 127 + 1 + 126 + 1 characters make exactly 256.
  const std::string ones256 = "1" + std::string(127, ' ') + "+" + std::string(126, ' ') + "1";
  ASSERT_EQ(ones256.size(), 256u);
  EXPECT_EQ(Calculator::eval(ones256, true), value("2"));
  EXPECT_EQ(Calculator::eval(ones256 + " 1", true), error);
  // One more space is the only difference from the sum above, so the strict error can come only
  // from the length. The previous check could not show that, since its trailing "1 1" is an error
  // by itself.
  const std::string ones257 = "1" + std::string(128, ' ') + "+" + std::string(126, ' ') + "1";
  EXPECT_EQ(Calculator::eval(ones257, true), error);
  EXPECT_EQ(Calculator::eval(ones257, false), value("2"));
  EXPECT_EQ(Calculator::eval("1" + std::string(400, ' ') + "+1", false), value("2"));
}

TEST(Calculator, CountsUserPerceivedCharactersAgainstTheLimit) {
  // 128 "×" signs are two bytes each yet count as one character.
  std::string expression = "1";
  // The result is 255 characters but 1 + 127 * 3 = 382 bytes, so a limit counted in bytes would
  // refuse it.
  for (int i = 0; i < 127; ++i) expression += "×1";
  ASSERT_GT(expression.size(), 256u);
  EXPECT_EQ(Calculator::eval(expression, true), value("1"));
}

TEST(Decimal38, RoundsEveryResultTo38DigitsHalfAwayFromZero) {
  const auto third = Decimal38::integer(1) / Decimal38::integer(3);
  EXPECT_EQ(third.text(), "0." + std::string(38, '3'));
  const auto twoThirds = Decimal38::integer(-2) / Decimal38::integer(3);
  // The 38th digit is rounded from 6 to 7, away from zero, for a negative number too.
  EXPECT_EQ(twoThirds.text(), "-0." + std::string(37, '6') + "7");
  const auto big = *Decimal38::parse(std::string(38, '9'));
  // The sum needs 39 digits, yet it stays exact because the dropped digit is a zero.
  EXPECT_EQ((big + Decimal38::integer(1)).text(), "1" + std::string(38, '0'));
  // The product is near 10 to the power of 168, beyond the range. It comes back as NaN, so callers
  // have to test for that.
  EXPECT_TRUE((big * *Decimal38::parse("1" + std::string(130, '0'))).isNaN());
  EXPECT_FALSE(Decimal38::parse("1.2.3").has_value());
  EXPECT_FALSE(Decimal38::parse("").has_value());
}

}  // namespace
}  // namespace tolv::core
