/*
 * Converts token lists to and from the engine's separated text, and builds, labels and compares
 * candidates. A candidate's label depends first on its origin and only then on its place on the
 * page.
 */
#include "TolvCore/Engine/candidate.h"

#include "TolvCore/Base/mvf_suffix_groups.h"

namespace tolv::core {
namespace {

constexpr int kLabelledRows = 9;

}  // namespace

// Gives at least one piece: empty text yields one empty token, so an empty list joined and split
// again comes back as a list of one.
std::vector<std::string> splitEngineTokens(std::string_view text) {
  std::vector<std::string> tokens;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(engineTokenSeparator, start);
    if (end == std::string_view::npos) {
      tokens.emplace_back(text.substr(start));
      return tokens;
    }
    tokens.emplace_back(text.substr(start, end - start));
    start = end + engineTokenSeparator.size();
  }
}

std::string joinEngineTokens(std::span<const std::string> tokens) {
  std::string joined;
  for (std::size_t index = 0; index < tokens.size(); ++index) {
    // Tests the index and not whether the text is empty, so that a leading empty token keeps its
    // separator.
    if (index > 0) joined += engineTokenSeparator;
    joined += tokens[index];
  }
  return joined;
}

// Both native handles start absent and have to be set after construction.
Candidate::Candidate(std::string word, double score, std::int64_t consumed, std::optional<std::string> pinyin,
                     std::optional<std::vector<std::string>> tokens, CandidateOrigin origin,
                     std::optional<std::string> display, std::optional<ChineseRowSource> chineseSource)
    : word(std::move(word)),
      score(score),
      consumed(consumed),
      pinyin(std::move(pinyin)),
      tokens(std::move(tokens)),
      chineseSource(chineseSource),
      origin(origin),
      display(std::move(display)) {}

std::optional<int> Candidate::shortcutNumber(int pageIndex, bool highlighted) const {
  // A suffix keeps its own number wherever it stands on the page.
  if (origin.kind() == CandidateOrigin::Kind::mvfSuffix) return origin.suffixNumber();
  // Highlighting such a row makes it fall through to the label of its position.
  if (origin.kind() == CandidateOrigin::Kind::engine && !highlighted &&
      word.starts_with(MvfSuffixGroups::joiner)) {
    return MvfSuffixGroups::groupOfJoinedSuffix(word);
  }
  // Indices 0 to 8 give labels 1 to 9; index 9 gets none.
  if (pageIndex >= 0 && pageIndex < kLabelledRows) return pageIndex + 1;
  return std::nullopt;
}

bool operator==(const Candidate& a, const Candidate& b) {
  const bool fieldsEqual = a.word == b.word && a.score == b.score && a.consumed == b.consumed &&
                           a.pinyin == b.pinyin && a.tokens == b.tokens &&
                           a.chineseSource == b.chineseSource && a.origin == b.origin &&
                           a.display == b.display;
  if (!fieldsEqual) return false;
  // One absent handle makes the two unequal; past this line both are present and can be
  // dereferenced.
  if (!a.nativeChoiceRow || !b.nativeChoiceRow) return !a.nativeChoiceRow && !b.nativeChoiceRow;
  return *a.nativeChoiceRow == *b.nativeChoiceRow;
}

}  // namespace tolv::core
