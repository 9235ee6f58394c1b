#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/engine/flat_str_id_map.h"

namespace ime::engine {

// The prefix index's keys as a tree: for the empty prefix and every key of
// at most `kDeepest` characters, the letters that some word goes on with
// after it, each with the key it makes and that key's best word (its list's
// first id: the most frequent word that begins so). Walking down a query's
// letters finds each of its first prefixes without a search, and the best
// word behind one more letter of each without another.
class NextLetterBests {
 public:
  static constexpr std::size_t kDeepest = 3;

  struct Letter {
    char32_t letter;
    // The key the prefix makes with the letter.
    std::uint32_t key;
    std::uint32_t best;
  };
  // Where a prefix stands: the root, or one of the keys.
  struct Node {
    std::uint32_t index;
  };

  NextLetterBests() = default;
  // The index's keys hold every prefix of 1 to 4 characters of the words,
  // in byte order, each with its words most frequent first.
  explicit NextLetterBests(const FlatStrIdMap& prefixes);

  bool empty() const { return letters_.empty(); }
  static Node root() { return {0}; }
  // The prefix followed by the letter; none when no word goes on so, or
  // when the prefix is deeper than the tree keeps.
  std::optional<Letter> after(Node node, char32_t letter) const;
  // The node of a key that `after` gave.
  static Node node_of(const Letter& letter) { return {letter.key + 1}; }

 private:
  // Node i's letters run from starts_[i] to starts_[i + 1]: node 0 is the
  // root, node k + 1 the index's key k.
  std::vector<std::uint32_t> starts_;
  std::vector<Letter> letters_;
};

}  // namespace ime::engine
