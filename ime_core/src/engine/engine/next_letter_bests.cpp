#include "engine/engine/next_letter_bests.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "text/utf8.h"

namespace ime::engine {

NextLetterBests::NextLetterBests(const FlatStrIdMap& prefixes) {
  const std::size_t keys = prefixes.size();
  // The keys on the way to the current one, shortest first: in byte order a
  // key comes after each of its prefixes.
  struct OnPath {
    std::string_view text;
    std::uint32_t node;
    std::size_t chars;
  };
  std::vector<OnPath> path;
  // Each letter with its node, in key order: a node's letters come in
  // letter order, as UTF-8 byte order is code point order.
  std::vector<std::pair<std::uint32_t, Letter>> found;
  for (std::uint32_t k = 0; k < keys; ++k) {
    const std::string_view key = prefixes.key_at(k);
    const FlatStrIdMap::Values values = prefixes.values_at(k);
    if (key.empty() || values.size() == 0) continue;
    while (!path.empty() && !key.starts_with(path.back().text)) path.pop_back();
    const std::size_t parent_chars = path.empty() ? 0 : path.back().chars;
    std::size_t offset = path.empty() ? 0 : path.back().text.size();
    const char32_t letter = utf8::next(key, offset);
    // Most keys are one letter longer than the last key on their way.
    const bool child = offset == key.size();
    if (child && parent_chars <= kDeepest)
      found.push_back({path.empty() ? 0 : path.back().node, {letter, k, values[0]}});
    const std::size_t chars = parent_chars + 1 + (child ? 0 : utf8::count(key.substr(offset)));
    path.push_back({key, k + 1, chars});
  }
  // Counted into place, node by node.
  starts_.assign(keys + 2, 0);
  for (const auto& [node, letter] : found) ++starts_[node + 1];
  for (std::size_t i = 1; i < starts_.size(); ++i) starts_[i] += starts_[i - 1];
  letters_.resize(found.size());
  std::vector<std::uint32_t> next(starts_.begin(), starts_.end() - 1);
  for (const auto& [node, letter] : found) letters_[next[node]++] = letter;
}

std::optional<NextLetterBests::Letter> NextLetterBests::after(Node node, char32_t letter) const {
  if (node.index + 1 >= starts_.size()) return std::nullopt;
  const auto first = letters_.begin() + starts_[node.index];
  const auto last = letters_.begin() + starts_[node.index + 1];
  const auto found =
      std::lower_bound(first, last, letter, [](const Letter& l, char32_t c) { return l.letter < c; });
  if (found == last || found->letter != letter) return std::nullopt;
  return *found;
}

}  // namespace ime::engine
