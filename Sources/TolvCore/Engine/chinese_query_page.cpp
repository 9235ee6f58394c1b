/*
 * Builds one answer page and checks it against the demand it answers. validate first applies the
 * rules both kinds of page share, on row count and repeated words, then splits: a prediction page
 * is matched row by row with its metadata, while an analysis page leaves the last word to its
 * composition. The constructor leaves nativePage and inputGeneration empty, and validate looks at
 * neither.
 */
#include "TolvCore/Engine/chinese_query_page.h"

#include <string>
#include <unordered_set>
#include <utility>

#include "TolvCore/Base/canonical_form.h"
#include "TolvCore/Base/graphemes.h"
#include "TolvCore/Base/utf16.h"

namespace tolv::core {
namespace {

constexpr ChineseQueryFailure kInvalid = ChineseQueryFailure::invalidNativeResult;
// The longest word a prediction may offer, in the host's UTF-16 units.
constexpr std::size_t kMaxPredictedWordUnits = 64;

// Comparing the bytes first spares equal texts the cost of two canonical forms.
bool sameText(std::string_view a, std::string_view b) { return a == b || canonicalForm(a) == canonicalForm(b); }

std::string joined(const std::vector<std::string>& tokens) {
  std::string text;
  for (const std::string& token : tokens) text += token;
  return text;
}

// One predicted row against its metadata record.
bool predictedRowFits(const Candidate& row, const ChinesePredictionMetadata& record, bool traditional) {
  if (!sameText(row.word, record.word)) return false;
  // Counted in UTF-16 units, so a character outside the basic plane takes two and at most 32 of
  // those fit.
  if (row.word.empty() || utf16Length(row.word) > kMaxPredictedWordUnits) return false;
  if (row.word.find(engineTokenSeparator) != std::string::npos) return false;
  // Written as a negated conjunction so that NaN fails too; score < 0 || score > 1 would let it
  // through.
  if (!(row.score >= 0 && row.score <= 1)) return false;
  if (row.consumed != -1 || row.pinyin) return false;
  if (!row.tokens || row.tokens->empty()) return false;
  for (const std::string& token : *row.tokens) {
    if (token.empty()) return false;
  }
  // Tokens are the simplified words the model learns from; the traditional
  // word shows the same characters converted one by one.
  const std::string tokenText = joined(*row.tokens);
  // With `traditional`, tokens joining to 发展 fit the row 發展 because both have two characters,
  // though the texts differ; otherwise the texts themselves must match.
  if (traditional ? characterCount(tokenText) != characterCount(row.word) : !sameText(tokenText, row.word)) {
    return false;
  }
  return record.probability.isValid() && record.utility.isValid() && record.marginalGain.isValid();
}

}  // namespace

ChineseQueryPage::ChineseQueryPage(std::vector<Candidate> candidates, std::vector<ChineseSyllable> syllables,
                                   std::vector<ChinesePredictionMetadata> metadata,
                                   std::optional<ChineseComposition> composition, bool hasMore,
                                   ChineseModelIdentity model)
    : candidates(std::move(candidates)),
      syllables(std::move(syllables)),
      metadata(std::move(metadata)),
      composition(std::move(composition)),
      hasMore(hasMore),
      model(model) {}

Result<void, ChineseQueryFailure> ChineseQueryPage::validate(std::int64_t desiredCount, bool prediction,
                                                             bool traditional) const {
  if (desiredCount < 1) return kInvalid;
  // For a demand of 10, seven rows pass only with hasMore false, ten pass either way and eleven
  // fail.
  const auto count = static_cast<std::int64_t>(candidates.size());
  if (count > desiredCount) return kInvalid;
  // A short page must be the last one, or a further page could not extend it.
  if (count != desiredCount && hasMore) return kInvalid;
  std::unordered_set<std::string> words;
  for (const Candidate& candidate : candidates) {
    if (!words.insert(canonicalForm(candidate.word)).second) return kInvalid;
  }
  if (prediction) {
    // The size check must come before the loop, which uses one index for both vectors.
    if (metadata.size() != candidates.size() || !syllables.empty() || composition) return kInvalid;
    for (std::size_t index = 0; index < candidates.size(); ++index) {
      if (!predictedRowFits(candidates[index], metadata[index], traditional)) return kInvalid;
    }
    return {};
  }
  if (!composition || !metadata.empty()) return kInvalid;
  return composition->validate(composition->keys);
}

}  // namespace tolv::core
