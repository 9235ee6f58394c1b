#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "TolvCore/Session/decimal38.h"

namespace tolv::core {

// Evaluates a short arithmetic expression typed by the user in 38-digit
// decimal arithmetic and renders the result. Never throws.
class Calculator {
 public:
  struct Value {
    std::string text;
    bool operator==(const Value&) const = default;
  };
  struct Empty {
    bool operator==(const Empty&) const = default;
  };
  struct Error {
    bool operator==(const Error&) const = default;
  };
  using Result = std::variant<Value, Empty, Error>;

  static constexpr std::string_view times = "×";
  static constexpr std::string_view divide = "÷";
  static constexpr std::string_view minus = "−";
  static constexpr std::string_view plus = "+";
  static constexpr std::string_view percent = "%";

  // strict: trim, refuse more than 256 characters. Not strict: also drop a
  // dangling operator, "(" or "." at the end and close open groups.
  static Result eval(std::string_view text, bool strict);
  // Plain form for exponents -10...14 (10 decimal places), otherwise a
  // 9-place mantissa with "E" and the exponent. The value must be a number.
  static std::string format(const Decimal38& value);
};

}  // namespace tolv::core
