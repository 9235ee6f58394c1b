#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "chinese/pinyin/syllable_table.h"
#include "data/aux_cache/aux_file.h"
#include "data/aux_cache/records.h"
#include "data/lexical_prefix_index.h"

namespace ime::translit {

// The machine's available parallelism; 0 when it cannot be determined.
unsigned available_parallelism();

// Scoped workers for a build over n items: one below two per-thread amounts,
// else the fewest of the parallelism (1 when unknown), ceil(n / per_thread)
// and 4.
unsigned load_threads(std::uint64_t n, std::uint64_t per_thread, unsigned parallelism);

// What the transliteration builds split their work by. The amounts are fixed
// in use; tests shrink them to split small tables, and inject the
// parallelism to show that the result never depends on it.
struct BuildWorkers {
  unsigned parallelism = available_parallelism();
  std::uint64_t parse_lines = 200000;
  std::uint64_t sort_pairs = 400000;
  std::uint64_t build_pairs = 300000;
};

// The (code, word id) entries of a language's transliteration table, sorted
// by code bytes and then word id. Every code is stored once in one text and
// each entry as (start of its code, word id): the code of entry i runs to the
// start of entry i + 1. Built in memory or mapped from sections 0 and 1 of the
// transliteration cache, in the same layout; for Chinese it carries the
// lexical prefix index over its readings. Never changed once made.
class TranslitIndex {
 public:
  using Index = lexical_prefix_index::Index;

  TranslitIndex() = default;
  // Entries that satisfy the order and offset rules above.
  static TranslitIndex owned(std::string codes, std::vector<aux_cache::Pair> entries,
                             std::optional<Index> prefix_index);
  // The index of a cache whose container and structure checks passed; with a
  // syllable table the cache must hold a fitting lexical prefix index, without
  // one it must hold none.
  static Result<TranslitIndex, aux_cache::Refusal> mapped(std::shared_ptr<const aux_cache::AuxMap> map,
                                                          const pinyin::SyllableTable* table);

  std::size_t size() const { return size_; }
  std::string_view code_at(std::size_t i) const;
  std::uint32_t word_at(std::size_t i) const;
  // The first position of [0, n) whose code is not below `text`.
  std::size_t lower_bound(std::string_view text, std::size_t n) const;
  const Index* prefix_index() const { return prefix_index_ ? &*prefix_index_ : nullptr; }
  bool is_mapped() const { return mapped_; }
  // Gives back the pages of the cache mapping that checks have read
  // (MappedFile::drop_resident_pages); nothing for an owned index.
  void drop_resident_pages() const;

  // The stored arrays as the cache writes them; the entries are empty when
  // the index is mapped.
  std::string_view codes() const { return codes_; }
  std::span<const aux_cache::Pair> owned_entries() const { return owned_entries_; }

 private:
  std::uint32_t start_at(std::size_t i) const;

  std::shared_ptr<const void> keeper_;  // the owned arrays or the cache mapping
  std::shared_ptr<const aux_cache::AuxMap> map_;  // the cache mapping, when mapped
  std::string_view codes_;
  const std::uint8_t* entries_ = nullptr;  // 8 bytes per entry, little-endian
  std::size_t size_ = 0;
  std::span<const aux_cache::Pair> owned_entries_;
  std::optional<Index> prefix_index_;
  bool mapped_ = false;
};

}  // namespace ime::translit
