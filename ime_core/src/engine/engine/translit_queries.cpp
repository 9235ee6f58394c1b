// The read operations over the transliteration index, its prefix map and the
// lexical prefix index.

#include <algorithm>
#include <cmath>
#include <set>

#include "base/fatal.h"
#include "base/index_search.h"
#include "data/translit/zh_rank_order.h"
#include "engine/engine/engine.h"
#include "text/utf8.h"

namespace ime::engine {
namespace {

using lexical_prefix_index::Cursor;
using lexical_prefix_index::EntryRange;

// Every lookup over the index is capped so that a very common code cannot
// make a query slow.
constexpr std::size_t kMaxIds = 400;
constexpr std::size_t kPrefixMapChars = 4;
constexpr std::size_t kPriorBlock = 64;
constexpr std::string_view kMaxChar = "\uFFFF";

std::size_t char_count(std::string_view text, std::size_t stop_after) {
  std::size_t count = 0;
  std::size_t offset = 0;
  while (offset < text.size() && count <= stop_after) {
    utf8::next(text, offset);
    ++count;
  }
  return count;
}

const lexical_prefix_index::Index& prefix_index_of(const EngineAssets& assets) {
  const auto* index = assets.translit.prefix_index();
  if (index == nullptr) fatal("Chinese transliteration owner has an index");
  return *index;
}

// The rank order in use, computed and kept when there is none; null without
// Chinese assets or a lexical prefix index.
std::shared_ptr<const zh_lattice::RankOrder> rank_order_of(const EngineAssets& assets) {
  const auto* index = assets.translit.prefix_index();
  if (!assets.zh || index == nullptr) return nullptr;
  if (auto stored = assets.zh->rank_order.get()) return stored;
  return assets.zh->rank_order.store(std::make_shared<const zh_lattice::RankOrder>(
      translit::compute_rank_order(*index, assets.translit, assets.lexicon, assets.zh->readings)));
}

void check_range(const EngineAssets& assets, std::uint64_t start, std::uint64_t end) {
  if (start > end || end > assets.translit.size()) fatal("transliteration entry range out of bounds");
}

}  // namespace

std::vector<std::uint32_t> Engine::translit_bucket(std::string_view code) const {
  const translit::TranslitIndex& index = assets_->translit;
  if (char_count(code, kPrefixMapChars) <= kPrefixMapChars)
    return assets_->translit_prefix.get(code).value_or(std::vector<std::uint32_t>{});
  const std::size_t start = index.lower_bound(code, index.size());
  const std::size_t end = index.lower_bound(std::string(code) + std::string(kMaxChar), index.size());
  std::vector<std::uint32_t> ids;
  for (std::size_t i = start; i < end && ids.size() < kMaxIds; ++i) ids.push_back(index.word_at(i));
  return ids;
}

Result<std::vector<std::uint32_t>, QueryCancelled> Engine::translit_exact_ids_in_controlled(
    const EngineAssets& assets, std::string_view code, std::size_t n, const ImeQueryToken* token) {
  if (cancelled(token)) return QueryCancelled{};
  const translit::TranslitIndex& index = assets.translit;
  n = std::min(n, index.size());
  std::vector<std::uint32_t> ids;
  for (std::size_t i = index.lower_bound(code, n); i < n; ++i) {
    if (cancelled(token)) return QueryCancelled{};
    if (ids.size() == kMaxIds || index.code_at(i) != code) break;
    ids.push_back(index.word_at(i));
  }
  return ids;
}

std::vector<std::uint32_t> Engine::translit_exact_ids_pub(std::string_view code) const {
  auto ids = translit_exact_ids_in_controlled(*assets_, code, assets_->translit.size(), nullptr);
  if (!ids) fatal("uncancellable transliteration lookup");
  return std::move(ids).value();
}

Result<std::vector<std::uint32_t>, QueryCancelled> Engine::translit_exact_ids_pub_controlled(
    std::string_view code, const ImeQueryToken* token) const {
  return translit_exact_ids_in_controlled(*assets_, code, assets_->translit.size(), token);
}

EntryRange Engine::translit_root_range() const { return {0, assets_->translit.size()}; }

Result<IndexedTranslitStep, QueryCancelled> Engine::indexed_translit_step_controlled(
    Cursor cursor, pinyin::Sid sid, const ImeQueryToken* token) const {
  const auto& index = prefix_index_of(*assets_);
  auto step = index.step_sid(cursor, sid, token);
  if (!step) return QueryCancelled{};
  const bool capped = step->exact.end - step->exact.start > kMaxIds;
  const EntryRange words{step->exact.start, capped ? step->exact.start + kMaxIds : step->exact.end};
  return IndexedTranslitStep{step->exact, words, step->continuing, step->cursor, capped};
}

Result<lexical_prefix_index::SidMask, QueryCancelled> Engine::indexed_translit_mask_controlled(
    Cursor cursor, const ImeQueryToken* token) const {
  return prefix_index_of(*assets_).mask_sids(cursor, token);
}

Result<std::vector<lexical_prefix_index::ReadingStep>, QueryCancelled>
Engine::indexed_reading_steps_controlled(std::span<const Cursor> cursors, const ImeQueryToken* token) const {
  const auto& index = prefix_index_of(*assets_);
  if (cancelled(token)) return QueryCancelled{};
  return index.reading_steps(cursors, token);
}

zh_lattice::RankedRange Engine::zh_rank_order(EntryRange exact) const {
  if (exact.empty()) return {};
  const auto rank_order = rank_order_of(*assets_);
  if (!rank_order) return {};
  return rank_order->range(exact.start, exact.end);
}

Status Engine::prepare_zh_rank_order() {
  IME_TRY_ASSIGN(assets, assets_mut());
  (void)rank_order_of(*assets);
  return {};
}

Result<std::vector<std::uint32_t>, QueryCancelled> Engine::indexed_reading_words_controlled(
    std::span<const EntryRange> ranges, const ImeQueryToken* token) const {
  if (cancelled(token)) return QueryCancelled{};
  std::set<std::uint32_t> words;
  for (const EntryRange& range : ranges) {
    check_range(*assets_, range.start, range.end);
    for (std::uint64_t i = range.start; i < range.end; ++i) {
      if (cancelled(token)) return QueryCancelled{};
      words.insert(assets_->translit.word_at(i));
    }
  }
  if (cancelled(token)) return QueryCancelled{};
  return std::vector<std::uint32_t>(words.begin(), words.end());
}

Result<double, QueryCancelled> Engine::translit_range_prior_controlled(std::uint64_t start, std::uint64_t end,
                                                                       const ImeQueryToken* token) const {
  if (cancelled(token)) return QueryCancelled{};
  const EngineAssets& a = *assets_;
  if (!a.zh) return 0.0;
  check_range(a, start, end);
  const translit::TranslitIndex& index = a.translit;
  const auto frequency = [&](std::uint64_t i) { return a.lexicon.unigram(index.word_at(i)); };

  auto blocks = a.zh->translit_prior_blocks.get();
  if (!blocks) {
    // Made outside the slot so that a cancelled query keeps nothing.
    std::vector<std::uint32_t> made;
    const std::uint64_t n = index.size();
    made.reserve((n + kPriorBlock - 1) / kPriorBlock);
    for (std::uint64_t b = 0; b * kPriorBlock < n; ++b) {
      if (cancelled(token)) return QueryCancelled{};
      std::uint32_t best = 1;
      for (std::uint64_t i = b * kPriorBlock; i < std::min(n, (b + 1) * kPriorBlock); ++i) {
        if (cancelled(token)) return QueryCancelled{};
        best = std::max(best, frequency(i));
      }
      made.push_back(best);
    }
    if (cancelled(token)) return QueryCancelled{};
    blocks = a.zh->translit_prior_blocks.store(
        std::make_shared<const std::vector<std::uint32_t>>(std::move(made)));
  }

  std::uint32_t best = 1;
  std::uint64_t i = start;
  for (; i < end && i % kPriorBlock != 0; ++i) {
    if (cancelled(token)) return QueryCancelled{};
    best = std::max(best, frequency(i));
  }
  for (; i + kPriorBlock <= end; i += kPriorBlock) {
    if (cancelled(token)) return QueryCancelled{};
    best = std::max(best, (*blocks)[i / kPriorBlock]);
  }
  for (; i < end; ++i) {
    if (cancelled(token)) return QueryCancelled{};
    best = std::max(best, frequency(i));
  }
  const double total = static_cast<double>(std::max<std::uint64_t>(a.lexicon.uni_total(), 1));
  return std::log(static_cast<double>(best) / total);
}

Result<std::vector<std::uint32_t>, QueryCancelled> Engine::translit_prefix_top_controlled(
    std::string_view prefix, std::uint64_t k, std::uint64_t scan_limit, const ImeQueryToken* token) const {
  if (cancelled(token)) return QueryCancelled{};
  if (prefix.empty()) return std::vector<std::uint32_t>{};
  const EngineAssets& a = *assets_;
  std::vector<std::uint32_t> ids;
  if (char_count(prefix, kPrefixMapChars) > kPrefixMapChars) {
    const translit::TranslitIndex& index = a.translit;
    for (std::size_t i = index.lower_bound(prefix, index.size()); i < index.size(); ++i) {
      if (cancelled(token)) return QueryCancelled{};
      if (ids.size() >= scan_limit || !index.code_at(i).starts_with(prefix)) break;
      ids.push_back(index.word_at(i));
    }
    if (cancelled(token)) return QueryCancelled{};
    std::sort(ids.begin(), ids.end(), [&](std::uint32_t x, std::uint32_t y) {
      const std::uint32_t fx = a.lexicon.unigram(x);
      const std::uint32_t fy = a.lexicon.unigram(y);
      return fx != fy ? fx > fy : x < y;
    });
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    if (ids.size() > k) ids.resize(k);
    if (cancelled(token)) return QueryCancelled{};
    return ids;
  }
  const auto listed = a.translit_prefix.get(prefix);
  if (!listed) return ids;
  for (const std::uint32_t id : *listed) {
    if (cancelled(token)) return QueryCancelled{};
    if (std::find(ids.begin(), ids.end(), id) != ids.end()) continue;
    ids.push_back(id);
    if (ids.size() >= k) break;
  }
  return ids;
}

std::pair<std::uint32_t, std::uint32_t> Engine::zh_trigram_successor_range(std::uint32_t w) const {
  const format::Lexicon& lexicon = assets_->lexicon;
  const std::uint32_t t = lexicon.tri_ctx_count();
  if (t == 0) return {0, 0};
  const auto first = [&](std::uint32_t j) { return lexicon.tri_ctx_at(j).first; };
  const std::uint32_t start =
      first_where_not(std::uint32_t{0}, t, [&](std::uint32_t j) { return first(j) < w; });
  const std::uint32_t end = first_where_not(start, t, [&](std::uint32_t j) { return first(j) <= w; });
  return {start, end};
}

}  // namespace ime::engine
