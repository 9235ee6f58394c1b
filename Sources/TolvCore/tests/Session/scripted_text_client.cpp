#include "TolvCore/tests/Session/scripted_text_client.h"

#include <algorithm>
#include <utility>

#include "Platform/Scheduling/scheduler.h"

namespace tolv::core::testing {

namespace {

QString qText(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

void ScriptedTextClient::setText(std::string_view text) {
  document_ = qText(text);
  selection_ = {document_.size(), 0};
  marked_.reset();
}

void ScriptedTextClient::typeAt(std::int64_t utf16Offset, std::string_view text) {
  const QString inserted = qText(text);
  document_.insert(utf16Offset, inserted);
  const auto shift = [&](HostTextRange& range) {
    if (range.location >= utf16Offset) range.location += inserted.size();
  };
  shift(selection_);
  if (marked_) shift(*marked_);
}

void ScriptedTextClient::typeAtCaret(std::string_view text) {
  marked_.reset();
  replaceComposition(qText(text));
}

void ScriptedTextClient::deleteBackward() {
  if (selection_.length == 0 && selection_.location > 0) {
    const bool pair = selection_.location > 1 && document_.at(selection_.location - 1).isLowSurrogate();
    selection_ = {selection_.location - (pair ? 2 : 1), pair ? 2 : 1};
  }
  typeAtCaret({});
}

void ScriptedTextClient::deleteForward() {
  if (selection_.length == 0 && selection_.location < document_.size()) {
    const bool pair = document_.at(selection_.location).isHighSurrogate();
    selection_.length = pair ? 2 : 1;
  }
  typeAtCaret({});
}

void ScriptedTextClient::stepCaret(bool forward) {
  std::int64_t caret = forward ? selection_.end() : selection_.location;
  if (selection_.length == 0) {
    if (forward && caret < document_.size()) caret += document_.at(caret).isHighSurrogate() ? 2 : 1;
    if (!forward && caret > 0) caret -= caret > 1 && document_.at(caret - 1).isLowSurrogate() ? 2 : 1;
  }
  selection_ = {caret, 0};
}

std::string ScriptedTextClient::markedText() const {
  return marked_ ? document_.mid(marked_->location, marked_->length).toStdString() : std::string();
}

std::string ScriptedTextClient::rendering() const {
  QString shown = document_;
  // From the back, so earlier offsets stay valid.
  std::vector<std::pair<std::int64_t, QString>> marks{{selection_.end(), "|"}};
  if (marked_) {
    marks.emplace_back(marked_->end(), "]");
    marks.emplace_back(marked_->location, "[");
  }
  std::stable_sort(marks.begin(), marks.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  for (const auto& [offset, mark] : marks) shown.insert(offset, mark);
  return shown.toStdString();
}

void ScriptedTextClient::replaceComposition(const QString& text) {
  const HostTextRange target = marked_ ? *marked_ : selection_;
  document_.replace(target.location, target.length, text);
  selection_ = {target.location + text.size(), 0};
  marked_.reset();
}

HostWriteResult ScriptedTextClient::deliver(std::function<void()> edit) {
  ++insertions;
  switch (delivery) {
    case Delivery::immediate:
      edit();
      break;
    case Delivery::nextTurn:
      mainQueue_.post([self = weak_from_this(), edit = std::move(edit)] {
        if (self.lock()) edit();
      });
      break;
    case Delivery::never:
      break;
  }
  // A copy runs, so that the hook may replace itself.
  if (auto hook = duringWrite) hook();
  return answer;
}

HostWriteResult ScriptedTextClient::insertText(std::string_view text) {
  if (text.empty()) return HostWriteResult::rejected;
  return deliver([this, inserted = qText(text)] { replaceComposition(inserted); });
}

void ScriptedTextClient::setMarkedText(std::string_view text) {
  ++markedWrites;
  const QString shown = qText(text);
  replaceComposition(shown);
  if (!shown.isEmpty()) marked_ = HostTextRange{selection_.location - shown.size(), shown.size()};
}

void ScriptedTextClient::unmarkText() {
  if (!marked_) {
    replaceComposition({});
    return;
  }
  const HostTextRange gone = *std::exchange(marked_, std::nullopt);
  document_.remove(gone.location, gone.length);
  // A caret the user put before the marked text stays where it is.
  if (selection_.location >= gone.end()) {
    selection_.location -= gone.length;
  } else if (selection_.end() > gone.location) {
    selection_ = {gone.location, 0};
  }
}

std::string ScriptedTextClient::textBeforeCursor(int maxLength) {
  if (!reportsText) return {};
  const std::int64_t start = std::max<std::int64_t>(0, selection_.location - maxLength);
  return document_.mid(start, selection_.location - start).toStdString();
}

HostWriteResult ScriptedTextClient::replaceBeforeCursor(std::int64_t deleteCount, std::string_view text) {
  if (selection_.length != 0 || selection_.location < deleteCount) return HostWriteResult::rejected;
  return deliver([this, deleteCount, inserted = qText(text)] {
    marked_.reset();
    selection_ = {selection_.location - deleteCount, deleteCount};
    replaceComposition(inserted);
  });
}

HostWriteResult ScriptedTextClient::replaceText(HostTextRange range, std::string_view text) {
  if (!inDocument(range)) return HostWriteResult::rejected;
  return deliver([this, range, inserted = qText(text)] {
    marked_.reset();
    selection_ = range;
    replaceComposition(inserted);
  });
}

bool ScriptedTextClient::nudgeCaret(std::int64_t offset, std::function<void()> afterMove) {
  const std::int64_t target = selection_.end() + offset;
  if (target < 0 || target > document_.size()) return false;
  selection_ = {target, 0};
  if (afterMove) afterMove();
  return true;
}

std::string ScriptedTextClient::textAfterCursor(int maxLength) {
  if (!reportsText) return {};
  return document_.mid(selection_.end(), maxLength).toStdString();
}

std::optional<HostTextRange> ScriptedTextClient::selectionUTF16() const {
  return reportsState ? std::optional(selection_) : std::nullopt;
}

std::optional<HostTextRange> ScriptedTextClient::markedUTF16() const {
  if (!reportsState) return std::nullopt;
  return marked_.value_or(HostTextRange{HostTextRange::kNotFound, 0});
}

std::optional<std::int64_t> ScriptedTextClient::lengthUTF16() const {
  return reportsState ? std::optional<std::int64_t>(document_.size()) : std::nullopt;
}

bool ScriptedTextClient::inDocument(HostTextRange range) const {
  return range.location >= 0 && range.length >= 0 && range.location <= document_.size() &&
         range.length <= document_.size() - range.location;
}

std::optional<std::string> ScriptedTextClient::textUTF16(HostTextRange range) const {
  if (!inDocument(range)) return std::nullopt;
  return document_.mid(range.location, range.length).toStdString();
}

std::optional<std::vector<std::uint16_t>> ScriptedTextClient::utf16Units(HostTextRange range) const {
  if (auto hook = duringUnitsRead) hook();
  if (!inDocument(range)) return std::nullopt;
  const QString part = document_.mid(range.location, range.length);
  std::vector<std::uint16_t> units(part.utf16(), part.utf16() + part.size());
  if (truncatesUnitReads && !units.empty()) units.pop_back();
  return units;
}

}  // namespace tolv::core::testing
