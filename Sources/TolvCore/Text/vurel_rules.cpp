/*
 * Turns the contents of the two rule files into ordered lists of rewrite rules and runs a single
 * rule on a text. Both readers check the bytes, cut out each pattern with its replacement and hand
 * the pair to VurelRule::compile, which picks a plain search where the pattern allows one and an
 * ICU regular expression otherwise. Rules stay in file order. A pattern that does not compile is
 * left out of the list but still counts in the totals, so the statistics show the loss.
 */
#include "TolvCore/Text/vurel_rules.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <nlohmann/json.hpp>

namespace tolv::core {
namespace {

// Matching steps one application of a regular expression may take, about a
// second of work: a rule that backtracks without end must not hang the text
// it is given.
constexpr std::int32_t kRegexTimeLimit = 1000;

// The 14 characters that make a pattern a regular expression.
bool isMetaCharacter(UChar32 c) {
  // The range test has to come first: the cast keeps only 16 bits, so U+1002E would turn into
  // U+002E and pass for a dot.
  return c < 0x80 &&
         std::u16string_view(u"\\^$.|?*+()[]{}").find(static_cast<char16_t>(c)) != std::u16string_view::npos;
}

bool hasMetaCharacter(const icu::UnicodeString& pattern) {
  for (std::int32_t i = 0; i < pattern.length(); i = pattern.moveIndex32(i, 1)) {
    if (isMetaCharacter(pattern.char32At(i))) return true;
  }
  return false;
}

bool isAlphanumeric(UChar32 c) { return (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0; }

// The plain text a pattern stands for when every meta character in it is
// escaped; none when it needs a regular expression: an unescaped meta
// character, an escaped letter, mark or number (a class such as "\d"), or a
// trailing backslash.
std::optional<icu::UnicodeString> unescapeToLiteral(const icu::UnicodeString& pattern) {
  icu::UnicodeString literal;
  bool escaped = false;
  for (std::int32_t i = 0; i < pattern.length(); i = pattern.moveIndex32(i, 1)) {
    const UChar32 c = pattern.char32At(i);
    if (escaped) {
      // An escaped letter or digit has a meaning of its own in a regular expression, while an
      // escaped sign stands for itself: "\(a\)" becomes the plain text "(a)".
      if (isAlphanumeric(c)) return std::nullopt;
      literal.append(c);
      escaped = false;
    } else if (c == u'\\') {
      escaped = true;
    } else if (isMetaCharacter(c)) {
      return std::nullopt;
    } else {
      literal.append(c);
    }
  }
  if (escaped) return std::nullopt;
  return literal;
}

// ICU reads "$" in a replacement as a group reference and "\" as an escape, so "$1" is stored as
// "\$1". Going unit by unit is enough, since neither sign can be half of a surrogate pair.
icu::UnicodeString escapedTemplate(const icu::UnicodeString& replacement) {
  icu::UnicodeString escaped;
  for (std::int32_t i = 0; i < replacement.length(); ++i) {
    const char16_t unit = replacement.charAt(i);
    if (unit == u'$' || unit == u'\\') escaped.append(u'\\');
    escaped.append(unit);
  }
  return escaped;
}

// Strict UTF-8: none for any ill-formed sequence.
std::optional<icu::UnicodeString> fromUtf8(std::string_view bytes) {
  if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  std::int32_t length = 0;
  // This first call only measures. With no buffer to write to, ICU reports an overflow for any
  // non-empty valid text, so that one error counts as success here.
  u_strFromUTF8(nullptr, 0, &length, bytes.data(), static_cast<std::int32_t>(bytes.size()), &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::nullopt;
  icu::UnicodeString text;
  // The overflow from measuring must be cleared, because ICU functions do nothing when they are
  // handed a failed status.
  status = U_ZERO_ERROR;
  u_strFromUTF8(text.getBuffer(length), length, nullptr, bytes.data(),
                static_cast<std::int32_t>(bytes.size()), &status);
  text.releaseBuffer(U_SUCCESS(status) ? length : 0);
  if (U_FAILURE(status)) return std::nullopt;
  return text;
}

}  // namespace

std::optional<VurelRule> VurelRule::compile(const icu::UnicodeString& pattern,
                                            const icu::UnicodeString& replacement) {
  if (!hasMetaCharacter(pattern)) return VurelRule(Literal{pattern, replacement});
  if (auto literal = unescapeToLiteral(pattern)) return VurelRule(Literal{std::move(*literal), replacement});
  UErrorCode status = U_ZERO_ERROR;
  UParseError where;
  std::unique_ptr<icu::RegexPattern> expression(icu::RegexPattern::compile(pattern, 0, where, status));
  if (U_FAILURE(status) || !expression) return std::nullopt;
  return VurelRule(Regex{std::move(expression), escapedTemplate(replacement)});
}

void VurelRule::apply(icu::UnicodeString& text) const {
  if (const auto* literal = std::get_if<Literal>(&form_)) {
    text.findAndReplace(literal->pattern, literal->replacement);
    return;
  }
  const auto& regex = std::get<Regex>(form_);
  UErrorCode status = U_ZERO_ERROR;
  // The matcher refers to `text` instead of copying it, so the result is built in a separate
  // string and moved in only after matching is over.
  std::unique_ptr<icu::RegexMatcher> matcher(regex.expression->matcher(text, status));
  if (U_FAILURE(status)) return;
  matcher->setTimeLimit(kRegexTimeLimit, status);
  auto replaced = matcher->replaceAll(regex.replacementTemplate, status);
  if (U_SUCCESS(status)) text = std::move(replaced);
}

double VurelRuleStats::mainCompileRate() const {
  return mainTotal == 0 ? 1.0 : static_cast<double>(mainCompiled) / static_cast<double>(mainTotal);
}

void VurelRules::readMain(std::string_view bytes) {
  const auto text = fromUtf8(bytes);
  if (!text) return;
  main.reserve(17'000);
  std::int32_t start = 0;
  // `start` passes the length only after the last line. "a=b\n" has length 4: the first line ends
  // at 3, an empty line is read at 4 and skipped, and `start` becomes 5.
  while (start <= text->length()) {
    std::int32_t end = text->indexOf(u'\n', start);
    if (end < 0) end = text->length();
    const icu::UnicodeString line(*text, start, end - start);
    start = end + 1;
    if (line.isEmpty() || line.charAt(0) == u'#') continue;
    const std::int32_t equals = line.indexOf(u'=');
    // Covers both a missing "=" (-1) and an empty pattern (0). "a=b=c" gives the pattern "a" and
    // the replacement "b=c"; "a=" deletes each match.
    if (equals <= 0) continue;
    ++stats.mainTotal;
    auto rule = VurelRule::compile(icu::UnicodeString(line, 0, equals), icu::UnicodeString(line, equals + 1));
    if (!rule) continue;
    ++stats.mainCompiled;
    if (rule->isRegex()) ++stats.mainRegex;
    main.push_back(std::move(*rule));
  }
}

void VurelRules::readPost(std::string_view bytes) {
  // With exceptions turned off, malformed JSON gives a discarded value, which is not an array.
  const auto document = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
  if (!document.is_array()) return;
  // The whole document is checked before the first rule is built, so a wrong entry near the end
  // leaves `post` and the counts untouched, and the string references taken below cannot throw.
  for (const auto& entry : document) {
    if (!entry.is_array()) return;
    for (const auto& element : entry) {
      if (!element.is_string()) return;
    }
  }
  for (const auto& entry : document) {
    if (entry.size() < 2) continue;
    const auto& pattern = entry[0].get_ref<const std::string&>();
    if (pattern.empty()) continue;
    ++stats.postTotal;
    // nlohmann has checked the texts are UTF-8.
    auto rule = VurelRule::compile(icu::UnicodeString::fromUTF8(pattern),
                                   icu::UnicodeString::fromUTF8(entry[1].get_ref<const std::string&>()));
    if (!rule) continue;
    ++stats.postCompiled;
    post.push_back(std::move(*rule));
  }
}

}  // namespace tolv::core
