/*
 * Guesses a text's language code from the scripts of its characters. One pass over the UTF-8 text
 * counts the code points of five scripts and notes ideographs and the letters that separate Uyghur
 * from Kazakh. The script with the highest count then gives the code, with Han and Arabic needing
 * that extra evidence. Without enough evidence the answer is nothing, not a default language.
 */
#include "TolvCore/Text/script_detector.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>
#include <utility>

#include "TolvCore/Base/utf8.h"

namespace tolv::core::ScriptDetector {
namespace {

// In the order in which a code point is tested; it also settles ties, the
// earlier script winning.
enum class Script : std::size_t { mongolian, cyrillic, tibetan, han, arabic, latin };
// This depends on `latin` standing last in the enum: the counted scripts have the values 0 to 4
// and index the count array directly.
constexpr std::size_t kCountedScripts = 5;  // latin is recognised but never counted

struct Range {
  char32_t first;
  char32_t last;
};

// Both ends of a range belong to it.
bool inAny(char32_t scalar, std::initializer_list<Range> ranges) {
  return std::ranges::any_of(ranges, [scalar](Range r) { return scalar >= r.first && scalar <= r.last; });
}

// Digits, spaces and ASCII punctuation match no range and give nothing, so they do not affect the
// result.
std::optional<Script> scriptOf(char32_t s) {
  if (inAny(s, {{0x1800, 0x18AF}, {0x11660, 0x1167F}})) return Script::mongolian;
  if (inAny(s, {{0x0400, 0x052F}})) return Script::cyrillic;
  if (inAny(s, {{0x0F00, 0x0FFF}})) return Script::tibetan;
  if (isHan(s)) return Script::han;
  if (inAny(s, {{0xFE70, 0xFEFF}, {0xFB50, 0xFDFF}, {0x0600, 0x06FF}, {0x0750, 0x077F}}))
    return Script::arabic;
  if (inAny(s, {{U'A', U'Z'}, {U'a', U'z'}, {0x00C0, 0x024F}})) return Script::latin;
  return std::nullopt;
}

// Letters that only one of the two Arabic-script languages uses; the sets are
// disjoint.
constexpr std::array<char32_t, 6> kUyghurMarkers{0x06D0, 0x06C8, 0x0626, 0x0698, 0x063A, 0x062E};
// These letters also lie in the Arabic range 0x0600 to 0x06FF, so each one adds to the Arabic
// count as well as to its marker count.
constexpr std::array<char32_t, 7> kKazakhMarkers{0x0674, 0x0675, 0x0676, 0x0677, 0x0678, 0x0639, 0x062D};

// The ranges of `isHan` without full-width forms (from 0xFF01) and CJK punctuation (from 0x3000).
// A new ideograph range has to go into both lists.
bool isIdeograph(char32_t s) { return inAny(s, {{0x4E00, 0x9FFF}, {0x3400, 0x4DBF}, {0x20000, 0x2A6DF}}); }

}  // namespace

bool isHan(char32_t scalar) {
  return inAny(scalar,
               {{0x4E00, 0x9FFF}, {0x3400, 0x4DBF}, {0x20000, 0x2A6DF}, {0xFF01, 0xFF60}, {0x3000, 0x303F}});
}

std::optional<std::string_view> detect(std::string_view text) {
  std::array<std::size_t, kCountedScripts> counts{};
  std::size_t uyghurMarkers = 0;
  std::size_t kazakhMarkers = 0;
  bool holdsIdeograph = false;
  for (std::size_t offset = 0; offset < text.size();) {
    const auto step = decodeUtf8(text, offset);
    // The offset moves on before the scalar is tested, so bytes that do not decode are stepped
    // over and not read again.
    offset += step.byteLength;
    if (!step.scalar) continue;
    const char32_t scalar = *step.scalar;
    const auto script = scriptOf(scalar);
    // Latin must be skipped before the count: its value 5 would index past the end of the array. A
    // long Latin text with one Chinese ideograph thus still gives "zh".
    if (!script || *script == Script::latin) continue;
    ++counts[static_cast<std::size_t>(*script)];
    if (*script == Script::han && isIdeograph(scalar)) holdsIdeograph = true;
    if (*script == Script::arabic) {
      if (std::ranges::find(kUyghurMarkers, scalar) != kUyghurMarkers.end()) ++uyghurMarkers;
      if (std::ranges::find(kKazakhMarkers, scalar) != kKazakhMarkers.end()) ++kazakhMarkers;
    }
  }

  std::optional<Script> best;
  std::size_t bestCount = 0;
  for (std::size_t index = 0; index < counts.size(); ++index) {
    // Strictly greater, so a tie stays with the earlier script: two Cyrillic and two Han
    // characters give "mn_cyrl". A count of 0 never wins.
    if (counts[index] > bestCount) {
      best = static_cast<Script>(index);
      bestCount = counts[index];
    }
  }
  if (!best) return std::nullopt;
  switch (*best) {
    case Script::mongolian:
      return "mvf";
    case Script::cyrillic:
      return "mn_cyrl";  // any Cyrillic counts as Cyrillic Mongolian
    case Script::tibetan:
      return "bo";
    case Script::han:
      // Full-width forms and CJK punctuation alone say nothing of the language.
      if (!holdsIdeograph) return std::nullopt;
      // "你好。" gets here, while "。。。" alone counts three Han characters but holds no ideograph and
      // gives nothing.
      return "zh";
    case Script::arabic:
      // Only one-sided evidence decides: Arabic script with markers of both languages, or of
      // neither, gives nothing.
      if (uyghurMarkers > 0 && kazakhMarkers == 0) return "ug";
      if (kazakhMarkers > 0 && uyghurMarkers == 0) return "kk_arab";
      return std::nullopt;
    // Latin is not counted and so cannot be `best`; the case keeps the switch complete.
    case Script::latin:
      break;
  }
  return std::nullopt;
}

}  // namespace tolv::core::ScriptDetector
