/*
 * Plays a host text field in memory. Marked text is part of the document, with a range remembering
 * where it lies, so ending a composition only forgets the range while a new write replaces those
 * units. Both kinds of write pick their range through one helper and leave the selection relative
 * to what they wrote. Positions count UTF-16 units; UTF-8 appears only at the script's side.
 */
#include "Platform/InputMethod/scripted_text_field.h"

#include <algorithm>
#include <utility>

#include <QString>

#include "Platform/Scheduling/scheduler.h"

namespace tolv::platform {
namespace {

std::u16string toUtf16(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toStdU16String();
}

std::string toUtf8(std::u16string_view text) {
  return QString::fromStdU16String(std::u16string(text)).toStdString();
}

}  // namespace

ScriptedTextField::ScriptedTextField(Scheduler& mainQueue)
    : mainQueue_(mainQueue), alive_(std::make_shared<bool>(true)) {}

// Posted insertions hold their own share of the flag, so they can still read it after the field is
// gone.
ScriptedTextField::~ScriptedTextField() { *alive_ = false; }

void ScriptedTextField::setText(std::string_view text) {
  document_ = toUtf16(text);
  selection_ = {static_cast<std::int64_t>(document_.size()), 0};
  marked_ = TextRange::notFound();
}

void ScriptedTextField::select(TextRange range) {
  selection_ = range;
  marked_ = TextRange::notFound();
}

void ScriptedTextField::endCompositionByHost() {
  if (!commitsMarkedText || !marked_.isFound()) return;
  // The document needs no edit, since the marked text is already in it; only the caret moves
  // behind it.
  selection_ = {marked_.end(), 0};
  marked_ = TextRange::notFound();
}

std::string ScriptedTextField::text() const { return toUtf8(document_); }

std::string ScriptedTextField::markedText() const {
  if (!marked_.isFound()) return {};
  return toUtf8(std::u16string_view(document_).substr(marked_.location, marked_.length));
}

std::string ScriptedTextField::rendering() const {
  std::u16string shown;
  const auto size = static_cast<std::int64_t>(document_.size());
  const bool marks = marked_.isFound() && marked_.length > 0;
  const bool caret = selection_.length == 0;
  // Runs one step past the last unit so that marks at the very end are drawn too. For "abc" with
  // {1, 2} marked, a caret at 3 gives "a[bc|]" and a caret at 1 gives "a[|bc]"; with nothing
  // marked, the selection {1, 1} gives "a<b>c".
  for (std::int64_t i = 0; i <= size; ++i) {
    // A caret at the end of the marked text shows inside it.
    const bool caretBeforeClose = caret && marks && i == selection_.location && i == marked_.end();
    if (caretBeforeClose) shown += u'|';
    if (marks && i == marked_.end()) shown += u']';
    if (!caret && i == selection_.end()) shown += u'>';
    if (marks && i == marked_.location) shown += u'[';
    if (i == selection_.location && !caretBeforeClose) shown += caret ? u'|' : u'<';
    if (i < size) shown += document_[static_cast<std::size_t>(i)];
  }
  return toUtf8(shown);
}

std::optional<TextRange> ScriptedTextField::target(TextRange replacementRange) const {
  // An empty selection is a valid target: the write then inserts at the caret and removes nothing.
  const auto range = replacementRange.isFound() ? replacementRange : marked_.isFound() ? marked_ : selection_;
  const auto size = static_cast<std::int64_t>(document_.size());
  if (range.location < 0 || range.length < 0 || range.end() > size) return std::nullopt;
  return range;
}

void ScriptedTextField::replace(TextRange range, std::u16string_view text) {
  document_.replace(static_cast<std::size_t>(range.location), static_cast<std::size_t>(range.length), text);
}

void ScriptedTextField::insertText(std::u16string_view text, TextRange replacementRange) {
  if (!connected_) return;
  // Recorded before delivery is decided, so an insertion that never lands, or whose range lies
  // outside the document, is listed too.
  insertions_.push_back(toUtf8(text));
  // Owns a copy of the text, because the caller's view may be gone by a later turn. The range is
  // resolved on landing, against the marked text and selection of that moment.
  auto land = [this, alive = alive_, copy = std::u16string(text), replacementRange] {
    if (!*alive) return;
    const auto range = target(replacementRange);
    if (!range) return;
    replace(*range, copy);
    selection_ = {range->location + static_cast<std::int64_t>(copy.size()), 0};
    marked_ = TextRange::notFound();
  };
  switch (delivery) {
    case Delivery::immediate:
      land();
      break;
    case Delivery::nextTurn:
      mainQueue_.post(std::move(land));
      break;
    case Delivery::never:
      break;
  }
}

void ScriptedTextField::setMarkedText(std::u16string_view text, TextRange selectionRange,
                                      TextRange replacementRange) {
  if (!connected_) return;
  // Counts a write even when its range is refused below.
  ++markedWrites_;
  const auto range = target(replacementRange);
  if (!range) return;
  replace(*range, text);
  const auto length = static_cast<std::int64_t>(text.size());
  // Empty text removes the old composition: with {3, 2} marked, those two units go, nothing stays
  // marked and the caret rests at 3.
  marked_ = length > 0 ? TextRange{range->location, length} : TextRange::notFound();
  // The requested selection is relative to the new marked text and is cut to fit it: for 4 units
  // written at 10, {3, 5} becomes {13, 1} in the document.
  const auto caret = std::clamp<std::int64_t>(selectionRange.location, 0, length);
  selection_ = {range->location + caret, std::clamp<std::int64_t>(selectionRange.length, 0, length - caret)};
}

TextRange ScriptedTextField::selectedRange() const {
  return connected_ && reportsState ? selection_ : TextRange::notFound();
}

TextRange ScriptedTextField::markedRange() const {
  return connected_ && reportsState ? marked_ : TextRange::notFound();
}

std::optional<std::int64_t> ScriptedTextField::length() const {
  if (!connected_ || !reportsState) return std::nullopt;
  return static_cast<std::int64_t>(document_.size());
}

std::optional<std::u16string> ScriptedTextField::substring(TextRange range) const {
  const auto size = static_cast<std::int64_t>(document_.size());
  if (!connected_ || !range.isFound() || range.location < 0 || range.length < 0 || range.location > size) {
    return std::nullopt;
  }
  // A range running past the end is shortened: of 5 units, {3, 10} yields the last 2, and a start
  // at exactly 5 yields an empty string rather than none.
  const auto length = std::min(range.length, size - range.location);
  return document_.substr(static_cast<std::size_t>(range.location), static_cast<std::size_t>(length));
}

ScreenRect ScriptedTextField::firstRect(TextRange) const { return connected_ ? caretRect : ScreenRect{}; }

InputMethodClient::CharacterHit ScriptedTextField::characterIndex(ScreenPoint) const {
  return connected_ ? hit : CharacterHit{};
}

}  // namespace tolv::platform
