/*
 * Finds a sum that ends at the caret and evaluates it. fromTextBeforeCursor walks back over the
 * characters that can belong to a sum, rejects runs that are part of a word or look like a date or
 * a number code, and passes the normalized text to Calculator. The source keeps the host's own
 * characters, while tests and evaluation use their ASCII forms. continuesAfterCursor looks at the
 * other side of the caret on its own.
 */
#include "TolvCore/Session/inline_calculation.h"

#include <algorithm>
#include <array>
#include <regex>
#include <utility>
#include <variant>

#include "TolvCore/Base/graphemes.h"
#include "TolvCore/Session/calculator.h"
#include "TolvCore/Session/unicode_scalars.h"

namespace tolv::core {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 9> kFullwidthSigns = {{
    {"＋", "+"},
    {"－", "-"},
    {"＊", "*"},
    {"／", "/"},
    {"．", "."},
    {"（", "("},
    {"）", ")"},
    {"％", "%"},
    {"＝", "="},
}};

// Besides digits and operators.
constexpr std::array<std::string_view, 7> kOtherMathChars = {"(", ")", ".", "=", " ", "e", "E"};

bool isAsciiDigit(std::string_view character) {
  return character.size() == 1 && character[0] >= '0' && character[0] <= '9';
}

// Compares whole strings because "−", "×" and "÷" take several bytes in UTF-8.
bool isOperatorChar(std::string_view character) {
  return std::find(InlineCalculation::operators.begin(), InlineCalculation::operators.end(), character) !=
         InlineCalculation::operators.end();
}

bool isExponentMark(std::string_view character) { return character == "e" || character == "E"; }

std::string joined(std::vector<std::string>::const_iterator begin,
                   std::vector<std::string>::const_iterator end) {
  std::string text;
  for (auto it = begin; it != end; ++it) text += *it;
  return text;
}

}  // namespace

bool InlineCalculation::endsWithEquals() const { return source.ends_with("=") || source.ends_with("＝"); }

std::string InlineCalculation::normalize(std::string_view character) {
  const std::u32string scalars = toScalars(character);
  // Full-width digits are consecutive code points, so the offset gives the value: U+FF17 becomes
  // '0' + 7. Signs need the table, and any other character is returned unchanged.
  if (scalars.size() == 1 && scalars[0] >= 0xFF10 && scalars[0] <= 0xFF19) {
    return std::string(1, static_cast<char>('0' + (scalars[0] - 0xFF10)));
  }
  for (const auto& [fullwidth, ascii] : kFullwidthSigns) {
    if (character == fullwidth) return std::string(ascii);
  }
  return std::string(character);
}

// Accepts "e", "E", "=" and the space wherever they stand; whether they fit their place is for the
// caller to decide.
bool InlineCalculation::isMathChar(std::string_view character) {
  const std::string normal = normalize(character);
  return isAsciiDigit(normal) || isOperatorChar(normal) ||
         std::find(kOtherMathChars.begin(), kOtherMathChars.end(), normal) != kOtherMathChars.end();
}

bool InlineCalculation::isIdentifierChar(std::string_view character) {
  if (character.size() != 1) return false;
  const char c = character[0];
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

std::vector<std::string> InlineCalculation::operands(std::string_view text) {
  // Only the last piece can be empty, because a new one is opened only after a filled one.
  // Adjacent separators therefore leave no empty operands: "12+(3" gives "12" and "3".
  std::vector<std::string> pieces(1);
  for (const std::string& character : graphemes(text)) {
    if (isOperatorChar(character) || character == "(" || character == ")" || character == " ") {
      if (!pieces.back().empty()) pieces.emplace_back();
    } else {
      pieces.back() += character;
    }
  }
  if (pieces.back().empty()) pieces.pop_back();
  return pieces;
}

bool InlineCalculation::looksLikeNonExpression(std::string_view text) {
  static const std::array<std::regex, 5> patterns = {
      std::regex(R"(\d{4}-\d{1,2}-\d{1,2})"),   // 2024-1-15
      std::regex(R"(\d{4}-\d{1,2})"),           // year and month
      std::regex(R"(\d{1,2}-\d{1,2})"),         // month and day
      std::regex(R"(\d{2,4}(-\d{3,4}){1,3})"),  // telephone numbers
      std::regex(R"(\d{3,}(-\d{3,})+)"),        // long digit groups
  };
  const std::string whole(text);
  for (const std::regex& pattern : patterns) {
    // The pattern has to cover the whole text: "10-5" is taken for a month and day, while "10-5*2"
    // is not and can be evaluated.
    if (std::regex_match(whole, pattern)) return true;
  }
  const auto operandList = operands(text);
  // "05" and "007" are refused, but "0.5" passes because a point follows its zero, and so does a
  // lone "0".
  return std::any_of(operandList.begin(), operandList.end(), [](const std::string& operand) {
    return operand.size() >= 2 && operand[0] == '0' && isAsciiDigit(operand.substr(1, 1));
  });
}

std::optional<InlineCalculation> InlineCalculation::fromTextBeforeCursor(std::string_view textBefore) {
  const std::vector<std::string> characters = graphemes(textBefore);
  std::size_t start = characters.size();
  while (start > 0) {
    const std::string& character = characters[start - 1];
    // A calculation starts after the last space: what stands before it, an
    // earlier sum with its result among them, is text of its own.
    if (character == " " || !isMathChar(character)) break;
    // An exponent mark only counts right after a digit: elsewhere it ends a word.
    if (isExponentMark(character) && (start == 1 || !isAsciiDigit(normalize(characters[start - 2])))) break;
    --start;
  }
  // The run is the tail of a word such as x1+2.
  if (start > 0 && start < characters.size() && isIdentifierChar(characters[start - 1])) return std::nullopt;
  const std::size_t length = characters.size() - start;
  // A run that is too long is given up rather than cut, since its tail alone would have another
  // value.
  if (length == 0 || length > maxLength) return std::nullopt;

  std::vector<std::string> normal;
  normal.reserve(length);
  for (std::size_t i = start; i < characters.size(); ++i) normal.push_back(normalize(characters[i]));
  // Only one final "=" is removed. That can leave the list empty, so the size test below must come
  // before the search that starts at the second character.
  if (normal.back() == "=") normal.pop_back();
  // A leading sign alone does not make a sum.
  if (normal.size() < 2 || std::none_of(normal.begin() + 1, normal.end(), isOperatorChar))
    return std::nullopt;
  const std::string expression = joined(normal.begin(), normal.end());
  if (looksLikeNonExpression(expression)) return std::nullopt;

  // An expression the calculator cannot turn into a value, such as an unfinished one, offers
  // nothing.
  const auto value = Calculator::eval(expression, true);
  const auto* computed = std::get_if<Calculator::Value>(&value);
  if (!computed) return std::nullopt;
  // Joined from the unnormalized characters, so that the source still matches the host's text,
  // including a final "=" that endsWithEquals looks for.
  return InlineCalculation{joined(characters.begin() + static_cast<std::ptrdiff_t>(start), characters.end()),
                           computed->text};
}

bool InlineCalculation::continuesAfterCursor(std::string_view textAfter) {
  const std::vector<std::string> characters = graphemes(textAfter);
  std::size_t next = 0;
  while (next < characters.size() && characters[next] == " ") ++next;
  if (next == characters.size()) return false;
  const std::string& character = characters[next];
  if (isExponentMark(character)) {
    if (next + 1 == characters.size()) return false;
    const std::string& following = characters[next + 1];
    return isAsciiDigit(following) || following == "+" || following == "-";
  }
  if (isMathChar(character)) return true;
  // After a space, a word is separate text: " apples" leaves the sum finished, whereas "apples"
  // touching the caret does not. An operator counts even after spaces, so " + 4" continues it.
  if (next > 0) return false;
  return isIdentifierChar(character);
}

}  // namespace tolv::core
