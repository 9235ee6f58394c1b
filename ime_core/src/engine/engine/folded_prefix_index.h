#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/aux_cache/aux_map.h"
#include "data/aux_cache/records.h"
#include "engine/engine/key_index.h"
#include "engine/engine/record_view.h"

namespace ime::engine {

class Engine;

// The first words of the prefix buckets that many words share, so that a
// keystroke finds them without walking the bucket. A key is a prefix in
// lower case; it holds the first `kListed` ids of the bucket of the key
// itself and of the key with a capital first letter, as `prefix_best`
// gives them. Only keys whose two buckets hold more than `kCrowd` words
// together are stored: a smaller bucket is sorted whole at little cost.
// Owned (built from the lexicon) or mapped from the core cache.
class FoldedPrefixIndex {
 public:
  static constexpr std::uint32_t kListed = 16;
  static constexpr std::uint32_t kCrowd = 64;

  // Ids read in place.
  class Ids {
   public:
    Ids(const FoldedPrefixIndex& index, std::uint32_t start, std::uint32_t end)
        : index_(&index), start_(start), end_(end) {}
    std::size_t size() const { return end_ - start_; }
    std::uint32_t operator[](std::size_t i) const { return index_->ids_.at(start_ + i); }

   private:
    const FoldedPrefixIndex* index_;
    std::uint32_t start_;
    std::uint32_t end_;
  };
  struct Tops {
    Ids lower;    // the bucket of the key
    Ids capital;  // the bucket of the key with a capital first letter
  };

  FoldedPrefixIndex() = default;
  // The first section is the keys', then (key start, first id) per key, the
  // ids, the first capitalised id per key and the highest unigram count.
  static FoldedPrefixIndex mapped(std::shared_ptr<const aux_cache::AuxMap> map, std::size_t first_section,
                                  std::uint32_t word_count);

  // The lists of a stored key; none for any other text, and for a key whose
  // lists name a word the lexicon lacks.
  std::optional<Tops> find(std::string_view key) const;
  // The highest unigram count of the lexicon; none before the index is made.
  std::optional<std::uint32_t> top_unigram() const { return top_unigram_; }
  std::size_t size() const { return keys_.size(); }
  bool is_mapped() const { return keys_.is_mapped(); }

  // The owned arrays as the core cache stores them; none in the mapped form.
  struct Owned {
    aux_cache::KeyedU32Group lists;
    std::span<const std::uint32_t> capital_starts;
    std::uint32_t top_unigram;
  };
  std::optional<Owned> owned() const;

 private:
  friend FoldedPrefixIndex build_folded_prefix_index(const Engine& engine);

  KeyIndex keys_;
  U32View ids_;
  U32View capital_starts_;
  std::uint32_t word_count_ = 0;
  std::optional<std::uint32_t> top_unigram_;
};

// Every key whose buckets are crowded, found by walking the prefixes of the
// lexicon's words from one character on; each list is the engine's
// `prefix_best`, asked while the engine has no index yet.
FoldedPrefixIndex build_folded_prefix_index(const Engine& engine);

}  // namespace ime::engine
