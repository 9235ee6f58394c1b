#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "base/little_endian.h"
#include "base/mapped_file.h"
#include "base/result.h"
#include "data/format/lexicon_layout.h"
#include "data/format/open_error.h"
#include "data/format/pair_table.h"
#include "data/format/row.h"
#include "data/format/row_list.h"

namespace ime::format {

struct ContextPair {
  std::uint32_t first;
  std::uint32_t second;
  friend bool operator==(const ContextPair&, const ContextPair&) = default;
};

// Result of a lower-bound search: `index` is the match or the insertion point.
struct Position {
  bool found;
  std::uint32_t index;
  friend bool operator==(const Position&, const Position&) = default;
};

// Word ids [start, end).
struct IdRange {
  std::uint32_t start;
  std::uint32_t end;
  friend bool operator==(const IdRange&, const IdRange&) = default;
};

struct PrefixRange {
  std::uint32_t start;
  std::uint32_t end;
  std::optional<std::uint32_t> exact;
  friend bool operator==(const PrefixRange&, const PrefixRange&) = default;
};

struct ContextStats {
  std::uint32_t total;
  std::uint32_t distinct;
  friend bool operator==(const ContextStats&, const ContextStats&) = default;
};

struct ContextEvidence {
  double total;
  double observed;
};

// A row-offset table of n + 1 entries over a row table: one n-gram level;
// or, with `pairs`, the pair table the level's rows are in.
struct RowTable {
  std::uint64_t offsets;
  std::uint32_t n;
  std::uint64_t rows;
  std::uint32_t row_count;
  const PairTable* pairs = nullptr;
};

// An opened IMLX lexicon: the read-only mapping of the file and its header.
// Word and phrase texts are views into the mapping. Versions 1 to 4 are
// trusted at open; their readers still bound every slice by its section, and
// a stored offset out of order or beyond its table reads as an empty text or
// an empty row list. An index out of range is a caller error and stops the
// process.
class Lexicon {
 public:
  static Result<Lexicon, OpenError> open_with(const std::filesystem::path& path, bool verify);
  static Result<Lexicon, OpenError> open(const std::filesystem::path& path) { return open_with(path, true); }

  std::uint32_t version() const { return version_; }
  bool is_probability() const { return prob_scale_.has_value(); }
  bool has_kneser_ney() const { return kneser_ney_; }
  bool has_pair_table() const { return pair_table_.has_value(); }
  const std::string& lang() const { return lang_; }
  std::uint32_t word_count() const { return sections_.words; }
  std::uint32_t bi_ctx_count() const { return sections_.bi_ctxs; }
  std::uint32_t bi_row_count() const { return sections_.bi_rows_count; }
  std::uint32_t tri_ctx_count() const { return sections_.tri_ctxs_count; }
  std::uint32_t tri_row_count() const { return sections_.tri_rows_count; }
  std::uint32_t phrase_count() const { return sections_.phrases; }
  std::uint64_t uni_total() const { return uni_total_; }
  std::uint64_t checksum() const { return checksum_; }
  std::uint32_t flags() const { return flags_; }
  double bi_discount() const { return bi_discount_; }
  double tri_discount() const { return tri_discount_; }
  std::uint64_t cont_total() const { return cont_total_; }
  std::optional<std::uint32_t> prob_scale() const { return prob_scale_; }
  const std::optional<SourceIdentity>& source_identity() const { return source_identity_; }
  const Sections& sections() const { return sections_; }
  std::span<const std::uint8_t> file_bytes() const { return file_.bytes(); }

  // Texts and ids.
  std::string_view word(std::uint32_t id) const { return word_bytes(id); }
  std::string_view word_bytes(std::uint32_t id) const;
  std::uint32_t unigram(std::uint32_t id) const;
  std::optional<std::uint32_t> word_id(std::string_view text) const {
    return word_id_in(text, 0, word_count());
  }
  std::optional<std::uint32_t> word_id_in(std::string_view text, std::uint32_t lo, std::uint32_t hi) const;
  // Words from `prefix` up to `prefix` followed by U+FFFF.
  IdRange prefix_range(std::string_view prefix) const { return prefix_range_in(prefix, {0, word_count()}); }
  // `prefix_range`, searched only within `within`, which must hold the whole
  // range: the range of a shorter prefix does, unless the longer one goes on
  // with a character from U+F000 up.
  IdRange prefix_range_in(std::string_view prefix, IdRange within) const;
  // Every word of [lo, hi) that begins with the bytes of `prefix`.
  PrefixRange word_prefix_range_in(std::string_view prefix, std::uint32_t lo, std::uint32_t hi) const;
  // Calls visitor(id, text) for every word in id order; the text is valid
  // during the call only. The first failure stops the walk and is returned.
  template <class Visitor>
  auto try_for_each_word_transient(Visitor&& visitor) const
      -> std::invoke_result_t<Visitor&, std::uint32_t, std::string_view> {
    for (std::uint32_t id = 0; id < word_count(); ++id) {
      auto outcome = visitor(id, word(id));
      if (!outcome.ok()) return outcome;
    }
    return {};
  }
  std::string_view phrase_tokens(std::uint32_t i) const;
  std::uint32_t phrase_value(std::uint32_t i) const;

  // Contexts and rows.
  std::uint32_t bi_ctx_id_at(std::uint32_t j) const;
  ContextPair tri_ctx_at(std::uint32_t j) const;
  Position bigram_idx(std::uint32_t w) const;
  Position trigram_idx(std::uint32_t w1, std::uint32_t w2) const;
  RowTable bigram_table() const;
  RowTable trigram_table() const;
  RowList rows_at(const RowTable& table, std::uint32_t j) const;

  // Count lexicons only (versions 1 to 4).
  void assert_count_model() const;
  std::optional<std::span<const Row>> bigram(std::uint32_t w) const;
  std::optional<std::span<const Row>> trigram(std::uint32_t w1, std::uint32_t w2) const;
  std::uint32_t cont_uni(std::uint32_t w) const;
  ContextStats bi_ctx_stats(std::uint32_t j) const;
  ContextStats tri_ctx_stats(std::uint32_t j) const;

  // Probability lexicons (version 5); none for a count lexicon or j >= n.
  std::optional<RowList> observed_rows_at(const RowTable& table, std::uint32_t j) const;
  std::optional<RowList> observed_bigram_rows_at(std::uint32_t j) const {
    return observed_rows_at(bigram_table(), j);
  }
  std::optional<RowList> observed_trigram_rows_at(std::uint32_t j) const {
    return observed_rows_at(trigram_table(), j);
  }
  // None also with a pair table, which keeps no evidence.
  std::optional<ContextEvidence> bigram_evidence_at(std::uint32_t j) const;

 private:
  explicit Lexicon(MappedFile file) : file_(std::move(file)) {}

  std::uint32_t u32_at(std::uint64_t offset) const {
    return load_le<std::uint32_t>(file_.bytes().data() + offset);
  }
  // Bytes [start, end) of a blob of `length` bytes; empty when the stored
  // offsets are out of order or beyond the blob.
  std::string_view blob_slice(std::uint64_t blob, std::uint64_t length, std::uint32_t start,
                              std::uint32_t end) const;
  std::uint32_t lower_bound(std::string_view key, std::uint32_t lo, std::uint32_t hi) const;
  ContextStats stats_at(std::uint64_t table, std::uint32_t j, std::uint32_t n) const;

  MappedFile file_;
  Sections sections_;
  std::uint32_t version_ = 0;
  std::uint32_t flags_ = 0;
  bool kneser_ney_ = false;
  std::string lang_;
  std::uint64_t uni_total_ = 0;
  std::uint64_t checksum_ = 0;
  double bi_discount_ = 0.0;
  double tri_discount_ = 0.0;
  std::uint64_t cont_total_ = 0;
  std::optional<std::uint32_t> prob_scale_;
  std::optional<SourceIdentity> source_identity_;
  std::optional<PairTable> pair_table_;
};

}  // namespace ime::format
