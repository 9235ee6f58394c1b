/*
 * Gathers what personal data says about a Chinese context. The tokens are first cut down to the
 * run of Chinese characters at their end, and that tail selects a row from the pair store, a row
 * from the recency cache and the masked words of the block tables. The steps poll the token and
 * pass a cancellation up at once, so a partly filled root never gets out. An empty optional
 * therefore means cancelled, while finding nothing gives a present but empty result.
 */
#include "engine/engine/zh_personal_root.h"

#include <cmath>

#include "engine/engine/engine.h"
#include "text/chinese_char.h"
#include "text/utf8.h"

namespace ime::engine {
namespace {

// Divides a cache key into context and following word. The first occurrence decides, so a context
// cannot contain this byte.
constexpr char kPairSeparator = '\x1f';

// Adds the words of every entry whose context matches the tail; false once
// cancelled.
template <class Map, class Set>
bool add_matching_entries(const Map& map, std::string_view tail, Set& out, const ImeQueryToken* token) {
  // Every matching context adds its words, not only the longest: for the tail ABC, entries under
  // BC and under C both count.
  for (const auto& [context, words] : map) {
    if (cancelled(token)) return false;
    const ZhHistoryMatch match = Engine::zh_personal_history_matches_controlled(tail, context, token);
    if (match == ZhHistoryMatch::kCancelled) return false;
    if (match == ZhHistoryMatch::kNoMatch) continue;
    for (const auto& word : words) {
      if (cancelled(token)) return false;
      out.emplace(word);
    }
  }
  return true;
}

// Words already in the set stay as they are, so engine and user lists can be added in turn. On
// false, the set may be partly filled.
template <class Set>
bool add_all(const Set& words, std::set<std::string, std::less<>>& out, const ImeQueryToken* token) {
  for (const auto& word : words) {
    if (cancelled(token)) return false;
    out.emplace(word);
  }
  return true;
}

}  // namespace

std::optional<std::string> Engine::zh_personal_context_tail_controlled(std::span<const std::string> tokens,
                                                                       const ImeQueryToken* token) {
  // The run carries over token borders: "今" and "天" give "今天". Any other character empties it, so
  // a context ending in a comma has an empty tail.
  std::string tail;
  for (const std::string& text : tokens) {
    if (cancelled(token)) return std::nullopt;
    std::size_t offset = 0;
    while (offset < text.size()) {
      if (cancelled(token)) return std::nullopt;
      const std::size_t start = offset;
      const char32_t c = utf8::next(text, offset);
      if (is_chinese_char(c))
        tail.append(text, start, offset - start);
      else
        tail.clear();
    }
  }
  return tail;
}

ZhHistoryMatch Engine::zh_personal_history_matches_controlled(std::string_view text,
                                                              std::string_view candidate,
                                                              const ImeQueryToken* token) {
  if (cancelled(token)) return ZhHistoryMatch::kCancelled;
  // The byte comparison comes first: it rejects almost every stored context
  // without decoding a character.
  if (candidate.empty() || candidate.size() > text.size() || !text.ends_with(candidate))
    return ZhHistoryMatch::kNoMatch;
  // A valid UTF-8 candidate starts with a lead byte, so a byte suffix cannot begin inside a
  // character. What remains to check is that each character is Chinese.
  std::size_t offset = 0;
  while (offset < candidate.size()) {
    if (cancelled(token)) return ZhHistoryMatch::kCancelled;
    if (!is_chinese_char(utf8::next(candidate, offset))) return ZhHistoryMatch::kNoMatch;
  }
  return ZhHistoryMatch::kMatches;
}

std::optional<ZhHistoryRowView> Engine::zh_personal_history_row_controlled(
    std::string_view text, const std::unordered_map<std::string, double>& pairs, const ImeQueryToken* token) {
  if (cancelled(token)) return std::nullopt;
  ZhHistoryRowView found;
  if (text.empty()) return found;
  // The pairs come in no order, so one pass tracks the longest match so far. With text ABC, a row
  // begun by context C is dropped when a key with context BC turns up.
  std::size_t best_length = 0;
  for (const auto& [key, count] : pairs) {
    if (cancelled(token)) return std::nullopt;
    // Skipped before matching, so a context with no usable count cannot displace a shorter one
    // that has some.
    if (!std::isfinite(count) || count <= 0) continue;
    const std::size_t separator = key.find(kPairSeparator);
    if (separator == std::string::npos || separator == 0 || separator + 1 == key.size()) continue;
    // The separator's position is the context's length in bytes. A shorter context cannot win,
    // which saves the match test.
    if (separator < best_length) continue;
    const std::string_view context = std::string_view(key).substr(0, separator);
    const ZhHistoryMatch match = zh_personal_history_matches_controlled(text, context, token);
    if (match == ZhHistoryMatch::kCancelled) return std::nullopt;
    if (match == ZhHistoryMatch::kNoMatch) continue;
    // Two suffixes of one text with the same length are the same context, so an equal length adds
    // to the row instead of restarting it.
    if (separator > best_length) {
      found.row.clear();
      found.context = context;
    }
    found.row.insert_or_assign(key.substr(separator + 1), count);
    best_length = separator;
  }
  return found;
}

std::optional<ZhHistoryRow> Engine::zh_personal_history_from_index(std::string_view text,
                                                                   const ImeQueryToken* token) const {
  if (cancelled(token)) return std::nullopt;
  const auto suffix = zh_pair_store().longest_suffix_row(text);
  if (!suffix) return ZhHistoryRow{};
  ZhHistoryRow found{suffix->first, {}};
  for (const auto& [word, count] : *suffix->second) {
    if (cancelled(token)) return std::nullopt;
    // The end hint makes inserts cheap when words arrive in ascending order; another order gives
    // the same row, only slower.
    found.row.emplace_hint(found.row.end(), word, count);
  }
  return found;
}

std::optional<ZhPersonalRoot> Engine::zh_personal_root_controlled(std::span<const std::string> tokens,
                                                                  const ImeQueryToken* token) const {
  const auto tail = zh_personal_context_tail_controlled(tokens, token);
  if (!tail) return std::nullopt;
  ZhPersonalRoot root;
  auto history = zh_personal_history_from_index(*tail, token);
  if (!history) return std::nullopt;
  root.history_context = std::move(history->context);
  root.history_row = std::move(history->row);

  const RecencyCache& recent = runtime().cache;
  if (cache_gamma_ > 0 && recent.total > 0) {
    auto cache = zh_personal_history_row_controlled(*tail, recent.pairs, token);
    if (!cache) return std::nullopt;
    // The view points into a key of the cache's map, so the root takes its own copy.
    if (cache->context) root.cache_context = std::string(*cache->context);
    root.cache_row = std::move(cache->row);
  }

  const SideTables& side = assets().side;
  if (!add_all(side.block_entries, root.global_masks, token)) return std::nullopt;
  if (!add_matching_entries(side.block_pairs, *tail, root.context_masks, token)) return std::nullopt;
  if (!add_matching_entries(side.block_word_pairs, *tail, root.context_blocks, token)) return std::nullopt;
  if (const user_model::UserModel* model = user()) {
    const user_model::BlockList& blocks = model->model().block_list;
    if (!add_all(blocks.blocked, root.global_masks, token)) return std::nullopt;
    if (!add_matching_entries(blocks.block_assoc, *tail, root.context_masks, token)) return std::nullopt;
  }
  if (cancelled(token)) return std::nullopt;
  return root;
}

ZhPersonalRoot Engine::zh_personal_root(std::span<const std::string> tokens) const {
  // Without a token nothing can cancel, so a root always comes back.
  return *zh_personal_root_controlled(tokens, nullptr);
}

}  // namespace ime::engine
