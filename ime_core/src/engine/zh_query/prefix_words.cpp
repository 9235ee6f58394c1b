// Completing the unfinished last syllable of a Chinese input with the
// lexicon's and the user's words.

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/fatal.h"
#include "base/index_search.h"
#include "base/total_order.h"
#include "engine/engine/engine.h"
#include "engine/zh_query/edge_scores.h"

namespace ime::engine {
namespace {

// From a start other than node 0 the completions compete with exact words,
// so only a few are offered, and only a few user words among them.
constexpr std::size_t kCompletionsAfterStart = 16;
constexpr std::size_t kUserCompletionsAfterStart = 8;
// Lexicon words completing one code, the best first. A one-letter code has
// thousands, every one of them an arc of the decoder; a page shows 9.
constexpr std::size_t kLexiconCompletions = 32;
// The search's per-byte charges: the table keeps the best words under each,
// so that a query with either ranks them as a scan of the whole index would.
constexpr double kTabledPenalties[] = {kCompletionPenalty, kOneKeyCompletionPenalty};

struct Hit {
  std::uint64_t entry;
  std::uint32_t id;
  std::string_view code;
};

// Lexicon codes in [lo, hi) that begin with `prefix` and add no syllable, in
// index order; a code that goes on into another syllable stands for a whole
// block of such codes, passed over with one search.
Result<std::vector<Hit>, QueryCancelled> scan_lexicon_hits(const translit::TranslitIndex& index,
                                                           std::string_view prefix, std::uint64_t lo,
                                                           std::uint64_t hi, const ImeQueryToken* token) {
  std::vector<Hit> hits;
  std::uint64_t i = first_where_not(lo, hi, [&](std::uint64_t j) { return index.code_at(j) < prefix; });
  while (i < hi) {
    if (cancelled(token)) return QueryCancelled{};
    const std::string_view code = index.code_at(i);
    if (!code.starts_with(prefix)) break;
    if (const std::size_t apostrophe = code.find('\'', prefix.size()); apostrophe != std::string_view::npos) {
      const std::string_view block = code.substr(0, apostrophe + 1);
      i = first_where_not(i, hi, [&](std::uint64_t j) { return index.code_at(j).starts_with(block); });
      continue;
    }
    hits.push_back({i, index.word_at(i), code});
    ++i;
  }
  return hits;
}

// One code per word, the one whose reading with its charge is likelier (the
// first found on a tie); the words best first by reading, count and charge,
// ties by lower id; at most `limit`.
template <class Charge>
std::vector<Hit> best_lexicon_hits(const Engine& engine, std::span<const Hit> found, const Charge& charge,
                                   std::size_t limit) {
  // Each kept hit with its reading's likelihood and its charge.
  struct Kept {
    Hit hit;
    double reading;
    double charge;
  };
  std::vector<Kept> kept_hits;
  std::unordered_map<std::uint32_t, std::size_t> hit_of_word;
  for (const Hit& hit : found) {
    const double reading = engine.zh_reading_ln(hit.id, hit.code);
    const double charged = charge(hit.code);
    const double score = reading + charged;
    const auto [at, fresh] = hit_of_word.try_emplace(hit.id, kept_hits.size());
    if (fresh) {
      kept_hits.push_back({hit, reading, charged});
    } else if (Kept& kept = kept_hits[at->second]; score > kept.reading + kept.charge) {
      kept = {hit, reading, charged};
    }
  }
  std::vector<std::pair<double, Hit>> ranked;
  ranked.reserve(kept_hits.size());
  for (const Kept& kept : kept_hits) {
    const double count = std::max<double>(engine.assets().lexicon.unigram(kept.hit.id), 1.0);
    ranked.emplace_back(kept.reading + std::log(count) + kept.charge, kept.hit);
  }
  const auto kept = std::min(limit, ranked.size());
  std::partial_sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(kept), ranked.end(),
                    [](const auto& a, const auto& b) {
                      const auto order = total_order(a.first, b.first);
                      return order != 0 ? order > 0 : a.second.id < b.second.id;
                    });
  std::vector<Hit> hits;
  for (std::size_t k = 0; k < kept; ++k) hits.push_back(ranked[k].second);
  return hits;
}

// The table's words for `code` over the whole index, made on first use.
Result<std::shared_ptr<const zh_lattice::CompletionTable::Hits>, QueryCancelled> tabled_lexicon_hits(
    const Engine& engine, std::string_view code, const ImeQueryToken* token) {
  const zh_lattice::ZhAssets& zh = *engine.assets().zh;
  if (auto known = zh.completions.find(code)) return known;
  const translit::TranslitIndex& index = engine.assets().translit;
  auto found = scan_lexicon_hits(index, code, 0, index.size(), token);
  if (!found) return QueryCancelled{};
  std::vector<zh_lattice::CompletionHit> hits;
  const ZhCompletionCharge extra(*zh.table, code);
  for (const double penalty : kTabledPenalties) {
    const auto charge = [&](std::string_view completed) { return penalty * static_cast<double>(extra.extra(completed)); };
    for (const Hit& hit : best_lexicon_hits(engine, *found, charge, kLexiconCompletions))
      hits.push_back({hit.entry, hit.id});
  }
  // In index order, as a scan finds them, so that ties are settled alike.
  std::sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.entry < b.entry; });
  hits.erase(std::unique(hits.begin(), hits.end()), hits.end());
  return zh.completions.store(code, std::move(hits));
}

}  // namespace

Result<void, QueryCancelled> Engine::zh_collect_prefix_words_controlled(const ZhPrefixQuery& query,
                                                                        zh_lattice::SpanTable& target,
                                                                        const ImeQueryToken* token) const {
  if (cancelled(token)) return QueryCancelled{};
  if (!assets_->zh) fatal("zh assets");
  if (query.bounds.size() >= zh_lattice::kMaxSyllables)
    fatal("a completion needs room for one more syllable");
  const translit::TranslitIndex& index = assets_->translit;
  if (query.lo > query.hi || query.hi > index.size()) fatal("transliteration entry range out of bounds");
  const std::size_t limit =
      query.start == 0 ? std::numeric_limits<std::size_t>::max() : kCompletionsAfterStart;
  const std::string_view prefix = query.code;
  const ZhCompletionCharge extra(*assets_->zh->table, prefix);
  const auto penalty = [&](std::string_view code) {
    return query.per_byte_penalty * static_cast<double>(extra.extra(code));
  };

  std::vector<Hit> found;
  const bool tabled = query.lo == 0 && query.hi == index.size() &&
                      std::find(std::begin(kTabledPenalties), std::end(kTabledPenalties),
                                query.per_byte_penalty) != std::end(kTabledPenalties);
  if (tabled) {
    auto hits = tabled_lexicon_hits(*this, prefix, token);
    if (!hits) return QueryCancelled{};
    for (const zh_lattice::CompletionHit& hit : **hits)
      found.push_back({hit.entry, hit.id, index.code_at(hit.entry)});
  } else {
    auto hits = scan_lexicon_hits(index, prefix, query.lo, query.hi, token);
    if (!hits) return QueryCancelled{};
    found = std::move(*hits);
  }
  const std::vector<Hit> lexicon_hits = best_lexicon_hits(*this, found, penalty, kLexiconCompletions);

  // User words whose code finishes the syllable, in code order.
  const user_model::ZhUserWords& users = zh_user_words();
  const auto& codes = users.code_index();
  std::vector<Hit> hits;
  auto entry = std::lower_bound(codes.begin(), codes.end(), prefix,
                                [](const auto& item, std::string_view text) { return item.first < text; });
  for (; entry != codes.end() && std::string_view(entry->first).starts_with(prefix); ++entry) {
    if (entry->first.find('\'', prefix.size()) == std::string::npos)
      hits.push_back({0, entry->second | zh_lattice::kUserWordBit, entry->first});
  }
  if (limit == kCompletionsAfterStart && !lexicon_hits.empty() && hits.size() > kUserCompletionsAfterStart) {
    const auto& words = users.entries();
    const auto use_count = [&](const Hit& hit) { return words[hit.id & ~zh_lattice::kUserWordBit].count(); };
    std::stable_sort(hits.begin(), hits.end(), [&](const Hit& a, const Hit& b) {
      const auto order = total_order(use_count(a), use_count(b));
      return order != 0 ? order > 0 : a.id < b.id;
    });
    hits.resize(kUserCompletionsAfterStart);
  }
  hits.insert(hits.end(), lexicon_hits.begin(), lexicon_hits.end());
  if (hits.size() > limit) hits.resize(limit);

  zh_lattice::SyllableBounds bounds{};
  std::copy(query.bounds.begin(), query.bounds.end(), bounds.begin());
  bounds[query.bounds.size()] = query.end;
  zh_lattice::SpanGroup& group = target[{query.start, query.end}];
  for (const Hit& hit : hits) {
    if (cancelled(token)) return QueryCancelled{};
    const double score = query.base_score + penalty(hit.code);
    const auto [at, fresh] = group.try_emplace({hit.id, query.match_class});
    zh_lattice::SpanEntry& kept = at->second;
    if (!fresh) {
      // One code per word and class: the same code by its path score, two
      // codes also by how likely each reading of the word is.
      const bool better = *kept.code == hit.code ? score > kept.score
                                                 : zh_reading_ln(hit.id, hit.code) + score >
                                                       zh_reading_ln(hit.id, *kept.code) + kept.score;
      if (!better) continue;
    }
    kept = {bounds, query.pieces, std::make_shared<const std::string>(hit.code),
            score,  query.flags,  query.match_class,
            false};
  }
  return {};
}

}  // namespace ime::engine
