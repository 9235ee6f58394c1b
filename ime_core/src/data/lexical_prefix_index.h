#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/fatal.h"
#include "base/little_endian.h"
#include "base/query_token.h"
#include "base/result.h"
#include "base/sha256.h"
#include "chinese/pinyin/syllable_table.h"
#include "data/aux_cache/aux_map.h"

namespace ime::lexical_prefix_index {

// A trie over the readings of the Chinese transliteration index: readings are
// syllable spellings joined by apostrophes, and every apostrophe-separated
// piece (a label) is one edge, so a query walks a reading one syllable id at a
// time. Nodes hold no entry lists, only four positions into the sorted entry
// array: the entries whose reading is the node's prefix (exact range) and
// those that continue it past an apostrophe (continuing range). Each entry's
// reading is one node's prefix, so the exact ranges of different nodes never
// share an entry.
//
// Built in memory or mapped from sections 9 to 14 of the transliteration
// cache; both forms keep the cache's little-endian layout and answer alike.
// Immutable once made, so any thread may query it.

using pinyin::Sid;

// Syllable ids are below this, so a set of them is eight 64-bit words.
inline constexpr std::size_t kMaxSyllables = 512;
inline constexpr std::size_t kBlockCount = 6;
inline constexpr std::size_t kHeaderSize = 48;

struct Node {
  std::uint32_t exact_start;
  std::uint32_t exact_end;
  std::uint32_t continuing_start;
  std::uint32_t continuing_end;
  std::uint32_t first_edge;
  friend bool operator==(const Node&, const Node&) = default;
};

// Labels [lo, hi) hold the syllable's spelling and the labels that extend it
// with a byte below the apostrophe; `exact` when label lo is the spelling.
struct SyllableLabelRange {
  std::uint32_t lo;
  std::uint32_t hi;
  bool exact;
  friend bool operator==(const SyllableLabelRange&, const SyllableLabelRange&) = default;
};

enum class CursorTag : std::uint32_t { kRoot = 0, kNode = 1, kDead = 2 };

// A position in the trie. A dead cursor is at no node; its payload is an
// entry position that nothing looks up.
struct Cursor {
  CursorTag tag = CursorTag::kRoot;
  std::uint32_t payload = 0;
  friend bool operator==(const Cursor&, const Cursor&) = default;
};

// Half-open range of entry positions.
struct EntryRange {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  bool empty() const { return start == end; }
  friend bool operator==(const EntryRange&, const EntryRange&) = default;
};

struct SidStep {
  Cursor cursor;
  EntryRange exact;
  EntryRange continuing;
  friend bool operator==(const SidStep&, const SidStep&) = default;
};

// Sid s is bit s % 64 of word s / 64.
using SidMask = std::array<std::uint64_t, kMaxSyllables / 64>;

// The nodes one syllable id leads to from a set of cursors, ascending, and the
// exact ranges of those that have exact entries, in the same order.
struct ReadingStep {
  Sid sid = 0;
  std::vector<Cursor> cursors;
  std::vector<EntryRange> exact_ranges;
  friend bool operator==(const ReadingStep&, const ReadingStep&) = default;
};

// The reading of an entry position; the view must stay valid during a build.
using ReadingAt = std::function<std::string_view(std::uint32_t)>;

// The cache blocks, sections 9 to 14 in order.
using Blocks = std::array<std::vector<std::uint8_t>, kBlockCount>;

// A mapped index that does not fit the cache or the language.
struct InvalidIndex {};

class Index {
 public:
  // The index over entries 0 .. n - 1, whose readings ascend by bytes. Without
  // a token the build cannot be cancelled.
  static Result<Index, QueryCancelled> build(std::uint32_t n, const ReadingAt& reading,
                                             const pinyin::SyllableTable& table, const ImeQueryToken* token);

  // The index of a transliteration cache. With a syllable table the blocks
  // must describe an index built with that table over the cache's entries;
  // without one they must say that the language has none (then: no index).
  static Result<std::optional<Index>, InvalidIndex> from_mapped(std::shared_ptr<const aux_cache::AuxMap> map,
                                                                const pinyin::SyllableTable* table);

  // The six cache blocks of a built index; none for a mapped one.
  std::optional<Blocks> sections() const;
  // The blocks that say a language has no index.
  static Blocks non_chinese_sections(std::uint32_t entry_count);

  Result<SidStep, QueryCancelled> step_sid(Cursor cursor, Sid sid, const ImeQueryToken* token) const;
  Result<SidMask, QueryCancelled> mask_sids(Cursor cursor, const ImeQueryToken* token) const;
  Result<std::vector<ReadingStep>, QueryCancelled> reading_steps(std::span<const Cursor> cursors,
                                                                 const ImeQueryToken* token) const;

  bool is_mapped() const { return mapped_; }
  std::uint32_t entry_count() const { return entry_count_; }
  std::uint32_t syllable_count() const { return syllable_count_; }
  std::uint32_t node_count() const { return static_cast<std::uint32_t>(nodes_.size() / 20); }
  std::uint32_t edge_count() const { return static_cast<std::uint32_t>(edges_.size() / 4); }
  std::uint32_t label_count() const { return static_cast<std::uint32_t>(offsets_.size() / 4 - 1); }
  std::uint32_t sid_count() const { return static_cast<std::uint32_t>(sids_.size() / 2); }

  // Inline: passes over every node (the open's checks) call it per node.
  Node node(std::uint32_t i) const {
    if (i >= node_count()) fatal("lexical prefix index node out of range");
    const std::uint8_t* at = nodes_.data() + std::size_t{i} * 20;
    return {load_le<std::uint32_t>(at), load_le<std::uint32_t>(at + 4), load_le<std::uint32_t>(at + 8),
            load_le<std::uint32_t>(at + 12), load_le<std::uint32_t>(at + 16)};
  }
  std::uint32_t edge_label(std::uint32_t e) const;
  SyllableLabelRange label_range(Sid sid) const;
  // The syllable ids of label t.
  std::pair<std::uint32_t, std::uint32_t> label_sids(std::uint32_t t) const;
  Sid sid(std::uint32_t i) const;

 private:
  struct Views {
    std::span<const std::uint8_t> nodes, edges, ranges, offsets, sids;
  };
  Index(std::shared_ptr<const void> keeper, const Views& views, std::uint32_t entry_count,
        std::uint32_t syllable_count, std::optional<Sha256Digest> identity, bool mapped);

  std::pair<std::uint32_t, std::uint32_t> edges_of(std::uint32_t n) const;

  std::shared_ptr<const void> keeper_;  // the owned blocks or the cache mapping
  std::span<const std::uint8_t> nodes_;
  std::span<const std::uint8_t> edges_;
  std::span<const std::uint8_t> ranges_;
  std::span<const std::uint8_t> offsets_;
  std::span<const std::uint8_t> sids_;
  std::uint32_t entry_count_ = 0;
  std::uint32_t syllable_count_ = 0;
  std::optional<Sha256Digest> identity_;  // kept by a built index only
  bool mapped_ = false;
};

}  // namespace ime::lexical_prefix_index
