/*
 * Keeps the application's reported text and the engine's preedit apart, and answers questions as
 * if the preedit were inserted at the caret. Reports and preedit changes set the state; the other
 * methods only compute from it. IBus counts characters while this code stores UTF-16 units, so
 * positions are converted on the way in and distances on the way out. Offsets into the reported
 * text differ from document positions after the caret by the preedit's length.
 */
#include "Platform/InputMethod/ibus_text_mirror.h"

#include <algorithm>

namespace tolv::platform {
namespace {

bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The UTF-16 offset of character `chars` of `text`, the end when past it.
std::int64_t unitsOf(std::u16string_view text, std::int64_t chars) {
  std::size_t at = 0;
  for (std::int64_t i = 0; i < chars && at < text.size(); ++i) {
    ++at;
    if (at < text.size() && isLowSurrogate(text[at])) ++at;
  }
  return static_cast<std::int64_t>(at);
}

// Each surrogate pair is counted once, by its first half: "a😀b" has 4 units and 3 characters.
std::int64_t charsIn(std::u16string_view text) {
  return static_cast<std::int64_t>(std::count_if(text.begin(), text.end(), [](char16_t u) { return !isLowSurrogate(u); }));
}

// Whether a position falls between two characters, not inside a pair.
bool onBoundary(std::u16string_view text, std::int64_t at) {
  return at <= 0 || at >= static_cast<std::int64_t>(text.size()) || !isLowSurrogate(text[static_cast<std::size_t>(at)]);
}

}  // namespace

void IBusTextMirror::setSurrounding(std::u16string_view text, std::int64_t cursorChars, std::int64_t anchorChars) {
  known_ = true;
  surrounding_ = text;
  // The conversion stops at the end of the text, so `cursor_` always lies within `surrounding_`,
  // as the insert in substring() requires.
  cursor_ = unitsOf(surrounding_, std::max<std::int64_t>(cursorChars, 0));
  anchor_ = unitsOf(surrounding_, std::max<std::int64_t>(anchorChars, 0));
}

void IBusTextMirror::forgetSurrounding() {
  known_ = false;
  surrounding_.clear();
  // The offsets must go back to 0 with the text, or they would point past its end. The preedit is
  // kept.
  cursor_ = anchor_ = 0;
}

void IBusTextMirror::setPreedit(std::u16string_view text, std::int64_t caretUnits) {
  preedit_ = text;
  preeditCaret_ = std::clamp<std::int64_t>(caretUnits, 0, static_cast<std::int64_t>(preedit_.size()));
}

std::int64_t IBusTextMirror::preeditCaretChars() const {
  return charsIn(std::u16string_view(preedit_).substr(0, static_cast<std::size_t>(preeditCaret_)));
}

TextRange IBusTextMirror::selectedRange() const {
  if (!known_) return TextRange::notFound();
  // A preedit hides any reported selection: with the cursor at 5 and the preedit caret at 2, the
  // answer is an empty range at 7.
  if (!preedit_.empty()) return {cursor_ + preeditCaret_, 0};
  const auto start = std::min(cursor_, anchor_);
  return {start, std::max(cursor_, anchor_) - start};
}

TextRange IBusTextMirror::markedRange() const {
  if (!known_ || preedit_.empty()) return TextRange::notFound();
  return {cursor_, static_cast<std::int64_t>(preedit_.size())};
}

std::optional<std::int64_t> IBusTextMirror::length() const {
  if (!known_) return std::nullopt;
  return static_cast<std::int64_t>(surrounding_.size() + preedit_.size());
}

std::optional<std::u16string> IBusTextMirror::substring(TextRange range) const {
  const auto size = length();
  if (!size || !range.isFound() || range.location < 0 || range.length < 0 || range.location > *size) {
    return std::nullopt;
  }
  auto document = surrounding_;
  document.insert(static_cast<std::size_t>(cursor_), preedit_);
  // A range that runs past the end is cut: {4, 10} in a document of 6 units gives 2 units. One
  // that starts exactly at the end gives empty text.
  const auto count = std::min(range.length, *size - range.location);
  return document.substr(static_cast<std::size_t>(range.location), static_cast<std::size_t>(count));
}

std::optional<IBusTextMirror::SurroundingEdit> IBusTextMirror::editFor(TextRange replacement) const {
  // The commit itself replaces the preedit, or the selection when there is none.
  if (!replacement.isFound() || replacement == markedRange()) return SurroundingEdit{};
  if (!known_ || replacement.location < 0 || replacement.length < 0) return std::nullopt;
  const auto preeditLength = static_cast<std::int64_t>(preedit_.size());
  auto start = replacement.location;
  if (preeditLength > 0) {
    if (replacement.end() <= cursor_) {
      // before the preedit: positions are the application's own
    } else if (start >= cursor_ + preeditLength) {
      // Past the preedit, its length is taken off: with the cursor at 5 and 2 units of preedit,
      // document position 7 is 5 in the reported text.
      start -= preeditLength;
    } else {
      // The range reaches into the preedit without being exactly the marked range, which no
      // deletion in the application's text can express.
      return std::nullopt;
    }
  }
  const TextRange range{start, replacement.length};
  if (range.end() > static_cast<std::int64_t>(surrounding_.size()) || !onBoundary(surrounding_, range.location) ||
      !onBoundary(surrounding_, range.end())) {
    return std::nullopt;
  }
  const auto count = charsIn(std::u16string_view(surrounding_).substr(static_cast<std::size_t>(range.location),
                                                                     static_cast<std::size_t>(range.length)));
  // With a selection reported, the one range accepted is the one selectedRange() answers, and it
  // needs no deletion.
  if (cursor_ != anchor_) {
    if (range == selectedRange()) return SurroundingEdit{};
    return std::nullopt;
  }
  // In "hello" with the caret at 5, {3, 2} becomes offset -2, count 2. An empty range at the caret
  // also ends here, as an edit that deletes nothing. A range with the caret strictly inside it is
  // refused below.
  if (range.end() == cursor_) return SurroundingEdit{-count, count};
  if (range.location == cursor_) return SurroundingEdit{0, count};
  return std::nullopt;
}

std::optional<std::int64_t> IBusTextMirror::caretDistanceTo(std::int64_t target) const {
  // A visible preedit rules out an answer, so `target` can be used directly as an offset into the
  // reported text.
  if (!known_ || !preedit_.empty() || target < 0 || target > static_cast<std::int64_t>(surrounding_.size()) ||
      !onBoundary(surrounding_, target)) {
    return std::nullopt;
  }
  const auto low = std::min(target, cursor_);
  const auto between = charsIn(std::u16string_view(surrounding_).substr(static_cast<std::size_t>(low),
                                                                       static_cast<std::size_t>(std::max(target, cursor_) - low)));
  // In "a😀b" with the caret at 4, target 1 gives -2: three units back, but two characters.
  return target < cursor_ ? -between : between;
}

}  // namespace tolv::platform
