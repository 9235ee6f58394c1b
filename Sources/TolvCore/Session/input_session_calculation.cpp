/*
 * Turns an arithmetic expression that stands before the cursor into a candidate row and puts its
 * result into the host once that row is chosen. The reader takes text from the host and yields
 * nothing while a word is being typed; committing runs it a second time and compares the answer
 * with the stored calculation_ that the list was built from. A mismatch drops the offer and
 * rebuilds the list instead of inserting.
 */
#include <utility>

#include "TolvCore/Base/utf16.h"
#include "TolvCore/Foundation/log.h"
#include "TolvCore/Session/input_session.h"

namespace tolv::core {

namespace {

constexpr int kTextAfterLength = static_cast<int>(InlineCalculation::maxLength);
// One more than the longest expression, so that a longer one, or the word an
// expression of the longest length follows, is seen as such.
constexpr int kTextBeforeLength = static_cast<int>(InlineCalculation::maxLength) + 1;

}  // namespace

std::optional<InlineCalculation> InputSession::readCalculation() const {
  if (isSecureInput_) return std::nullopt;
  const auto client = liveClient();
  if (!client) return std::nullopt;
  const std::string& word = settings_.commitMode == CommitMode::direct ? directWord_ : composing_;
  if (!word.empty() || client->hasSelection()) return std::nullopt;
  if (InlineCalculation::continuesAfterCursor(client->textAfterCursor(kTextAfterLength))) return std::nullopt;
  return InlineCalculation::fromTextBeforeCursor(client->textBeforeCursor(kTextBeforeLength));
}

void InputSession::commitCalculation(const Candidate& candidate) {
  const auto client = liveClient();
  if (!client) return;
  if (!calculation_ || calculation_->result != candidate.word) {
    calculation_.reset();
    refreshCandidates();
    return;
  }
  const CommitTarget target = currentTarget();
  // A copy, because the steps below reset calculation_ while the shown values are still needed.
  const InlineCalculation shown = *calculation_;
  const auto fresh = readCalculation();
  if (!isCurrent(target)) return;
  // Some hosts tell nothing of their text; after "=" the value can still go
  // in without replacing anything.
  const bool goesAhead =
      fresh == shown || (shown.endsWithEquals() && client->textBeforeCursor(kTextBeforeLength).empty());
  if (!isCurrent(target)) return;
  if (!goesAhead) {
    Log::warn(Log::Category::engine, "计算结果未上屏：光标前算式已变化");
    calculation_.reset();
    refreshCandidates();
    return;
  }

  ++keyRevision_;
  // Counted in UTF-16 units: a source of four units passes 4 and is replaced by the result, while
  // one that ends with "=" passes 0 and the result lands behind it.
  const auto replacing = shown.endsWithEquals() ? 0 : static_cast<std::int64_t>(utf16Length(shown.source));
  // On a failed insert the offer and its list stay as they were.
  if (!observedInsert(shown.result, replacing, std::nullopt, nullptr)) return;
  calculation_.reset();
  sentenceTokens_.clear();
  sessionHadCommit_ = true;
  grabbedIndex_.reset();
  refreshCandidates();
}

void InputSession::dismissCalculationIfShown() {
  if (!calculation_) return;
  calculation_.reset();
  publish({}, CandidateSource::none, true);
}

bool InputSession::commitCalculationByDigit(const KeyStroke& stroke) {
  // Digit 1 picks the row just when the expression ends with "="; otherwise false leaves the key
  // to the caller, so a digit can still extend the expression.
  if (stroke.digit != 1 || stroke.shift || hasComposing() || !calculation_ || !calculation_->endsWithEquals())
    return false;
  if (lastCandidates_.empty() || lastCandidates_.front().origin != CandidateOrigin::calculation())
    return false;
  commitCalculation(lastCandidates_.front());
  return true;
}

}  // namespace tolv::core
