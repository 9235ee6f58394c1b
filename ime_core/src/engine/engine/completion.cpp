// Completion: the frame of the operation, the sources every language uses
// (lexicon prefix, language-model words, personal words) and the ranking
// with its two leading slots. The other stages are in completion_codes.cpp
// and completion_morphology.cpp.

#include <algorithm>
#include <array>

#include "base/fatal.h"
#include "data/query_norm/normalize_query.h"
#include "engine/engine/completion_p.h"

namespace ime::engine {
namespace {

using Stage = StageOutcome (*)(CompletionQuery&);

constexpr std::array<Stage, 14> kStages = {
    stage_lexicon_prefix,  stage_model_words,   stage_personal_words,  stage_stem_suffixes,
    stage_phrases,         stage_abbreviations, stage_exact_codes,     stage_code_prefix_bucket,
    stage_code_morphology, stage_whitelist,     stage_variation_forms, stage_tibetan_first_syllable,
    stage_fuzzy_prefixes,  stage_overlays,
};

void remove_blocked(CompletionQuery& c) {
  if (c.root) {
    for (const std::string& word : c.root->context_blocks) c.candidates.erase(word);
    return;
  }
  if (c.tokens().empty()) return;
  const auto& sequences = c.assets.side.block_word_pairs;
  const auto blocked = sequences.find(c.tokens().back());
  if (blocked == sequences.end()) return;
  for (const std::string& word : blocked->second) c.candidates.erase(word);
}

// The blended rows in rank order, except that the best strong word comes
// first and the best direct matches fill the first two rows.
CandidateList ranked(const CompletionQuery& c, std::uint32_t count) {
  std::vector<ScoredView> rows;
  std::vector<std::uint8_t> marks;
  const ZhPersonalRoot* root = c.root ? &*c.root : nullptr;
  for (const auto& [word, entry] : c.candidates) {
    rows.emplace_back(word, c.engine.blend_with_root(entry.score, word, c.tokens(), root));
    marks.push_back(entry.marks);
  }

  // The pinned row, then the two best direct matches in rank order.
  std::optional<std::size_t> pin;
  std::optional<std::size_t> picks[2];
  const auto better = [&](std::size_t i, const std::optional<std::size_t>& than) {
    return !than || ranks_before(rows[i], rows[*than]);
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if ((marks[i] & kStrongWord) && better(i, pin)) pin = i;
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (!(marks[i] & kDirectMatch) || i == pin) continue;
    if (better(i, picks[0])) {
      picks[1] = picks[0];
      picks[0] = i;
    } else if (better(i, picks[1])) {
      picks[1] = i;
    }
  }
  std::vector<std::size_t> leading;
  for (const auto& row : {pin, picks[0], picks[1]}) {
    if (row && leading.size() < 2) leading.push_back(*row);
  }

  std::vector<ScoredView> out;
  for (const std::size_t i : leading) out.push_back(rows[i]);
  std::sort(leading.begin(), leading.end());
  for (auto i = leading.rbegin(); i != leading.rend(); ++i)
    rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(*i));
  keep_best(rows, count > out.size() ? count - out.size() : 0);
  out.insert(out.end(), rows.begin(), rows.end());
  if (out.size() > count) out.resize(count);
  return to_candidates(out);
}

}  // namespace

CandidateList Engine::complete(std::string_view query, std::span<const std::string> context,
                               std::uint32_t count) const {
  auto rows = complete_controlled(query, context, count, nullptr);
  if (!rows) fatal("uncancellable completion");
  return std::move(rows).value();
}

Result<CandidateList, QueryCancelled> Engine::complete_controlled(std::string_view query,
                                                                  std::span<const std::string> context,
                                                                  std::uint32_t count,
                                                                  const ImeQueryToken* token) const {
  if (cancelled(token)) return QueryCancelled{};
  std::string q = query_norm::normalize_query(lang(), query);
  if (q.empty()) return predict_controlled(context, count, token);

  std::vector<std::string> normalised = normalised_context(*this, context);
  std::optional<ZhPersonalRoot> root;
  if (uses_probability_context(*assets_)) {
    auto made = zh_personal_root_controlled(normalised, token);
    if (!made) return QueryCancelled{};
    root = std::move(made);
  }
  if (lang() == "mvf") q = mvf_code_case(*this, std::move(q));
  std::vector<std::string> tokens = std::move(normalised);
  if (assets_->lexicon.is_probability()) {
    IME_TRY_ASSIGN(cut, vocabulary_context(*this, std::move(tokens), token));
    tokens = std::move(cut);
  }
  IME_TRY_ASSIGN(scoring, QueryScoring::prepare(*this, std::move(tokens), token));

  CompletionQuery c(*this, std::move(q), std::move(scoring), token);
  c.root = std::move(root);
  for (const Stage stage : kStages) IME_TRY(stage(c));
  if (c.stopped()) return QueryCancelled{};
  remove_blocked(c);
  CandidateList rows = ranked(c, count);
  if (c.stopped()) return QueryCancelled{};
  return rows;
}

StageOutcome stage_lexicon_prefix(CompletionQuery& c) {
  for (const std::uint32_t id : c.engine.prefix_bucket(c.q)) {
    if (c.stopped()) return QueryCancelled{};
    c.candidates.set(c.word(id), c.scoring.lexicon_score(id, 0.16 * c.scoring.p(id))).marks |= kDirectMatch;
  }
  return {};
}

StageOutcome stage_model_words(CompletionQuery& c) {
  for (const auto& [text, value] : c.scoring.model_scores()) {
    if (c.stopped()) return QueryCancelled{};
    if (!text.starts_with(c.q)) continue;
    const auto id = c.word_id(text);
    if (!id) continue;
    c.candidates.raise(c.word(*id), value).marks |= kDirectMatch;
  }
  return {};
}

// Personal words enter at 0: the blend gives them their score.
StageOutcome stage_personal_words(CompletionQuery& c) {
  if (const user_model::UserModel* model = c.engine.user()) {
    for (const std::string& word : model->words_with_prefix(c.q)) {
      if (c.stopped()) return QueryCancelled{};
      c.candidates.add_owned(word).marks |= kDirectMatch;
    }
    return {};
  }
  for (const auto& [word, learned] : c.engine.runtime().personal.words) {
    if (c.stopped()) return QueryCancelled{};
    if (!word.starts_with(c.q) || c.word_id(word) || c.assets.side.block_words.contains(word)) continue;
    c.candidates.add_owned(word).marks |= kDirectMatch;
  }
  return {};
}

}  // namespace ime::engine
