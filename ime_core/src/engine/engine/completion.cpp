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
  if (c.root != nullptr) {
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

// Whether the pinned row stands against what was left out: no left-out
// word is strong, so none can take its place, but a left-out score may be
// that of a strong word on the map, which would then rank higher than it
// does. Strong words left out of the lexicon prefix buckets have their
// scores back (`restore_strong_prefix_words`); any other left-out score must
// rank below the pin.
bool pin_stands(const LeftOut& left_out, const Row& pin) {
  const ScoredView pinned{pin.word, pin.score};
  const auto below_pin = [&](const std::optional<ScoredView>& kept) {
    return !kept || ranks_before(pinned, *kept);
  };
  return below_pin(left_out.best_other) && below_pin(left_out.best_unnamed_direct);
}

// A bounded lexicon prefix stage takes only the best words of its buckets,
// but a strong word that a later stage put on the map may be one it left
// out: such a word takes the score and marks that the whole bucket gives it,
// as in the full ranking, so that the pin is the one the full ranking makes.
void restore_strong_prefix_words(CompletionQuery& c) {
  if (!c.left_out.best_direct) return;
  std::vector<std::string_view> strong;
  for (const auto& [word, entry] : c.candidates) {
    if ((entry.marks & kStrongWord) && !(entry.marks & kExactPrefix)) strong.push_back(word);
  }
  if (strong.empty()) return;
  const CaseForms forms = case_forms(c.q);
  for (const std::string_view word : strong) {
    const auto form = std::find_if(forms.all.begin(), forms.all.end(),
                                   [&](const std::string& typed) { return word.starts_with(typed); });
    const auto id = form != forms.all.end() ? c.word_id(word) : std::nullopt;
    if (!id) continue;
    const std::vector<std::uint32_t> bucket = c.engine.prefix_bucket(*form);
    if (std::find(bucket.begin(), bucket.end(), *id) == bucket.end()) continue;
    const double factor = starts_with_capital(*form) == c.typed_capital ? 1.0 : kOtherCaseFactor;
    CandidateMap::Entry& entry =
        c.candidates.raise(word, factor * c.scoring.lexicon_score(*id, 0.16 * c.scoring.p(*id)));
    entry.marks |= kDirectMatch | kExactPrefix;
    entry.weight = c.assets.lexicon.unigram(*id);
  }
}

// Whether the page of a bounded completion is the one the unbounded would
// give: full, no left-out direct match that could have taken a leading row,
// every other row ahead of all that was left out, and no left-out word that
// a fuzzy row on the page would have had to give way to. Only a direct
// match can take a direct pick, and nothing left out the pin.
bool page_stands(const LeftOut& left_out, const std::vector<Row>& rows, std::span<const std::size_t> shown,
                 std::size_t leading, bool pinned, std::uint32_t count) {
  if (!left_out.any) return true;
  if (shown.size() < count) return false;
  if (left_out.best_direct && leading < std::min<std::size_t>(2, count)) return false;
  for (std::size_t at = 0; at < shown.size(); ++at) {
    const Row& row = rows[shown[at]];
    const ScoredView view{row.word, row.score};
    if (at == 0 && pinned) {
      if (!pin_stands(left_out, row)) return false;
      continue;
    }
    if (at < leading) {
      if (left_out.best_direct && !ranks_before(view, *left_out.best_direct)) return false;
      continue;
    }
    if (left_out.prefix_weight && fuzzy_only(row) && row.weight <= *left_out.prefix_weight) return false;
    if (!ranks_before(view, left_out.best)) return false;
  }
  return true;
}

// The blended rows in rank order, except that the best strong word comes
// first and the best direct matches fill the first two rows. A blocked word
// never shows, and a word that only a fuzzy prefix found never stands before
// a word that begins with the typed text and is at least as frequent. None
// when a bounded completion's page does not stand.
std::optional<CandidateList> ranked(const CompletionQuery& c, std::uint32_t count) {
  std::vector<Row> rows;
  rows.reserve(c.candidates.size());
  for (const auto& [word, entry] : c.candidates)
    rows.push_back(
        {word, c.engine.blend_with_root(entry.score, word, c.tokens(), c.root), entry.marks, entry.weight});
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
  if (!page_stands(c.left_out, rows, shown, leading.size(), pin.has_value(), count)) return std::nullopt;
  CandidateList out;
  out.reserve(shown.size());
  for (const std::size_t i : shown) out.emplace_back(std::string(rows[i].word), rows[i].score);
  return out;
}

// Runs every stage and ranks what they found; none when a bounded page
// does not stand.
Result<std::optional<CandidateList>, QueryCancelled> run_stages(
    const Engine& engine, std::string_view q, std::string_view typed, const QueryScoring& scoring,
    const ZhPersonalRoot* root, std::uint32_t count, const ImeQueryToken* token, bool bounded) {
  CompletionQuery c(engine, q, scoring, token);
  c.root = root;
  c.count = count;
  c.typed_capital = starts_with_capital(typed);
  c.bounded = bounded;
  for (const Stage stage : kStages) IME_TRY(stage(c));
  if (c.stopped()) return QueryCancelled{};
  if (bounded) restore_strong_prefix_words(c);
  remove_blocked(c);
  std::optional<CandidateList> rows = ranked(c, count);
  if (c.stopped()) return QueryCancelled{};
  return rows;
}

}  // namespace

QueryHeads::QueryHeads(const format::Lexicon& lexicon, std::string_view q) : lexicon_(lexicon), q_(q) {}

void QueryHeads::find_ends() const {
  ends_.push_back(0);
  for (std::size_t offset = 0; offset < q_.size();) {
    utf8::next(q_, offset);
    ends_.push_back(offset);
  }
}

format::IdRange QueryHeads::range(std::size_t chars) {
  if (ranges_.empty()) ranges_.resize(size() + 1);
  std::optional<format::IdRange>& range = ranges_[chars];
  if (!range) {
    const auto shorter = chars > 0 ? window(head(chars), chars - 1) : std::nullopt;
    range = shorter ? lexicon_.prefix_range_in(head(chars), *shorter) : lexicon_.prefix_range(head(chars));
  }
  return *range;
}

std::optional<std::uint32_t> QueryHeads::word(std::size_t chars) {
  const format::IdRange words = range(chars);
  if (words.start < words.end && lexicon_.word(words.start) == head(chars)) return words.start;
  return std::nullopt;
}

std::optional<format::IdRange> QueryHeads::window(std::string_view text, std::size_t chars) {
  if (chars == 0 || text.size() <= end(chars) || static_cast<unsigned char>(text[end(chars)]) >= 0xEF)
    return std::nullopt;
  return range(chars);
}

void LeftOut::note(double score, std::string_view word, bool is_direct, std::optional<std::uint32_t> weight) {
  const ScoredView view{word, score};
  const auto keep_best = [&](std::optional<ScoredView>& kept) {
    if (!kept || ranks_before(view, *kept)) kept = view;
  };
  if (!any || ranks_before(view, best)) best = view;
  any = true;
  if (is_direct) keep_best(best_direct);
  if (is_direct && word.empty()) keep_best(best_unnamed_direct);
  if (!is_direct) keep_best(best_other);
  if (weight && (!prefix_weight || *weight > *prefix_weight)) prefix_weight = weight;
}

Result<CandidateList, QueryCancelled> complete_query(const Engine& engine, std::string_view query,
                                                     std::span<const std::string> context,
                                                     std::uint32_t count, const ImeQueryToken* token,
                                                     bool bounded) {
  if (cancelled(token)) return QueryCancelled{};
  std::string q = query_norm::normalize_query(engine.lang(), query);
  if (q.empty()) return engine.predict_controlled(context, count, token);

  std::vector<std::string> normalised = normalised_context(engine, context);
  std::optional<ZhPersonalRoot> root;
  if (uses_probability_context(engine.assets())) {
    auto made = engine.zh_personal_root_controlled(normalised, token);
    if (!made) return QueryCancelled{};
    root = std::move(made);
  }
  if (engine.lang() == "mvf") q = mvf_code_case(engine, std::move(q));
  std::vector<std::string> tokens = std::move(normalised);
  if (engine.assets().lexicon.is_probability()) {
    IME_TRY_ASSIGN(cut, vocabulary_context(engine, std::move(tokens), token));
    tokens = std::move(cut);
  }
  IME_TRY_ASSIGN(scoring, QueryScoring::prepare(engine, std::move(tokens), token));

  // Only a word's own stage scores it: no context, model, personal root or
  // personal evidence can raise it later.
  bounded = bounded && !root && scoring.tokens().empty() && !scoring.has_probability_context() &&
            scoring.model_scores().empty() && !engine.blends_personal_evidence();
  const ZhPersonalRoot* root_view = root ? &*root : nullptr;
  if (bounded) {
    IME_TRY_ASSIGN(page, run_stages(engine, q, query, scoring, root_view, count, token, true));
    if (page) return std::move(*page);
  }
  IME_TRY_ASSIGN(page, run_stages(engine, q, query, scoring, root_view, count, token, false));
  if (!page) fatal("an unbounded completion leaves nothing out");
  return std::move(*page);
}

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
  return complete_query(*this, query, context, count, token, true);
}

bool starts_with_capital(std::string_view text) {
  if (text.empty()) return false;
  std::size_t offset = 0;
  utf8::next(text, offset);
  const std::string_view first = text.substr(0, offset);
  return (is_ascii(first) ? lower_ascii(first) : lower_case(first)) != first;
}

CaseForms case_forms(std::string_view query) {
  CaseForms forms;
  forms.lower = is_ascii(query) ? lower_ascii(query) : lower_case(query);
  forms.capital = upper_first(forms.lower);
  forms.all.emplace_back(query);
  for (const std::string* form : {&forms.capital, &forms.lower}) {
    if (std::find(forms.all.begin(), forms.all.end(), *form) == forms.all.end()) forms.all.push_back(*form);
  }
  return forms;
}

std::optional<double> page_floor(const CompletionQuery& c, std::uint32_t count) {
  if (!c.bounded) return std::nullopt;
  // The lowest score that shows: among the best rows, and the leading ones.
  // Only scores count here, so ties are not broken by the words.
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
  const std::size_t window = std::min(rows.size(), std::size_t{count} + 4);
  const auto higher = [](const ScoredView& a, const ScoredView& b) {
    const bool a_nan = std::isnan(a.second);
    const bool b_nan = std::isnan(b.second);
    return a_nan != b_nan ? b_nan : a.second > b.second;
  };
  std::partial_sort(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(window), rows.end(), higher);
  std::size_t shown = 0;
  double floor = 0;
  for (std::size_t i = 0; i < window && shown < count; ++i) {
    if (c.engine.word_blocked(rows[i].first)) continue;
    floor = rows[i].second;
    ++shown;
  }
  if (shown < count || std::isnan(floor)) return 0.0;
  if (best_strong) floor = std::min(floor, *best_strong);
  if (directs > 0) floor = std::min(floor, directs >= 2 ? direct[1] : direct[0]);
  return std::max(floor, 0.0);
}

StageOutcome stage_lexicon_prefix(CompletionQuery& c) {
  // A bounded completion takes the best words of the buckets of all forms
  // together: a few more than the page, for blocked words.
  const bool by_score = c.buckets_by_score();
  const std::size_t taken = std::size_t{c.count} + kBlockedSpare;
  const CaseForms forms = case_forms(c.q);
  // One search finds the lower-case and the capitalised form's best words
  // of a crowded prefix.
  const auto tops = by_score && taken < FoldedPrefixIndex::kListed
                        ? c.assets.indexes.folded_prefixes.find(forms.lower)
                        : std::nullopt;
  struct Found {
    std::uint32_t id;
    double score;
    std::size_t form;
  };
  std::vector<Found> found;
  for (std::size_t f = 0; f < forms.all.size(); ++f) {
    const std::string& form = forms.all[f];
    // Of two words alike but for case, the one the typist's case matches
    // comes first.
    const double factor = starts_with_capital(form) == c.typed_capital ? 1.0 : kOtherCaseFactor;
    if (tops && (form == forms.lower || form == forms.capital)) {
      const FoldedPrefixIndex::Ids& best = form == forms.lower ? tops->lower : tops->capital;
      c.ids.clear();
      for (std::size_t i = 0; i < best.size() && i <= taken; ++i) c.ids.push_back(best[i]);
    } else if (by_score) {
      c.engine.prefix_best(form, taken + 1, c.ids);
    } else {
      c.ids = c.engine.prefix_bucket(form);
    }
    for (const std::uint32_t id : c.ids)
      found.push_back({id, factor * c.scoring.lexicon_score(id, 0.16 * c.scoring.p(id)), f});
  }
  if (c.stopped()) return QueryCancelled{};
  // Rank order; ids follow the byte order of their words, which breaks ties.
  if (by_score && forms.all.size() > 1) {
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
      return a.score != b.score ? a.score > b.score : a.id < b.id;
    });
  }
  std::vector<bool> noted(forms.all.size(), false);
  for (std::size_t i = 0; i < found.size(); ++i) {
    const Found& word = found[i];
    // What is left of each bucket ranks below its first word left out.
    if (by_score && i >= taken) {
      if (!noted[word.form])
        c.left_out.note(word.score, c.word(word.id), true, c.assets.lexicon.unigram(word.id));
      noted[word.form] = true;
      continue;
    }
    CandidateMap::Entry& entry = c.candidates.set(c.word(word.id), word.score);
    entry.marks |= kDirectMatch | kExactPrefix;
    entry.weight = c.assets.lexicon.unigram(word.id);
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
