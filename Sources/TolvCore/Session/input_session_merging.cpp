#include <algorithm>
#include <iterator>
#include <utility>

#include <QDateTime>

#include "TolvCore/Catalogs/emoji_keywords.h"
#include "TolvCore/Session/input_session.h"
#include "TolvCore/Session/quick_date_time.h"

namespace tolv::core {

namespace {

constexpr std::size_t kEmojiSuggestionLimit = 3;

Candidate sessionCandidate(std::string word, double score, CandidateOrigin origin) {
  return Candidate(std::move(word), score, -1, std::nullopt, std::nullopt, origin, std::nullopt,
                   std::nullopt);
}

bool holdsWord(const std::vector<Candidate>& candidates, std::string_view word) {
  return std::any_of(candidates.begin(), candidates.end(),
                     [word](const Candidate& candidate) { return candidate.word == word; });
}

}  // namespace

std::vector<Candidate> InputSession::injectPhrases(std::string_view typed,
                                                   std::vector<Candidate> candidates) {
  if (!settings_.phraseInCandidates || !phraseProvider_) return candidates;
  const auto phrases = phraseProvider_(typed);
  if (phrases.empty()) return candidates;
  phraseHitIds_.clear();
  std::vector<Candidate> merged;
  for (std::size_t i = 0; i < phrases.size(); ++i) {
    phraseHitIds_.try_emplace(phrases[i].text, phrases[i].id);
    merged.push_back(
        sessionCandidate(phrases[i].text, 2.0 - 0.01 * static_cast<double>(i), CandidateOrigin::phrase()));
  }
  // A phrase stands once, in front, in place of the engine's equal word.
  for (auto& candidate : candidates) {
    if (!phraseHitIds_.contains(candidate.word)) merged.push_back(std::move(candidate));
  }
  return merged;
}

std::vector<Candidate> InputSession::appendEmojiSuggestions(std::string_view typed,
                                                            std::vector<Candidate> candidates) const {
  if (!settings_.emojiSuggest || settings_.commitMode != CommitMode::intercept || candidates.empty())
    return candidates;
  const auto emojis =
      EmojiKeywords::suggest({candidates.front().word, std::string(typed)}, kEmojiSuggestionLimit);
  for (const auto& emoji : emojis) {
    if (!holdsWord(candidates, emoji))
      candidates.push_back(sessionCandidate(emoji, 0.0, CandidateOrigin::emoji()));
  }
  return candidates;
}

std::vector<Candidate> InputSession::injectQuickDateTime(std::string_view keys,
                                                         std::vector<Candidate> candidates) const {
  if (settings_.commitMode != CommitMode::intercept) return candidates;
  const QDateTime now = quickDateTimeNow_ ? quickDateTimeNow_() : QDateTime::currentDateTime();
  const auto words = QuickDateTime::words(keys, now);
  if (words.empty()) return candidates;
  std::vector<Candidate> merged;
  for (std::size_t i = 0; i < words.size(); ++i) {
    merged.push_back(
        sessionCandidate(words[i], 2.5 - 0.01 * static_cast<double>(i), CandidateOrigin::quickDateTime()));
  }
  // Added in front, never merged: a listed equal word stays where it is.
  std::move(candidates.begin(), candidates.end(), std::back_inserter(merged));
  return merged;
}

}  // namespace tolv::core
