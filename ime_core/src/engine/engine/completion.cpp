// Completion: the frame of the operation, the sources every language uses
// (lexicon prefix, language-model words, personal words) and the ranking
// with its two leading slots. The other stages are in completion_codes.cpp
// and completion_morphology.cpp.

#include <algorithm>
#include <array>
#include <cmath>

#include "base/fatal.h"
#include "data/query_norm/normalize_query.h"
#include "engine/engine/completion_p.h"
#include "text/ascii.h"
#include "text/lower_case.h"
#include "text/utf8.h"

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

struct Row {
  std::string_view word;
  double score;
  std::uint8_t marks;
  std::uint32_t weight;
};

bool fuzzy_only(const Row& row) {
  return (row.marks & kFuzzyOnly) && !(row.marks & (kDirectMatch | kExactPrefix));
}

// The blended rows in rank order, except that the best strong word comes
// first and the best direct matches fill the first two rows. A blocked word
// never shows, and a word that only a fuzzy prefix found never stands before
// a word that begins with the typed text and is at least as frequent.
CandidateList ranked(const CompletionQuery& c, std::uint32_t count) {
  std::vector<Row> rows;
  rows.reserve(c.candidates.size());
  const ZhPersonalRoot* root = c.root ? &*c.root : nullptr;
  for (const auto& [word, entry] : c.candidates)
    rows.push_back(
        {word, c.engine.blend_with_root(entry.score, word, c.tokens(), root), entry.marks, entry.weight});
  const auto before = [&](std::size_t a, std::size_t b) {
    return ranks_before(ScoredView{rows[a].word, rows[a].score}, ScoredView{rows[b].word, rows[b].score});
  };
  // Whether a row's word is blocked, asked only of rows that could show.
  std::vector<std::int8_t> blocked_state(rows.size(), -1);
  const auto blocked = [&](std::size_t i) {
    if (blocked_state[i] < 0) blocked_state[i] = c.engine.word_blocked(rows[i].word) ? 1 : 0;
    return blocked_state[i] == 1;
  };

  // The pinned row, then the two best direct matches in rank order.
  std::optional<std::size_t> pin;
  std::optional<std::size_t> picks[2];
  const auto better = [&](std::size_t i, const std::optional<std::size_t>& than) {
    return !than || before(i, *than);
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if ((rows[i].marks & kStrongWord) && better(i, pin) && !blocked(i)) pin = i;
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (!(rows[i].marks & kDirectMatch) || i == pin) continue;
    if (better(i, picks[0])) {
      if (blocked(i)) continue;
      picks[1] = picks[0];
      picks[0] = i;
    } else if (better(i, picks[1]) && !blocked(i)) {
      picks[1] = i;
    }
  }
  std::vector<std::size_t> leading;
  for (const auto& row : {pin, picks[0], picks[1]}) {
    if (row && leading.size() < 2) leading.push_back(*row);
  }
  const std::size_t wanted = count > leading.size() ? count - leading.size() : 0;

  // The best other rows that are not blocked, in rank order; the window
  // widens while blocked words take its places.
  std::vector<std::size_t> order;
  order.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (std::find(leading.begin(), leading.end(), i) == leading.end()) order.push_back(i);
  }
  std::vector<std::size_t> rest;
  for (std::size_t window = wanted + 4, sorted = 0; rest.size() < wanted && sorted < order.size();
       window *= 2) {
    const std::size_t end = std::min(window, order.size());
    std::partial_sort(order.begin() + static_cast<std::ptrdiff_t>(sorted),
                      order.begin() + static_cast<std::ptrdiff_t>(end), order.end(), before);
    for (; sorted < end && rest.size() < wanted; ++sorted)
      if (!blocked(order[sorted])) rest.push_back(order[sorted]);
  }

  std::vector<std::size_t> shown = leading;
  std::vector<bool> taken(rows.size(), false);
  for (const std::size_t i : leading) taken[i] = true;
  const bool any_fuzzy =
      std::any_of(rest.begin(), rest.end(), [&](std::size_t i) { return fuzzy_only(rows[i]); });
  std::vector<std::size_t> exact;
  if (any_fuzzy) {
    for (std::size_t i = 0; i < rows.size(); ++i)
      if ((rows[i].marks & kExactPrefix) && !taken[i]) exact.push_back(i);
    std::sort(exact.begin(), exact.end(), before);
  }
  for (const std::size_t i : rest) {
    if (shown.size() >= count) break;
    if (taken[i]) continue;
    if (fuzzy_only(rows[i])) {
      for (const std::size_t e : exact) {
        if (shown.size() >= count) break;
        if (taken[e] || rows[e].weight < rows[i].weight || blocked(e)) continue;
        taken[e] = true;
        shown.push_back(e);
      }
      if (shown.size() >= count) break;
    }
    taken[i] = true;
    shown.push_back(i);
  }
  if (shown.size() > count) shown.resize(count);
  CandidateList out;
  out.reserve(shown.size());
  for (const std::size_t i : shown) out.emplace_back(std::string(rows[i].word), rows[i].score);
  return out;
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
  c.count = count;
  c.typed_capital = starts_with_capital(query);
  for (const Stage stage : kStages) IME_TRY(stage(c));
  if (c.stopped()) return QueryCancelled{};
  remove_blocked(c);
  CandidateList rows = ranked(c, count);
  if (c.stopped()) return QueryCancelled{};
  return rows;
}

bool starts_with_capital(std::string_view text) {
  if (text.empty()) return false;
  std::size_t offset = 0;
  utf8::next(text, offset);
  const std::string_view first = text.substr(0, offset);
  return (is_ascii(first) ? lower_ascii(first) : lower_case(first)) != first;
}

std::vector<std::string> case_forms(std::string_view query) {
  std::vector<std::string> forms{std::string(query)};
  const auto add = [&](std::string form) {
    if (std::find(forms.begin(), forms.end(), form) == forms.end()) forms.push_back(std::move(form));
  };
  std::string lower = is_ascii(query) ? lower_ascii(query) : lower_case(query);
  add(upper_first(lower));
  add(std::move(lower));
  return forms;
}

std::optional<double> page_floor(const CompletionQuery& c, std::uint32_t count) {
  if (!c.tokens().empty() || c.root || c.scoring.has_probability_context() ||
      !c.scoring.model_scores().empty() || c.engine.blends_personal_evidence())
    return std::nullopt;
  // The lowest score that shows: among the best rows, and the leading ones.
  std::vector<ScoredView> rows;
  std::optional<double> best_strong;
  double direct[2] = {-1, -1};
  std::size_t directs = 0;
  rows.reserve(c.candidates.size());
  for (const auto& [word, entry] : c.candidates) {
    rows.emplace_back(word, entry.score);
    if ((entry.marks & kStrongWord) && (!best_strong || entry.score > *best_strong))
      best_strong = entry.score;
    if (entry.marks & kDirectMatch) {
      ++directs;
      if (entry.score > direct[0]) {
        direct[1] = direct[0];
        direct[0] = entry.score;
      } else if (entry.score > direct[1]) {
        direct[1] = entry.score;
      }
    }
  }
  // Blocked words give up their places: look a few rows further.
  const std::size_t window = std::size_t{count} + 4;
  keep_best(rows, window);
  std::size_t shown = 0;
  double floor = 0;
  for (const auto& [word, score] : rows) {
    if (c.engine.word_blocked(word)) continue;
    floor = score;
    if (++shown == count) break;
  }
  if (shown < count || std::isnan(floor)) return 0.0;
  if (best_strong) floor = std::min(floor, *best_strong);
  if (directs > 0) floor = std::min(floor, directs >= 2 ? direct[1] : direct[0]);
  return std::max(floor, 0.0);
}

StageOutcome stage_lexicon_prefix(CompletionQuery& c) {
  for (const std::string& form : case_forms(c.q)) {
    // Of two words alike but for case, the one the typist's case matches
    // comes first.
    const double factor = starts_with_capital(form) == c.typed_capital ? 1.0 : kOtherCaseFactor;
    for (const std::uint32_t id : c.engine.prefix_bucket(form)) {
      if (c.stopped()) return QueryCancelled{};
      CandidateMap::Entry& entry =
          c.candidates.set(c.word(id), factor * c.scoring.lexicon_score(id, 0.16 * c.scoring.p(id)));
      entry.marks |= kDirectMatch | kExactPrefix;
      entry.weight = c.assets.lexicon.unigram(id);
    }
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
