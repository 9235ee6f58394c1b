// Chinese word texts, context ids and the syllable graph of an engine.

#include <algorithm>

#include "data/zh_probability/context_token.h"
#include "engine/engine/engine.h"

namespace ime::engine {

// Resolves word ids to text, turns the words before the input into context ids and builds the
// syllable graph of the typed keys. Ids share one number space: those without kUserWordBit belong
// to the lexicon, the others index the joined user word list chosen here, from the user model when
// there is one, else from the runtime.
const user_model::ZhUserWords& Engine::zh_user_words() const {
  if (user_) return user_->model().zh_word_list_joined();
  return runtime_->zh_word_list.get(runtime_->zh_words, runtime_->choice_words);
}

std::string_view Engine::zh_word(std::uint32_t id) const {
  if ((id & zh_lattice::kUserWordBit) == 0) return assets_->lexicon.word(id);
  const auto& entries = zh_user_words().entries();
  const std::uint32_t index = id & ~zh_lattice::kUserWordBit;
  // An index past the end of the list gives an empty text instead of an out-of-bounds read.
  return index < entries.size() ? std::string_view(entries[index].text) : std::string_view();
}

ZhContextIds Engine::zh_context_ids(std::span<const std::string> tokens) const {
  const format::Lexicon& lexicon = assets_->lexicon;
  // A version-5 lexicon has contexts for words it does not hold; an older
  // one gives them no id.
  const bool unknown_has_id = lexicon.version() == format::kProbabilityVersion;
  const auto id_of = [&](std::string_view token) -> std::optional<std::uint32_t> {
    if (token == zh_probability::kSentenceStart) return kSentenceStartId;
    if (const auto id = lexicon.word_id(token)) return id;
    if (unknown_has_id) return kUnknownWordId;
    return std::nullopt;
  };
  ZhContextIds ids;
  if (tokens.empty()) {
    if (unknown_has_id) ids.near = kSentenceStartId;
    return ids;
  }
  const bool ends_sentence = tokens.back() == zh_probability::kSentenceStart;
  ids.near = id_of(tokens.back());
  // For tokens {a, kSentenceStart} far stays unset here, while an older lexicon goes on to look up
  // a.
  if (unknown_has_id && ends_sentence) return ids;
  // far is looked up only behind a near that has an id, so it is never set alone.
  if (tokens.size() >= 2 && ids.near) ids.far = id_of(tokens[tokens.size() - 2]);
  return ids;
}

pinyin::DagBuild Engine::zh_input_graph_controlled(std::string_view keys, std::uint32_t layout,
                                                   std::uint32_t fuzzy_mask,
                                                   const ImeQueryToken* token) const {
  if (cancelled(token)) return QueryCancelled{};
  if (!assets_->zh) return std::optional<pinyin::SylDag>();
  // Separators do not count: n'h has two keys and allows abbreviations, n' has one and does not.
  const bool abbreviations = std::count_if(keys.begin(), keys.end(), [](char c) { return c != '\''; }) >= 2;
  const bool typos = (recall_flags_ & kRecallFuzzy) != 0 && (recall_flags_ & kRecallEdit) != 0;
  return pinyin::build_dag_options_controlled(*assets_->zh->table, keys, layout, fuzzy_mask, abbreviations,
                                              typos ? pinyin::kTypoAll : pinyin::kTypoNone, token);
}

}  // namespace ime::engine
