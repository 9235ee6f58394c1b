#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace ime::zh_prediction::source {

// The strict extensions of one prefix in the vocabulary (the words that begin
// with its bytes and are longer), which form one contiguous index range of
// the byte-sorted vocabulary.
struct PrefixIndex {
  struct Group {
    char32_t character;  // the character that follows the prefix
    std::uint64_t mass;  // summed unigram counts of the group's words

    friend bool operator==(const Group&, const Group&) = default;
  };

  std::vector<Group> groups;  // ascending by character
  std::uint64_t max_group_mass = 0;
  std::uint32_t lo = 0;  // first vocabulary index of the range
  std::uint32_t hi = 0;  // end of the range; lo == hi: no strict extension
};

// A prefix's extensions after the source's filter took out the words it
// rejects for the text before them.
struct FilteredPrefix {
  std::shared_ptr<const PrefixIndex> index;
  std::map<char32_t, std::uint64_t> removed;  // unigram mass taken out of each group
  std::uint64_t remaining = 0;                // unigram mass the filter leaves
  std::set<std::uint32_t> rejected;           // vocabulary indexes the filter rejected
};

// Which filtered prefix is asked for: the extensions of `prefix`, filtered
// against the text before the predicted word, or not filtered at all when
// there is no such text.
struct PrefixFilter {
  std::string prefix;
  std::optional<std::string> filter;

  friend bool operator==(const PrefixFilter&, const PrefixFilter&) = default;
};

// Hashes what equality compares: the prefix and, when there is one, the
// filter text, so that an absent filter and an empty one stay apart.
struct PrefixFilterHash {
  std::size_t operator()(const PrefixFilter& key) const {
    const std::hash<std::string> text;
    std::size_t hash = text(key.prefix);
    if (key.filter) hash ^= text(*key.filter) + 0x9E3779B97F4A7C15u + (hash << 6) + (hash >> 2);
    return hash;
  }
};

}  // namespace ime::zh_prediction::source
