// Completing the unfinished last syllable of a Chinese input with the
// lexicon's and the user's words.

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <vector>

#include "base/fatal.h"
#include "base/index_search.h"
#include "base/total_order.h"
#include "engine/engine/engine.h"

namespace ime::engine {
namespace {

// From a start other than node 0 the completions compete with exact words,
// so only a few are offered, and only a few user words among them.
constexpr std::size_t kCompletionsAfterStart = 16;
constexpr std::size_t kUserCompletionsAfterStart = 8;

struct Hit {
  std::uint32_t id;
  std::string_view code;
};

}  // namespace

Result<void, QueryCancelled> Engine::zh_collect_prefix_words_controlled(const ZhPrefixQuery& query,
                                                                        zh_lattice::SpanTable& target,
                                                                        const ImeQueryToken* token) const {
  if (cancelled(token)) return QueryCancelled{};
  if (query.bounds.size() >= zh_lattice::kMaxSyllables)
    fatal("a completion needs room for one more syllable");
  const translit::TranslitIndex& index = assets_->translit;
  if (query.lo > query.hi || query.hi > index.size()) fatal("transliteration entry range out of bounds");
  const std::size_t limit =
      query.start == 0 ? std::numeric_limits<std::size_t>::max() : kCompletionsAfterStart;
  const std::string_view prefix = query.code;
  // What a completion costs beyond the first byte it adds.
  const auto penalty = [&](std::string_view code) {
    const std::size_t extra = code.size() > prefix.size() + 1 ? code.size() - prefix.size() - 1 : 0;
    return query.per_byte_penalty * static_cast<double>(extra);
  };

  // Lexicon codes that finish the syllable; a code that goes on into
  // another syllable stands for a whole block of such codes, passed over
  // with one search.
  std::vector<Hit> lexicon_hits;
  std::vector<double> kept_score;  // of each hit's code, to pick one code per word
  std::unordered_map<std::uint32_t, std::size_t> hit_of_word;
  std::size_t i = first_where_not(static_cast<std::size_t>(query.lo), static_cast<std::size_t>(query.hi),
                                  [&](std::size_t j) { return index.code_at(j) < prefix; });
  while (i < query.hi) {
    if (cancelled(token)) return QueryCancelled{};
    const std::string_view code = index.code_at(i);
    if (!code.starts_with(prefix)) break;
    if (const std::size_t apostrophe = code.find('\'', prefix.size()); apostrophe != std::string_view::npos) {
      const std::string_view block = code.substr(0, apostrophe + 1);
      i = first_where_not(i, static_cast<std::size_t>(query.hi),
                          [&](std::size_t j) { return index.code_at(j).starts_with(block); });
      continue;
    }
    const std::uint32_t id = index.word_at(i);
    const double score = zh_reading_ln(id, code) + penalty(code);
    const auto [at, fresh] = hit_of_word.try_emplace(id, lexicon_hits.size());
    if (fresh) {
      lexicon_hits.push_back({id, code});
      kept_score.push_back(score);
    } else if (score > kept_score[at->second]) {
      lexicon_hits[at->second].code = code;
      kept_score[at->second] = score;
    }
    ++i;
  }
  if (lexicon_hits.size() >= 2) {
    std::vector<std::pair<double, Hit>> ranked;
    ranked.reserve(lexicon_hits.size());
    for (const Hit& hit : lexicon_hits) {
      const double count = std::max<double>(assets_->lexicon.unigram(hit.id), 1.0);
      ranked.emplace_back(zh_reading_ln(hit.id, hit.code) + std::log(count) + penalty(hit.code), hit);
    }
    std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
      const auto order = total_order(a.first, b.first);
      return order != 0 ? order > 0 : a.second.id < b.second.id;
    });
    for (std::size_t k = 0; k < ranked.size(); ++k) lexicon_hits[k] = ranked[k].second;
  }

  // User words whose code finishes the syllable, in code order.
  const user_model::ZhUserWords& users = zh_user_words();
  const auto& codes = users.code_index();
  std::vector<Hit> hits;
  auto entry = std::lower_bound(codes.begin(), codes.end(), prefix,
                                [](const auto& item, std::string_view text) { return item.first < text; });
  for (; entry != codes.end() && std::string_view(entry->first).starts_with(prefix); ++entry) {
    if (entry->first.find('\'', prefix.size()) == std::string::npos)
      hits.push_back({entry->second | zh_lattice::kUserWordBit, entry->first});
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
