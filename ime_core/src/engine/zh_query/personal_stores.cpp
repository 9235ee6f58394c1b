/*
 * Serves the personal counts, word pairs and block masks for Chinese words, and builds evidence
 * rows from them. The accessors at the top choose between the attached user model and the
 * runtime's fallback state by whether user() returns a model; the later methods go through them,
 * so counts, pairs and keys come from the same side. The row builders start from the global masks
 * and add those of the context.
 */
#include "engine/engine/engine.h"

#include <cmath>

namespace ime::engine {

namespace zpe = zh_personal_evidence;

namespace {

template <class Words>
void add_words(zpe::ZhMaskSet& masks, const Words& words) {
  for (const auto& word : words) masks.emplace(word);
}

}  // namespace

const user_model::PersonalPairs& Engine::zh_pair_store() const {
  if (const user_model::UserModel* model = user()) return model->model().personal_pairs;
  return runtime().personal.pairs;
}

const std::unordered_map<std::string, double>& Engine::zh_unigram_counts() const {
  if (const user_model::UserModel* model = user()) return model->model().uni;
  return runtime().personal.words;
}

// A model's tables are searched by the key the model itself makes, the fallback counts by the text
// unchanged. Looking up raw text in a model could miss its rows.
std::string Engine::zh_evidence_key(std::string_view text) const {
  if (const user_model::UserModel* model = user()) return model->model().key(text);
  return std::string(text);
}

zpe::ZhMaskSet Engine::zh_personal_global_masks() const {
  zpe::ZhMaskSet masks;
  add_words(masks, assets().side.block_entries);
  if (const user_model::UserModel* model = user()) add_words(masks, model->model().block_list.blocked);
  return masks;
}

namespace {

// One entry in any of these stores, the choice model's included, is enough to make both predicates
// below false.
bool no_personal_state(const Engine& engine) {
  const choice_model::ChoiceModel& choice = engine.zh_choice_model();
  return engine.zh_unigram_counts().empty() && engine.zh_pair_store().flat().empty() &&
         choice.admitted_words().empty() && choice.registered_arcs().empty() &&
         choice.registered_readings.empty() && engine.zh_choice_state().pairs().empty();
}

}  // namespace

bool Engine::zh_unkept_words_stay_out() const {
  const format::Lexicon& lexicon = assets().lexicon;
  return lexicon.bigram_table().row_count == 0 && lexicon.trigram_table().row_count == 0 &&
         no_personal_state(*this);
}

// Never true together with zh_unkept_words_stay_out: that one needs an empty bigram table, this
// one a filled table. Trigram rows make both false.
bool Engine::zh_only_word_pairs_lift_unkept_words() const {
  const format::Lexicon& lexicon = assets().lexicon;
  return lexicon.is_probability() && lexicon.bigram_table().row_count > 0 &&
         lexicon.trigram_table().row_count == 0 && no_personal_state(*this);
}

bool Engine::zh_has_learned_word(std::string_view text) const {
  const std::string key = zh_evidence_key(text);
  // Both block lists are asked before the counts, so a blocked word is not learned however large
  // its count.
  if (assets().side.block_entries.contains(key)) return false;
  const user_model::UserModel* model = user();
  if (model && model->model().block_list.blocked.contains(key)) return false;
  const auto& counts = zh_unigram_counts();
  const auto found = counts.find(key);
  // A count that is zero, negative, infinite or NaN does not make a word learned.
  return found != counts.end() && std::isfinite(found->second) && found->second > 0;
}

Result<zpe::ZhEvidenceRow> Engine::zh_conditional_root(std::string_view tail, const ZhPersonalRoot& root,
                                                       const zpe::ZhEvidenceRow* usage,
                                                       const ImeQueryToken* token) const {
  zpe::ZhMaskSet masks = zh_personal_global_masks();
  add_words(masks, root.global_masks);
  add_words(masks, root.context_masks);
  // A non-empty tail takes its counts from the history row alone. Without a history context the
  // row has no counts but still carries the masks, so blocked words stay marked.
  if (!tail.empty()) {
    if (!root.history_context)
      return zpe::ZhEvidenceRow::create(zpe::NoHistoryContext{}, zpe::ZhCountMap{}, std::move(masks), token);
    return zpe::ZhEvidenceRow::create(zpe::HistoryContext{*root.history_context}, root.history_row,
                                      std::move(masks), token);
  }
  // A usage row supplied by the caller is reused with the new masks, which avoids building one
  // from the whole unigram map again.
  if (usage) return usage->derived(zpe::Unconditioned{}, std::move(masks));
  return zpe::ZhEvidenceRow::create(zpe::Unconditioned{}, zh_unigram_counts(), std::move(masks), token);
}

Result<zpe::ZhEvidenceRow> Engine::zh_conditional_previous(bool has_previous, std::uint32_t previous,
                                                           const ImeQueryToken* token) const {
  std::optional<std::string> key;
  // With no previous word, the sentence start, or an id that reads as empty text, the key stays
  // unset: the row then has no counts and only the global masks.
  if (has_previous && previous != kSentenceStartId) {
    // Ids the lexicon does not hold read as no word.
    const bool known = (previous & zh_lattice::kUserWordBit) != 0 || previous < assets().lexicon.word_count();
    const std::string_view text = known ? zh_word(previous) : std::string_view();
    if (!text.empty()) key = zh_evidence_key(text);
  }
  zpe::ZhMaskSet masks = zh_personal_global_masks();
  const user_model::PersonalPairs::Row* row = nullptr;
  if (key) {
    const auto& pairs = assets().side.block_pairs;
    // Masks from the engine's own block pairs and from the model's block list are united; neither
    // replaces the other.
    if (const auto found = pairs.find(*key); found != pairs.end()) add_words(masks, found->second);
    if (const user_model::UserModel* model = user()) {
      const auto& assoc = model->model().block_list.block_assoc;
      if (const auto found = assoc.find(*key); found != assoc.end()) add_words(masks, found->second);
    }
    row = zh_pair_store().exact_row(*key);
  }
  // The key is moved away here, so every lookup that needs it has to come earlier.
  zpe::PreviousWord condition{std::move(key)};
  if (!row)
    return zpe::ZhEvidenceRow::create(std::move(condition), zpe::ZhCountMap{}, std::move(masks), token);
  return zpe::ZhEvidenceRow::create(std::move(condition), *row, std::move(masks), token);
}

}  // namespace ime::engine
