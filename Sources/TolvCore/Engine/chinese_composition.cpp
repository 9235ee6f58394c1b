/*
 * Checks that spans cover a key string without gap or overlap, and joins the span texts into the
 * text to show. Validation carries each span's end forward as the start required of the next one,
 * then compares the last end with the key length.
 */
#include "TolvCore/Engine/chinese_composition.h"

#include <algorithm>

#include "TolvCore/Base/utf8_validation.h"

namespace tolv::core {
namespace {

using Kind = ChineseComposition::Span::Kind;

constexpr char kApostrophe = '\'';

bool joinsDirectly(Kind kind) { return kind == Kind::raw || kind == Kind::separator; }

// Checks one span against the keys; `expectedStart` is where the previous
// span ended.
bool spanFits(const ChineseComposition::Span& span, std::string_view keys, std::int64_t expectedStart) {
  if (span.start != expectedStart) return false;
  // The bounds are proven before substr uses them. A negative start is already out, because the
  // chain begins at 0 and each accepted end lies beyond its start.
  if (!(span.start < span.end && span.end <= static_cast<std::int64_t>(keys.size()))) return false;
  if (span.text.empty() || span.text.find('\0') != std::string::npos) return false;
  const std::string_view stretch =
      keys.substr(static_cast<std::size_t>(span.start), static_cast<std::size_t>(span.end - span.start));
  // Both bounds fall between characters exactly when the stretch is UTF-8 on its own.
  if (!isValidUtf8(stretch)) return false;
  switch (span.kind) {
    case Kind::separator:
      return std::ranges::all_of(stretch, [](char c) { return c == kApostrophe; }) && span.text == stretch;
    case Kind::raw:
      return stretch.find(kApostrophe) == std::string_view::npos && span.text == stretch;
    case Kind::syllable:
    case Kind::open:
    case Kind::abbreviated:
    case Kind::corrected:
      return true;
  }
  return false;
}

}  // namespace

Result<void, ChineseQueryFailure> ChineseComposition::validate(std::string_view givenKeys) const {
  constexpr ChineseQueryFailure invalid = ChineseQueryFailure::invalidNativeResult;
  if (keys != givenKeys) return invalid;
  if (keys.find('\0') != std::string::npos) return invalid;
  // Without spans only an empty key string is fully covered.
  if (spans.empty()) return keys.empty() ? Result<void, ChineseQueryFailure>() : invalid;
  std::int64_t expectedStart = 0;
  for (const Span& span : spans) {
    if (!spanFits(span, keys, expectedStart)) return invalid;
    expectedStart = span.end;
  }
  if (expectedStart != static_cast<std::int64_t>(keys.size())) return invalid;
  return {};
}

std::string ChineseComposition::displayText() const {
  std::string text;
  for (std::size_t index = 0; index < spans.size(); ++index) {
    // Syllables "ni" and "hao" become ni'hao. When a typed separator stands between them its own
    // text supplies the apostrophe, so none is added on either side of it.
    if (index > 0 && !joinsDirectly(spans[index - 1].kind) && !joinsDirectly(spans[index].kind)) {
      text.push_back(kApostrophe);
    }
    text += spans[index].text;
  }
  return text;
}

}  // namespace tolv::core
