// The completion stages that find whole words by what was typed: Latin
// transliteration codes and their case, phrases, abbreviations, the phrase
// whitelist, forms with free variation selectors, the Tibetan first
// syllable, fuzzy prefixes and overlays.

#include <algorithm>
#include <cmath>

#include "base/index_search.h"
#include "engine/engine/completion_p.h"
#include "engine/engine/fuzzy_prefixes.h"
#include "text/ascii.h"
#include "text/utf8.h"

namespace ime::engine {
namespace {

constexpr std::string_view kTsheg = "\u0F0B";
constexpr std::size_t kFvsScanLimit = 400;
// Queries longer than this (in characters) get no fuzzy prefixes.
constexpr std::size_t kFuzzyLongest = 48;
// Words written with free variation selectors rank at e^-1.2 of their plain
// value.
constexpr double kVariationFactor = 0.30119421191220214;
// The whitelist floor: the double just above 0.16, so that a whitelisted
// abbreviation always outranks a plain lexicon word of base 0.16.
constexpr double kWhitelistFloor = 0.16000000000000003;

// The first `chars` characters of a text.
std::string_view first_chars(std::string_view text, std::size_t chars) {
  std::size_t offset = 0;
  for (std::size_t i = 0; i < chars && offset < text.size(); ++i) utf8::next(text, offset);
  return text.substr(0, offset);
}

bool has_blocked_pair(const Engine& engine, std::string_view tokens) {
  std::string_view previous;
  bool first = true;
  std::size_t start = 0;
  while (start <= tokens.size()) {
    const std::size_t end = std::min(tokens.find(' ', start), tokens.size());
    const std::string_view token = tokens.substr(start, end - start);
    if (!first && engine.pair_blocked(previous, token)) return true;
    previous = token;
    first = false;
    start = end + 1;
  }
  return false;
}

double share_of_total(const format::Lexicon& lexicon, double count, double factor) {
  return count * factor / static_cast<double>(lexicon.uni_total());
}

// The best score a word can have that begins with the first characters of
// the typed text, for each number of them: a variant keeps the typed text's
// first characters up to its first change, so no word it finds scores more.
// Where the tree of first letters reaches, the bound follows the variant's
// own letters past its change, and a variant that no word begins like
// finds nothing. The words that begin with the kept characters also hold
// every word that begins with the variant, so its lookup searches only
// among them.
class HeadBounds {
 public:
  explicit HeadBounds(CompletionQuery& c)
      : c_(c), best_(c.heads.size() + 1), letters_(c.assets.next_letter_bests()) {}

  // How many first characters the variant shares with the typed text.
  std::size_t shared_chars(std::string_view variant) const {
    const QueryHeads& heads = c_.heads;
    std::size_t chars = 0;
    while (chars < heads.size() && heads.end(chars + 1) <= variant.size() &&
           variant.substr(heads.end(chars), heads.end(chars + 1) - heads.end(chars)) ==
               c_.q.substr(heads.end(chars), heads.end(chars + 1) - heads.end(chars)))
      ++chars;
    return chars;
  }

  // The score of the best word that begins with that many characters of
  // the typed text.
  double best_score(std::size_t chars) {
    std::optional<double>& best = best_[chars];
    if (!best) best = find(chars);
    return *best;
  }

  // The score of the best word that begins as the variant does: with the
  // characters it keeps and as many of its next ones as the tree of first
  // letters holds.
  double best_score(const FuzzyVariants& variants, const FuzzyVariants::Edit& edit) {
    const std::size_t kept = edit.changed_at;
    walk();
    if (kept >= path_.size()) return best_score(kept);
    NextLetterBests::Node node = path_[kept];
    std::optional<std::uint32_t> best;
    for (std::size_t i = kept; i <= NextLetterBests::kDeepest; ++i) {
      const std::optional<char32_t> next = variants.char_at(edit, i);
      if (!next) break;
      const auto letter = letters_.after(node, *next);
      if (!letter) return 0.0;
      best = letter->best;
      node = NextLetterBests::node_of(*letter);
    }
    return best ? score(*best) : best_score(kept);
  }

 private:
  double score(std::uint32_t id) const { return c_.scoring.lexicon_score(id, 0.16 * c_.scoring.p(id)); }

  double find(std::size_t chars) {
    if (chars == 0) {
      const double total = static_cast<double>(c_.assets.lexicon.uni_total());
      return 0.16 * (static_cast<double>(c_.assets.top_unigram()) / total);
    }
    c_.engine.prefix_best(c_.heads.head(chars), 1, ids_, c_.heads.range(chars));
    if (ids_.empty()) return 0;
    return score(ids_.front());
  }

  // The tree's nodes of the typed text's first characters, as deep as the
  // tree goes and some word begins so.
  void walk() {
    if (walked_) return;
    walked_ = true;
    if (letters_.empty()) return;
    path_.push_back(NextLetterBests::root());
    const std::string_view q = c_.q;
    for (std::size_t offset = 0; offset < q.size() && path_.size() <= NextLetterBests::kDeepest;) {
      const auto letter = letters_.after(path_.back(), utf8::next(q, offset));
      if (!letter) break;
      path_.push_back(NextLetterBests::node_of(*letter));
    }
  }

  CompletionQuery& c_;
  std::vector<std::optional<double>> best_;
  std::vector<std::uint32_t> ids_;
  const NextLetterBests& letters_;
  std::vector<NextLetterBests::Node> path_;
  bool walked_ = false;
};

}  // namespace

std::string mvf_code_case(const Engine& engine, std::string query) {
  if (!is_ascii_letters(query) || lower_ascii(query) == query) return query;
  if (!engine.translit_exact_ids_pub(query).empty()) return query;
  if (!engine.translit_bucket(query).empty()) return query;
  if (engine.assets().indexes.abbrev_map.find(query).found) return query;
  return lower_ascii(query);
}

StageOutcome stage_phrases(CompletionQuery& c) {
  const FlatStrIdMap& prefixes = c.assets.indexes.phrase_idx;
  if (!c.engine.phrase_in_complete() || prefixes.size() == 0) return {};
  const format::Lexicon& lexicon = c.assets.lexicon;
  const bool long_query = utf8::count(c.q) >= 5;
  const auto ids = prefixes.get(long_query ? first_chars(c.q, 4) : std::string_view(c.q));
  if (!ids) return {};
  const bool check_pairs = !c.assets.side.block_pairs.empty();
  for (const std::uint32_t id : *ids) {
    if (c.stopped()) return QueryCancelled{};
    const std::string display = c.engine.phrase_disp(id);
    if (long_query && !display.starts_with(c.q)) continue;
    if (check_pairs && has_blocked_pair(c.engine, lexicon.phrase_tokens(id))) continue;
    c.candidates.raise_owned(display, share_of_total(lexicon, lexicon.phrase_value(id), 0.08));
  }
  return {};
}

StageOutcome stage_abbreviations(CompletionQuery& c) {
  const FlatAbbrev& abbreviations = c.assets.indexes.abbrev_map;
  if (!c.on(Engine::kRecallAbbrev) || abbreviations.size() == 0 || c.q.find(kTsheg) != std::string::npos)
    return {};
  const std::size_t length = utf8::count(c.q);
  if (length < 2) return {};
  const bool floor = c.tokens().empty() && c.on(Engine::kRecallWlComplete) && length >= 3;
  const KeySearch key = abbreviations.find(c.q);
  if (!key.found) return {};
  const format::Lexicon& lexicon = c.assets.lexicon;
  const auto [begin, end] = abbreviations.val_range(key.position);
  for (std::uint32_t j = begin; j < end; ++j) {
    if (c.stopped()) return QueryCancelled{};
    const auto [word, count] = abbreviations.val_at(j);
    const auto id = c.scoring.has_probability_context() ? c.word_id(word) : std::nullopt;
    double score = id ? 0.5 * c.scoring.context_probability(*id) : share_of_total(lexicon, count, 0.08);
    if (floor && score <= kWhitelistFloor && c.assets.phrases.phrase_wl_forms.contains(std::string(word)))
      score = kWhitelistFloor;
    c.candidates.raise(word, score).marks |= kDirectMatch | kStrongWord;
  }
  return {};
}

StageOutcome stage_exact_codes(CompletionQuery& c) {
  if (c.assets.translit.size() == 0 || !is_ascii_letters(c.q)) return {};
  IME_TRY_ASSIGN(ids,
                 Engine::translit_exact_ids_in_controlled(c.assets, c.q, c.assets.translit.size(), c.token));
  for (const std::uint32_t id : ids) {
    if (c.stopped()) return QueryCancelled{};
    const double score = c.scoring.lexicon_score(id, 0.08 * c.scoring.p(id));
    CandidateMap::Entry& entry = c.candidates.raise(c.word(id), 4 * score);
    entry.marks |= kDirectMatch;
    if (c.assets.lexicon.unigram(id) >= 1000) entry.marks |= kStrongWord;
  }
  return {};
}

StageOutcome stage_code_prefix_bucket(CompletionQuery& c) {
  if (c.assets.translit.size() == 0 || !is_ascii_letters(c.q)) return {};
  for (const std::uint32_t id : c.engine.translit_bucket(c.q)) {
    if (c.stopped()) return QueryCancelled{};
    CandidateMap::Entry& entry =
        c.candidates.raise(c.word(id), c.scoring.lexicon_score(id, 0.08 * c.scoring.p(id)));
    if (c.assets.lexicon.unigram(id) >= 1000) entry.marks |= kDirectMatch;
  }
  return {};
}

// Whitelisted phrases are offered by their first words.
StageOutcome stage_whitelist(CompletionQuery& c) {
  const std::vector<std::string>& heads = c.assets.phrases.phrase_wl_heads;
  if (!c.on(Engine::kRecallWlComplete) || !c.tokens().empty() || heads.empty()) return {};
  for (auto head = std::lower_bound(heads.begin(), heads.end(), c.q); head != heads.end(); ++head) {
    if (c.stopped()) return QueryCancelled{};
    if (!head->starts_with(c.q)) break;
    c.candidates.raise(*head, c.scoring.p_text(*head) * 0.16 * 20).marks |= kDirectMatch;
  }
  return {};
}

StageOutcome stage_variation_forms(CompletionQuery& c) {
  const FvsView& forms = c.assets.indexes.fvs_pairs;
  if (forms.size() == 0) return {};
  for (const std::string_view selector : {"\u180B", "\u180C", "\u180D"}) {
    if (c.q.find(selector) != std::string::npos) return {};
  }
  std::vector<std::uint32_t> ids;
  if (utf8::count(c.q) >= 5) {
    const std::size_t first =
        first_where_not(std::size_t{0}, forms.size(), [&](std::size_t i) { return forms.key_at(i) < c.q; });
    for (std::size_t i = first; i < forms.size() && ids.size() < kFvsScanLimit; ++i) {
      if (c.stopped()) return QueryCancelled{};
      if (!forms.key_at(i).starts_with(c.q)) break;
      ids.push_back(forms.word_at(i));
    }
  } else {
    ids = c.assets.indexes.fvs_idx.get(c.q).value_or(std::vector<std::uint32_t>{});
  }
  for (const std::uint32_t id : ids) {
    if (c.stopped()) return QueryCancelled{};
    const std::string_view word = c.word(id);
    const double plain = 0.16 * c.scoring.p(id);
    const double model = c.scoring.model_value(word).value_or(0.0);
    const double value = std::isnan(model) ? plain : std::max(plain, model);
    c.candidates.raise(word, value * kVariationFactor);
  }
  return {};
}

StageOutcome stage_tibetan_first_syllable(CompletionQuery& c) {
  if (c.engine.lang() != "bo") return {};
  const std::size_t tsheg = c.q.find(kTsheg);
  if (tsheg == std::string::npos || tsheg == 0) return {};
  const std::string_view syllable = std::string_view(c.q).substr(0, tsheg);
  if (!c.candidates.contains(syllable)) c.candidates.set_owned(syllable, 1e-9);
  return {};
}

StageOutcome stage_fuzzy_prefixes(CompletionQuery& c) {
  // Each variant costs a pass over the query, and no word is this long; a
  // single character has no variants.
  const std::size_t length = utf8::count(c.q);
  if (length < 2 || length > kFuzzyLongest) return {};
  const bool by_code = c.on(Engine::kRecallTranslitFuzzy) && c.assets.translit.size() > 0 &&
                       is_ascii_letters(c.q) && c.q.size() >= 3;
  // A fuzzy word below the page's floor changes nothing; when lexicon
  // buckets list their words by falling score, the rest of a bucket scores
  // no higher than the word reached.
  std::optional<double> floor = page_floor(c, c.count);
  const bool ordered = floor && !by_code && c.buckets_by_score();
  if (ordered) {
    // Not even the lexicon's most frequent word behind the cheapest variant
    // could reach the page: no variant needs making.
    const double total = static_cast<double>(c.assets.lexicon.uni_total());
    const double best = std::exp(-4 * c.engine.cheapest_fuzzy_cost()) * 0.16 *
                        (static_cast<double>(c.assets.top_unigram()) / total);
    if (best < *floor) {
      c.left_out.note(best, {}, false, std::nullopt);
      return {};
    }
  }
  // Each bucket's best words only, as in the lexicon prefix stage.
  const std::size_t taken = std::size_t{c.count} + kBlockedSpare;
  std::size_t size_at_floor = c.candidates.size();
  HeadBounds heads(c);
  const auto look_up = [&](std::string_view prefix, double cost) {
    const double weight = std::exp(-4 * cost);
    // False once no later word of the bucket can reach the page.
    const auto raise = [&](std::uint32_t id, double score) {
      const double value = score * weight;
      if (floor && value < *floor) {
        c.left_out.note(value, c.word(id), false, std::nullopt);
        return !ordered;
      }
      const std::string_view word = c.word(id);
      const bool fresh = !c.candidates.contains(word);
      CandidateMap::Entry& entry = c.candidates.raise(word, value);
      if (fresh) {
        entry.marks |= kFuzzyOnly;
        entry.weight = c.assets.lexicon.unigram(id);
      }
      return true;
    };
    if (by_code) {
      if (!is_ascii_letters(prefix)) return;
      for (const std::uint32_t id : c.engine.translit_bucket(prefix))
        raise(id, c.scoring.lexicon_score(id, 0.08 * c.scoring.p(id)));
      return;
    }
    const auto lexicon_score = [&](std::uint32_t id) {
      return c.scoring.lexicon_score(id, 0.16 * c.scoring.p(id));
    };
    if (!ordered) {
      for (const std::uint32_t id : c.engine.prefix_bucket(prefix)) raise(id, lexicon_score(id));
      return;
    }
    // Most variants are known to fall short before their bucket is found.
    const std::size_t shared = heads.shared_chars(prefix);
    const double bound = heads.best_score(shared) * weight;
    if (bound < *floor) {
      c.left_out.note(bound, {}, false, std::nullopt);
      return;
    }
    c.engine.prefix_best(prefix, taken + 1, c.ids, c.heads.window(prefix, shared));
    for (std::size_t i = 0; i < c.ids.size(); ++i) {
      const std::uint32_t id = c.ids[i];
      if (i == taken) {
        c.left_out.note(lexicon_score(id) * weight, c.word(id), false, std::nullopt);
        break;
      }
      if (!raise(id, lexicon_score(id))) break;
    }
    // Fuzzy words only raise the page's floor: look again once a page more
    // has come in.
    if (c.candidates.size() >= size_at_floor + c.count) {
      floor = page_floor(c, c.count);
      size_at_floor = c.candidates.size();
    }
  };
  const FuzzyVariants variants(c.engine, c.q, false);
  for (const FuzzyVariants::Edit& edit : variants.edits()) {
    if (c.stopped()) return QueryCancelled{};
    // A variant keeps the letters before the first one it changes: its text
    // is made only when a word that begins so can still reach the page.
    if (ordered) {
      const double bound = heads.best_score(variants, edit) * std::exp(-4 * edit.cost);
      if (bound < *floor) {
        c.left_out.note(bound, {}, false, std::nullopt);
        continue;
      }
    }
    look_up(variants.text(edit), edit.cost);
  }
  return {};
}

StageOutcome stage_overlays(CompletionQuery& c) {
  const overlay::OverlaySet& set = c.engine.overlays();
  if (set.is_empty()) return {};
  const bool by_code = c.engine.lang() == "mvf";
  std::vector<overlay::OverlayHit> hits;
  if (by_code) {
    IME_TRY_ASSIGN(found, set.hits_by_code_controlled(c.q, c.token));
    hits = std::move(found);
  } else {
    hits = set.hits_by_word(c.q);
  }
  const double total = static_cast<double>(std::max<std::uint64_t>(c.assets.lexicon.uni_total(), 1));
  for (const overlay::OverlayHit& hit : hits) {
    if (c.stopped()) return QueryCancelled{};
    if (c.assets.side.block_words.contains(hit.word)) continue;
    const double b = hit.weight / total * 0.16;
    double score = b;
    bool direct = true;
    bool strong = false;
    switch (hit.kind) {
      case overlay::OverlayHitKind::kExact:
        score = by_code ? 4 * b : b;
        strong = by_code;
        break;
      case overlay::OverlayHitKind::kPrefix:
        score = by_code ? 0.5 * b : b;
        direct = !by_code;
        break;
      case overlay::OverlayHitKind::kAbbrev:
        score = 0.5 * b;
        strong = true;
        break;
    }
    CandidateMap::Entry& entry = c.candidates.raise_owned(hit.word, score);
    if (direct) entry.marks |= kDirectMatch;
    if (strong) entry.marks |= kStrongWord;
  }
  return {};
}

}  // namespace ime::engine
