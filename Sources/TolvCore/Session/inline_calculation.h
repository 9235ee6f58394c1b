#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolv::core {

// An arithmetic expression that ends right before the caret, with its value.
// Texts are looked at as user-perceived characters; full-width digits and
// operators count as their ASCII forms.
struct InlineCalculation {
  // The longest expression, in characters, that is looked at.
  static constexpr std::size_t maxLength = 256;
  static constexpr std::array<std::string_view, 8> operators = {"+", "-", "−", "*", "/", "×", "÷", "%"};

  std::string source;  // as the host shows it, from its first non-space character to the caret
  std::string result;  // the formatted value

  std::string displayText() const { return "= " + result; }
  // A final "=" (or its full-width form): the value goes after the expression
  // instead of taking its place.
  bool endsWithEquals() const;

  // The expression at the end of the host's text before the caret.
  static std::optional<InlineCalculation> fromTextBeforeCursor(std::string_view textBefore);
  // Whether an expression or a word goes on after the caret, which leaves the
  // text before it unfinished.
  static bool continuesAfterCursor(std::string_view textAfter);

  static std::string normalize(std::string_view character);
  static bool isMathChar(std::string_view character);
  static bool isIdentifierChar(std::string_view character);
  // Dates, telephone numbers, digit groups and numbers with a leading zero
  // are written with operator characters but are not sums.
  static bool looksLikeNonExpression(std::string_view text);
  // The numbers of `text`: its pieces between operators, parentheses and spaces.
  static std::vector<std::string> operands(std::string_view text);

  bool operator==(const InlineCalculation&) const = default;
};

}  // namespace tolv::core
