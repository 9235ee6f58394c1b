/*
 * Parses tab-separated text files into lookup tables, with one callback per line that returns
 * false for a line it leaves out and true once the line is stored. The block list, key map and
 * merge loaders write straight into their members, so a repeated load adds to what is there. The
 * stem bigram loader gathers into a local map first and packs it into flat arrays only if the file
 * was read. The number bigram loader appends, then recounts its total.
 */
#include "engine/engine/side_tables.h"

#include <algorithm>

#include <map>

#include "base/saturating_add.h"
#include "text/utf8.h"
#include "text/white_space.h"

namespace ime::engine {
namespace {

constexpr std::string_view kNnbsp = "\u202F";

char32_t first_char(std::string_view text) {
  std::size_t offset = 0;
  return utf8::next(text, offset);
}

}  // namespace

LoadCount SideTables::load_blocklist(const std::filesystem::path& path) {
  return take_file_lines(path, CommentLines::kHash, [&](std::string_view line) {
    const auto fields = tsv_fields(line);
    const bool word_kind = fields.size() >= 2 && fields[1] == "block_word";
    const bool assoc_kind = fields.size() >= 2 && fields[1] == "block_assoc";
    if (fields[0].empty() || (!word_kind && !assoc_kind)) return false;
    const std::string entry(fields[0]);
    if (word_kind) block_words.insert(entry);
    // block_entries and block_pairs take both kinds, while block_words and block_word_pairs hold
    // block_word lines only.
    block_entries.insert(entry);
    const auto tokens = white_space_tokens(entry);
    // Adjacent tokens form the blocked pairs: "a b c" gives a, b and b, c, and a single token
    // gives none. Writing the test as i + 1 < size keeps it from wrapping when there are no
    // tokens.
    for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
      const std::string first(tokens[i]);
      block_pairs[first].emplace(tokens[i + 1]);
      if (word_kind) block_word_pairs[first].emplace(tokens[i + 1]);
    }
    return true;
  });
}

bool SideTables::pair_blocked(std::string_view a, std::string_view b) const {
  if (block_pairs.empty()) return false;
  const auto it = block_pairs.find(std::string(a));
  return it != block_pairs.end() && it->second.contains(std::string(b));
}

LoadCount SideTables::load_keymap(const std::filesystem::path& path) {
  return take_file_lines(path, CommentLines::kHash, [&](std::string_view line) {
    const auto fields = tsv_fields(line);
    const bool shaped = fields.size() == 3 && !fields[0].empty() && !fields[1].empty();
    const auto weight = shaped ? parse_weight(fields[2]) : std::nullopt;
    if (!weight) return false;
    // Only the first character of each field counts, so a line "ab", "cd", 1 is stored as a to c
    // with weight 1. Repeated pairs are kept side by side.
    keymap[first_char(fields[0])].emplace_back(first_char(fields[1]), *weight);
    keymap_cheapest = std::min(keymap_cheapest.value_or(*weight), *weight);
    return true;
  });
}

LoadCount SideTables::load_merge(const std::filesystem::path& path) {
  return take_file_lines(path, CommentLines::kHash, [&](std::string_view line) {
    const auto parts = split_first_tab(line);
    if (!parts || parts->key.empty() || parts->rest.empty()) return false;
    std::string_view body = parts->rest;
    while (body.starts_with(kNnbsp)) body.remove_prefix(kNnbsp.size());
    // Leading U+202F characters are skipped for this test only: one further inside rejects the
    // line, while the stored value keeps the leading ones.
    if (body.find(kNnbsp) != std::string_view::npos) return false;
    merge_map[std::string(parts->key)] = std::string(parts->rest);
    return true;
  });
}

LoadCount SideTables::load_stem_bigram(const std::filesystem::path& path) {
  // Ordered by stem bytes; each stem's pairs in line order.
  std::map<std::string, std::vector<std::pair<std::string, std::uint64_t>>> by_stem;
  const LoadCount count = take_file_lines(path, CommentLines::kNone, [&](std::string_view line) {
    const auto fields = tsv_fields(line);
    const auto value = fields.size() == 3 ? parse_count64(fields[2]) : std::nullopt;
    if (!value) return false;
    by_stem[std::string(fields[0])].emplace_back(fields[1], *value);
    return true;
  });
  if (!count.read) return count;
  std::string keys;
  std::vector<aux_cache::Pair> pairs;
  std::string texts;
  std::vector<aux_cache::Triple16> values;
  for (const auto& [stem, list] : by_stem) {
    // Both starts are noted before the stem's own data is appended. For stems "ab" with two
    // followers and then "c", the pairs are {0, 0} and {2, 2}.
    pairs.push_back({static_cast<std::uint32_t>(keys.size()), static_cast<std::uint32_t>(values.size())});
    keys += stem;
    for (const auto& [follower, value] : list) {
      values.push_back(
          {static_cast<std::uint32_t>(texts.size()), static_cast<std::uint32_t>(follower.size()), value});
      texts += follower;
    }
  }
  stem_bigram = FlatStrPairsMap(std::move(keys), std::move(pairs), std::move(texts), std::move(values));
  return count;
}

LoadCount SideTables::load_num_bigram(const std::filesystem::path& path, const format::Lexicon& lexicon) {
  const LoadCount count = take_file_lines(path, CommentLines::kNone, [&](std::string_view line) {
    const auto fields = tsv_fields(line);
    const bool shaped = fields.size() == 2 && lexicon.word_id(fields[0]).has_value();
    const auto value = shaped ? parse_count64(fields[1]) : std::nullopt;
    if (!value) return false;
    num_bigram.emplace_back(fields[0], *value);
    return true;
  });
  if (!count.read) return count;
  std::uint64_t total = 0;
  // The sum runs over the whole vector, so entries of earlier loads count again in the fresh
  // total. A zero sum is stored as 1.
  for (const auto& [word, value] : num_bigram) saturating_add(total, value);
  num_bigram_total = total == 0 ? 1 : total;
  return count;
}

}  // namespace ime::engine
