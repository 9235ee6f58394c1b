#include "Platform/InputMethod/text_mirror.h"

#include <algorithm>

namespace tolv::platform {
namespace {

// Edits the application has not shown yet, at most: one that never reports
// would otherwise make the list grow with every commit.
constexpr std::size_t kMaxOutstandingEdits = 32;
// Preedits a lagging application may still show, at most.
constexpr std::size_t kMaxShownPreedits = 64;
// What is kept before the caret of a text the application never reports,
// which only the engine's own commits make: a caret move needs no more, and
// a terminal typed into for hours would otherwise keep all of it.
constexpr std::int64_t kUnreportedContextUnits = 256;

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

std::int64_t charsIn(std::u16string_view text) {
  return static_cast<std::int64_t>(std::count_if(text.begin(), text.end(), [](char16_t u) { return !isLowSurrogate(u); }));
}

// The offset `chars` characters from `from` (negative: before it), kept
// inside the text.
std::int64_t stepChars(std::u16string_view text, std::int64_t from, std::int64_t chars) {
  if (chars >= 0) return from + unitsOf(text.substr(static_cast<std::size_t>(from)), chars);
  const auto before = charsIn(text.substr(0, static_cast<std::size_t>(from)));
  return unitsOf(text, std::max<std::int64_t>(before + chars, 0));
}

// Whether a position falls between two characters, not inside a pair.
bool onBoundary(std::u16string_view text, std::int64_t at) {
  return at <= 0 || at >= static_cast<std::int64_t>(text.size()) || !isLowSurrogate(text[static_cast<std::size_t>(at)]);
}

}  // namespace

void TextMirror::keepNearCaret(Document& document) const {
  if (known_ || document.cursor <= kUnreportedContextUnits) return;
  auto cut = document.cursor - kUnreportedContextUnits;
  if (!onBoundary(document.text, cut)) ++cut;
  document.text.erase(0, static_cast<std::size_t>(cut));
  document.cursor -= cut;
  document.anchor = std::max<std::int64_t>(document.anchor - cut, 0);
}

void TextMirror::setSurrounding(std::u16string_view text, std::int64_t cursorChars, std::int64_t anchorChars) {
  Document report{std::u16string(text), unitsOf(text, std::max<std::int64_t>(cursorChars, 0)),
                  unitsOf(text, std::max<std::int64_t>(anchorChars, 0))};
  // Where the application keeps its preedit inside its text, the document
  // is the text the composition began in: the mirror shows the preedit there.
  if (holdsShownPreedit(report)) {
    report = *composedIn_;
    reportsPreeditInText_ = true;
  }
  // The last report again, late (a busy field reports at every preedit it
  // showed before the edits reached it): it shows none of the edits, and no
  // change of the field's own either.
  if (known_ && !assumed_ && !outstanding_.empty() && report == reported_) return;
  known_ = true;
  assumed_ = false;
  reported_ = std::move(report);
  // A report that shows some of the edits sent leaves the later ones
  // outstanding; any other report is the application's own change, and
  // the composition stands in the application's new text.
  const auto caughtUp = std::find(outstanding_.begin(), outstanding_.end(), reported_);
  if (caughtUp == outstanding_.end() && composedIn_ && reported_ != *composedIn_) composedIn_ = reported_;
  outstanding_.erase(outstanding_.begin(), caughtUp == outstanding_.end() ? caughtUp : caughtUp + 1);
}

void TextMirror::forgetSurrounding() {
  known_ = false;
  assumed_ = false;
  reported_ = {};
  outstanding_.clear();
  composedIn_.reset();
}

void TextMirror::assumeEmptySurrounding() {
  forgetSurrounding();
  known_ = true;
  assumed_ = true;
}

void TextMirror::focusMoved() { reportsPreeditInText_ = false; }

bool TextMirror::holdsShownPreedit(const Document& report) const {
  if (!composedIn_) return false;
  const std::u16string_view base = composedIn_->text;
  const auto head = base.substr(0, static_cast<std::size_t>(composedIn_->cursor));
  const auto tail = base.substr(static_cast<std::size_t>(composedIn_->cursor));
  const std::u16string_view text = report.text;
  if (text.size() <= base.size() || !text.starts_with(head) || !text.ends_with(tail)) return false;
  const auto shown = text.substr(head.size(), text.size() - base.size());
  return std::find(shownPreedits_.begin(), shownPreedits_.end(), shown) != shownPreedits_.end();
}

void TextMirror::setPreedit(std::u16string_view text, std::int64_t caretUnits) {
  if (text.empty()) {
    composedIn_.reset();
    shownPreedits_.clear();
  } else {
    // A field taken as empty gets a composition judged against its text
    // only once the engine's own edits are in it: a report of just them
    // must not read as the field's change under the composition.
    if (preedit_.empty() && known_ && (!assumed_ || !outstanding_.empty())) composedIn_ = afterEdits();
    if (std::find(shownPreedits_.begin(), shownPreedits_.end(), text) == shownPreedits_.end()) {
      if (shownPreedits_.size() == kMaxShownPreedits) shownPreedits_.erase(shownPreedits_.begin());
      shownPreedits_.emplace_back(text);
    }
  }
  preedit_ = text;
  preeditCaret_ = std::clamp<std::int64_t>(caretUnits, 0, static_cast<std::int64_t>(preedit_.size()));
}

std::int64_t TextMirror::preeditCaretChars() const {
  return charsIn(std::u16string_view(preedit_).substr(0, static_cast<std::size_t>(preeditCaret_)));
}

TextRange TextMirror::selectedRange() const {
  if (!known_) return TextRange::notFound();
  const Document& shown = document();
  if (!preedit_.empty()) return {shown.cursor + preeditCaret_, 0};
  const auto start = std::min(shown.cursor, shown.anchor);
  return {start, std::max(shown.cursor, shown.anchor) - start};
}

TextRange TextMirror::markedRange() const {
  if (!known_ || preedit_.empty()) return TextRange::notFound();
  return {document().cursor, static_cast<std::int64_t>(preedit_.size())};
}

std::optional<std::int64_t> TextMirror::length() const {
  if (!known_) return std::nullopt;
  return static_cast<std::int64_t>(document().text.size() + preedit_.size());
}

std::optional<std::u16string> TextMirror::substring(TextRange range) const {
  const auto size = length();
  if (!size || !range.isFound() || range.location < 0 || range.length < 0 || range.location > *size) {
    return std::nullopt;
  }
  auto shown = document().text;
  shown.insert(static_cast<std::size_t>(document().cursor), preedit_);
  const auto count = std::min(range.length, *size - range.location);
  return shown.substr(static_cast<std::size_t>(range.location), static_cast<std::size_t>(count));
}

std::optional<TextMirror::SurroundingEdit> TextMirror::editFor(TextRange replacement) const {
  // The commit itself replaces the preedit, or the selection when there is none.
  if (!replacement.isFound() || replacement == markedRange()) return SurroundingEdit{};
  if (!known_ || replacement.location < 0 || replacement.length < 0) return std::nullopt;
  const std::u16string_view text = document().text;
  const auto cursor = document().cursor;
  const auto preeditLength = static_cast<std::int64_t>(preedit_.size());
  auto start = replacement.location;
  if (preeditLength > 0) {
    if (replacement.end() <= cursor) {
      // before the preedit: positions are the application's own
    } else if (start >= cursor + preeditLength) {
      start -= preeditLength;
    } else {
      return std::nullopt;
    }
  }
  const TextRange range{start, replacement.length};
  if (range.end() > static_cast<std::int64_t>(text.size()) || !onBoundary(text, range.location) ||
      !onBoundary(text, range.end())) {
    return std::nullopt;
  }
  const auto count =
      charsIn(text.substr(static_cast<std::size_t>(range.location), static_cast<std::size_t>(range.length)));
  if (cursor != document().anchor) {
    if (range == selectedRange()) return SurroundingEdit{};
    return std::nullopt;
  }
  if (range.end() == cursor) return SurroundingEdit{-count, count};
  if (range.location == cursor) return SurroundingEdit{0, count};
  return std::nullopt;
}

void TextMirror::recordCommit(const SurroundingEdit& edit, std::u16string_view text) {
  // Without a report the edits count from an empty text: an application
  // reports nothing until its text changes.
  Document next = afterEdits();
  std::int64_t start = std::min(next.cursor, next.anchor);
  std::int64_t end = std::max(next.cursor, next.anchor);
  // A commit replaces the selection; deletions happen around a caret.
  if (edit.deleteCount > 0 && start == end) {
    start = stepChars(next.text, next.cursor, edit.deleteOffset);
    end = stepChars(next.text, start, edit.deleteCount);
  }
  next.text.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start), text);
  next.cursor = next.anchor = start + static_cast<std::int64_t>(text.size());
  keepNearCaret(next);
  if (outstanding_.size() == kMaxOutstandingEdits) outstanding_.erase(outstanding_.begin());
  outstanding_.push_back(std::move(next));
  ++editsRecorded_;
}

void TextMirror::recordCaretMove(std::int64_t distanceChars) {
  Document next = afterEdits();
  next.cursor = next.anchor = stepChars(next.text, next.cursor, distanceChars);
  if (outstanding_.size() == kMaxOutstandingEdits) outstanding_.erase(outstanding_.begin());
  outstanding_.push_back(std::move(next));
  ++editsRecorded_;
}

void TextMirror::editsApplied() {
  if (!known_ || outstanding_.empty() || !preedit_.empty()) return;
  reported_ = std::move(outstanding_.back());
  outstanding_.clear();
}

TextRange TextMirror::selectionAfterEdits() const {
  if (outstanding_.empty() || !preedit_.empty()) return selectedRange();
  const auto& document = outstanding_.back();
  return {document.cursor, 0};
}

std::optional<std::int64_t> TextMirror::caretDistanceTo(std::int64_t target) const {
  const std::u16string_view text = afterEdits().text;
  const auto cursor = afterEdits().cursor;
  if ((!known_ && outstanding_.empty()) || !preedit_.empty() || target < 0 ||
      target > static_cast<std::int64_t>(text.size()) || !onBoundary(text, target)) {
    return std::nullopt;
  }
  const auto low = std::min(target, cursor);
  const auto between = charsIn(
      text.substr(static_cast<std::size_t>(low), static_cast<std::size_t>(std::max(target, cursor) - low)));
  return target < cursor ? -between : between;
}

}  // namespace tolv::platform
