/*
 * Evaluates typed arithmetic in three stages: eval() trims the text, splits it into graphemes and,
 * when not strict, repairs an unfinished ending; Parser computes the value; format() renders it.
 * In the parser, expression() calls term(), then unary(), then primary(), which reads a number or
 * returns to expression() inside parentheses, so deeper levels bind tighter. The levels share one
 * position that only moves forward. A failure at any level travels up as nullopt and becomes
 * Error.
 */
#include "TolvCore/Session/calculator.h"

#include <optional>
#include <vector>

#include "TolvCore/Base/graphemes.h"
#include "TolvCore/Base/text_trimming.h"

namespace tolv::core {

namespace {

// Counted in graphemes after trimming, so "×" is one character although it takes several bytes.
constexpr std::size_t kStrictCharacterLimit = 256;
constexpr int kExponentLimit = 128;

bool isAsciiDigit(const std::string& c) { return c.size() == 1 && c[0] >= '0' && c[0] <= '9'; }

// 10^exponent by repeated multiplication or division, so that a range overflow
// shows as not-a-number.
Decimal38 pow10(int exponent) {
  Decimal38 result = Decimal38::integer(1);
  const Decimal38 ten = Decimal38::integer(10);
  for (int i = 0; i < exponent; ++i) result = result * ten;
  for (int i = 0; i > exponent; --i) result = result / ten;
  return result;
}

// Recursive descent over user-perceived characters; every failure is nullopt.
class Parser {
 public:
  explicit Parser(std::vector<std::string> characters) : characters_(std::move(characters)) {}

  std::optional<Decimal38> parseAll() {
    auto value = expression();
    if (!value) return std::nullopt;
    skipSpaces();
    // Anything left over is an error, so "2(3)" and "1 2" are refused instead of being read as a
    // product or a shorter sum.
    if (position_ != characters_.size()) return std::nullopt;
    return value;
  }

 private:
  void skipSpaces() {
    while (position_ < characters_.size() && characters_[position_] == " ") ++position_;
  }

  bool atEnd() const { return position_ >= characters_.size(); }
  // Must not be called at the end of the input; check atEnd() first.
  const std::string& peek() const { return characters_[position_]; }

  // Consumes the next token when it is one of `options`.
  std::optional<std::string> take(std::initializer_list<std::string_view> options) {
    // Spaces are skipped even when no option matches, which allows them around operators. number()
    // does not skip them, so they cannot split a number.
    skipSpaces();
    if (atEnd()) return std::nullopt;
    for (const auto option : options) {
      if (peek() == option) {
        ++position_;
        return std::string(option);
      }
    }
    return std::nullopt;
  }

  // Turns a not-a-number result into nullopt, so it stops the parse at the operation that caused
  // it.
  static std::optional<Decimal38> checked(const Decimal38& value) {
    if (value.isNaN()) return std::nullopt;
    return value;
  }

  std::optional<Decimal38> expression() {
    auto value = term();
    if (!value) return std::nullopt;
    // Folding in a loop groups from the left: "10-4-3" is (10-4)-3 = 3.
    while (auto op = take({"+", "−", "-"})) {
      auto right = term();
      if (!right) return std::nullopt;
      value = checked(*op == "+" ? *value + *right : *value - *right);
      if (!value) return std::nullopt;
    }
    return value;
  }

  std::optional<Decimal38> term() {
    auto value = unary();
    if (!value) return std::nullopt;
    while (auto op = take({"×", "*", "÷", "/"})) {
      auto right = unary();
      if (!right) return std::nullopt;
      if (*op == "×" || *op == "*") {
        value = checked(*value * *right);
      } else {
        // A zero divisor is refused here, before the division is tried.
        if (right->isZero()) return std::nullopt;
        value = checked(*value / *right);
      }
      if (!value) return std::nullopt;
    }
    return value;
  }

  std::optional<Decimal38> unary() {
    // Recursion lets signs stack, so "--5" is 5. As term() also reads its right operand here,
    // "2*-3" works.
    if (take({"−", "-"})) {
      auto value = unary();
      if (!value) return std::nullopt;
      return -*value;
    }
    if (take({"+"})) return unary();
    return primary();
  }

  std::optional<Decimal38> primary() {
    skipSpaces();
    if (atEnd()) return std::nullopt;
    std::optional<Decimal38> value;
    if (take({"("})) {
      value = expression();
      if (!value || !take({")"})) return std::nullopt;
    } else {
      value = number();
      if (!value) return std::nullopt;
    }
    // "%" divides only the value it follows, never a share of the left operand.
    const Decimal38 hundred = Decimal38::integer(100);
    // The loop accepts repeated signs: "50%%" is 0.005. In "200+10%" only the 10 is divided, which
    // gives 200.1.
    while (take({"%"})) {
      value = checked(*value / hundred);
      if (!value) return std::nullopt;
    }
    return value;
  }

  std::optional<Decimal38> number() {
    std::string text;
    bool seenPoint = false;
    while (!atEnd() && (isAsciiDigit(peek()) || peek() == ".")) {
      if (peek() == ".") {
        if (seenPoint) return std::nullopt;
        seenPoint = true;
      }
      text += peek();
      ++position_;
    }
    // Also catches input that does not start a number at all, such as ")", since nothing was
    // collected.
    if (text.empty() || text.back() == '.') return std::nullopt;
    auto value = Decimal38::parse(text);
    if (!value) return std::nullopt;
    if (!atEnd() && (peek() == "e" || peek() == "E")) {
      ++position_;
      bool negative = false;
      if (!atEnd() && (peek() == "+" || peek() == "-")) {
        negative = peek() == "-";
        ++position_;
      }
      int exponent = 0;
      bool anyDigit = false;
      while (!atEnd() && isAsciiDigit(peek())) {
        anyDigit = true;
        exponent = exponent * 10 + (peek()[0] - '0');
        // Testing after each digit keeps the int small: at most 127 * 10 + 9 is ever computed,
        // however many digits follow.
        if (exponent >= kExponentLimit) return std::nullopt;
        ++position_;
      }
      if (!anyDigit) return std::nullopt;
      value = checked(*value * pow10(negative ? -exponent : exponent));
    }
    return value;
  }

  std::vector<std::string> characters_;
  std::size_t position_ = 0;
};

// ")" and "%" are absent because a complete expression may end with them.
bool isDanglingTail(std::string_view c) {
  for (const std::string_view tail : {"+", "−", "-", "×", "÷", "*", "/", "(", "."}) {
    if (c == tail) return true;
  }
  return false;
}

std::string stripTrailingZeros(const Decimal38& value) {
  std::string text = value.text();
  // Without a point the zeros are significant: "100" must stay, while "2.500" becomes "2.5" and
  // "3.000" becomes "3".
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  if (text.empty() || text == "-") return "0";
  return text;
}

}  // namespace

Calculator::Result Calculator::eval(std::string_view text, bool strict) {
  std::vector<std::string> characters = graphemes(trimmingWhitespace(text));
  if (strict) {
    if (characters.empty()) return Empty{};
    if (characters.size() > kStrictCharacterLimit) return Error{};
  } else {
    // Runs before the groups are closed, so "5*(" shrinks to "5" instead of becoming "5*()". Each
    // round trims again, because removing a sign can expose a space.
    while (!characters.empty() && isDanglingTail(characters.back())) {
      characters.pop_back();
      std::string joined;
      for (const auto& c : characters) joined += c;
      characters = graphemes(trimmingWhitespace(joined));
    }
    std::ptrdiff_t open = 0;
    for (const auto& c : characters) {
      if (c == "(") ++open;
      if (c == ")") --open;
    }
    // "2*(3+4" gains one ")" and gives 14. Surplus ")" make the count negative, add nothing and
    // are left for the parser to refuse.
    for (; open > 0; --open) characters.emplace_back(")");
    if (characters.empty()) return Empty{};
  }
  const auto value = Parser(std::move(characters)).parseAll();
  if (!value || value->isNaN()) return Error{};
  return Value{format(*value)};
}

std::string Calculator::format(const Decimal38& value) {
  if (value.isZero()) return "0";
  const int exponent = value.decimalExponent();
  // Ten places match the lower bound: a value with exponent -10 still shows its leading digit.
  // From exponent 15 on, the mantissa form takes over, as in "1E15".
  if (exponent >= -10 && exponent <= 14) return stripTrailingZeros(value.roundedToPlaces(10));
  // A mantissa that rounds up to 10 stays as it is: 10E20, not 1E21.
  const Decimal38 mantissa = (value / pow10(exponent)).roundedToPlaces(9);
  return stripTrailingZeros(mantissa) + "E" + std::to_string(exponent);
}

}  // namespace tolv::core
