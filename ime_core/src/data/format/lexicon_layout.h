#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <system_error>

#include "base/result.h"
#include "data/format/open_error.h"
#include "data/format/pair_table.h"

namespace ime::format {

inline constexpr std::uint32_t kMinVersion = 1;
inline constexpr std::uint32_t kMaxVersion = 5;
inline constexpr std::uint32_t kProbabilityVersion = 5;
inline constexpr std::uint32_t kProbabilityScale = 1'000'000'000;
inline constexpr std::uint32_t kNoWord = 0xFFFFFFFF;
inline constexpr std::uint32_t kFlagKneserNey = 1;
// Version 5: the bigram rows are a pair table (pair_table.md).
inline constexpr std::uint32_t kFlagPairTable = 2;

// Header field offsets.
inline constexpr std::size_t kMagicAt = 0;
inline constexpr std::size_t kVersionAt = 4;
inline constexpr std::size_t kWordCountAt = 8;
inline constexpr std::size_t kBiCtxCountAt = 12;
inline constexpr std::size_t kBiRowCountAt = 16;
inline constexpr std::size_t kTriCtxCountAt = 20;
inline constexpr std::size_t kTriRowCountAt = 24;
inline constexpr std::size_t kFlagsAt = 28;
inline constexpr std::size_t kUniTotalAt = 32;
inline constexpr std::size_t kChecksumAt = 40;
inline constexpr std::size_t kLangAt = 48;
inline constexpr std::size_t kLangSize = 8;
inline constexpr std::size_t kBiDiscountAt = 56;
inline constexpr std::size_t kTriDiscountAt = 64;
inline constexpr std::size_t kContTotalAt = 72;
inline constexpr std::size_t kPhraseCountAt = 80;
inline constexpr std::size_t kReservedAt = 84;
inline constexpr std::size_t kModelKindAt = 96;
inline constexpr std::size_t kProbScaleAt = 100;
inline constexpr std::size_t kSourceIdentityAt = 104;
inline constexpr std::size_t kMinFileSize = 40;
inline constexpr std::size_t kV5HeaderSize = 136;

using SourceIdentity = std::array<std::uint8_t, 32>;

// Header size of a supported version (1 to 5).
std::size_t header_size(std::uint32_t version);

// The stored counts and the start offset of every section (0 for an absent
// one). Word and phrase blob lengths are the last entries of their offset
// tables.
struct Sections {
  std::uint32_t words = 0;
  std::uint32_t bi_ctxs = 0;
  std::uint32_t bi_rows_count = 0;
  std::uint32_t tri_ctxs_count = 0;
  std::uint32_t tri_rows_count = 0;
  std::uint32_t phrases = 0;
  std::uint64_t word_blob_len = 0;
  std::uint64_t phrase_blob_len = 0;

  std::uint64_t word_offsets = 0;
  std::uint64_t word_blob = 0;
  std::uint64_t uni_counts = 0;
  std::uint64_t bi_ctx_ids = 0;
  std::uint64_t bi_row_offsets = 0;
  std::uint64_t bi_rows = 0;
  std::uint64_t tri_ctxs = 0;
  std::uint64_t tri_row_offsets = 0;
  std::uint64_t tri_rows = 0;
  std::uint64_t cont_counts = 0;
  std::uint64_t bi_stats = 0;
  std::uint64_t tri_stats = 0;
  std::uint64_t bi_evidence = 0;
  std::uint64_t pair_table = 0;  // in place of the bigram sections and the evidence
  std::uint64_t pair_table_len = 0;
  std::uint64_t phrase_offsets = 0;
  std::uint64_t phrase_blob = 0;
  std::uint64_t phrase_values = 0;
  std::uint64_t end = 0;  // end of the last section
};

// The stored checksum of a file of version 2 to 5 (FNV-1a 64 over the body
// for versions 2 to 4; over everything but the checksum field for version 5).
std::uint64_t compute_checksum(std::span<const std::uint8_t> bytes, std::uint32_t version);
// The same of the `size` bytes of the file open at `fd`, read in small pieces
// so that none of its pages is mapped into the process; the error of a read
// that fails or ends early.
Result<std::uint64_t, std::error_code> compute_checksum_at(int fd, std::uint64_t size, std::uint32_t version);

// Checksum of a whole version-5 file (at least 48 bytes).
std::uint64_t v5_checksum(std::span<const std::uint8_t> bytes);

// The checks of a version-5 header, in file order.
Result<void, OpenError> validate_v5_header(std::span<const std::uint8_t> bytes);

// Reads the version-5 header at the start of the open file `fd`, validates it
// and returns its source identity. Nothing beyond the header is read and no
// checksum tested; a short file is an I/O error ("unexpected end of file").
Result<SourceIdentity, OpenError> read_v5_source_identity_header(int fd);

// Lays out the sections from the header counts; a section that ends beyond
// the file is `Truncated`. `header_size` decides which version-dependent
// sections exist (phrases from 96 bytes on, evidence at 136); `kn` adds the
// Kneser-Ney sections; `pair_table` puts the pair table in place of the
// bigram sections and the evidence.
Result<Sections, OpenError> segments(std::span<const std::uint8_t> bytes, std::size_t header_size, bool kn,
                                     bool pair_table = false);

// The structure checks of a probability lexicon (version 5), but for a pair
// table, which `read_pair_table` checks.
Result<void, OpenError> validate_v5_structure(std::span<const std::uint8_t> bytes, const Sections& sections);

// The pair table of a version-5 lexicon with flag bit 1, checked whole.
Result<PairTable, OpenError> read_pair_table(std::span<const std::uint8_t> bytes, const Sections& sections);

// Version 5: every word valid UTF-8, non-empty and strictly ascending; every
// phrase valid UTF-8 and non-empty.
Result<void, OpenError> validate_plain_words(std::span<const std::uint8_t> bytes, const Sections& sections);

}  // namespace ime::format
