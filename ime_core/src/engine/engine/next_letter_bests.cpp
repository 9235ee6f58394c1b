#include "engine/engine/next_letter_bests.h"

#include <algorithm>
#include <string_view>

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
  std::vector<std::vector<Letter>> by_node(keys + 1);
  for (std::uint32_t k = 0; k < keys; ++k) {
    const std::string_view key = prefixes.key_at(k);
    const FlatStrIdMap::Values values = prefixes.values_at(k);
    if (key.empty() || values.size() == 0) continue;
    while (!path.empty() && !key.starts_with(path.back().text)) path.pop_back();
    const std::size_t chars = utf8::count(key);
    const std::size_t parent_chars = path.empty() ? 0 : path.back().chars;
    if (chars == parent_chars + 1 && parent_chars <= kDeepest) {
      std::size_t offset = path.empty() ? 0 : path.back().text.size();
      const char32_t letter = utf8::next(key, offset);
      by_node[path.empty() ? 0 : path.back().node].push_back({letter, k, values[0]});
    }
    path.push_back({key, k + 1, chars});
  }
  starts_.reserve(keys + 2);
  for (const std::vector<Letter>& node : by_node) {
    starts_.push_back(static_cast<std::uint32_t>(letters_.size()));
    letters_.insert(letters_.end(), node.begin(), node.end());
  }
  starts_.push_back(static_cast<std::uint32_t>(letters_.size()));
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
