#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"

namespace tolv::tools {

// A context word of an n-gram row; nullopt is "no word" (stored as 0xFFFFFFFF).
using ContextWord = std::optional<std::string>;

struct WordValue {
  std::string text;
  std::uint32_t value;
};

struct BigramRow {
  ContextWord context;
  std::string word;
  std::uint32_t value;  // count, or probability coefficient in version 5
};

struct TrigramRow {
  ContextWord first;
  ContextWord second;
  std::string word;
  std::uint32_t value;
};

// Discounts of the Kneser-Ney data (versions 2 to 4). The statistics are
// derived from the rows: a word's continuation count is the number of bigram
// contexts it follows, a context's total is the sum of its row values and its
// follower count the number of its rows.
struct KneserNey {
  double bi_discount = 0.75;
  double tri_discount = 0.75;
};

struct Evidence {
  double total;
  double observed;
};

// Everything an IMLX lexicon of versions 1 to 5 holds. Words may come in any
// order: they are sorted by their bytes, which gives the word ids. Rows name
// their words by text.
struct LexiconSource {
  std::uint32_t version = 3;
  std::string lang;  // versions 2 on, at most 8 bytes; version 5 requires "zh"
  std::vector<WordValue> words;
  std::vector<BigramRow> bigrams;
  std::vector<TrigramRow> trigrams;
  std::optional<KneserNey> kneser_ney;  // versions 2 to 4
  std::vector<WordValue> phrases;       // versions 3 on, tokens joined by single spaces
  // Version 5 only.
  std::array<std::uint8_t, 32> source_identity{};
  // Undiscounted evidence per bigram context; a context without an entry gets
  // (1, 1), which bounds no stored mass below one.
  std::map<ContextWord, Evidence> bigram_evidence;
  // The bigram rows as a pair table (data/format/pair_table.md), their
  // coefficients quantised; no evidence then. A context of `bigram_aliases`
  // has the rows of the context it maps to, which has rows of its own.
  bool pair_table = false;
  std::map<ContextWord, ContextWord> bigram_aliases;
};

// The bytes of a valid lexicon, or what is wrong with the source (an unknown
// word, a duplicate, a field the version lacks, or for version 5 the open
// check that the result would fail).
ime::Result<std::vector<std::uint8_t>> write_lexicon(const LexiconSource& source);

// Writes the lexicon to `path`, replacing any file there.
ime::Status write_lexicon_file(const std::filesystem::path& path, const LexiconSource& source);

// Stores the checksum that matches the file's bytes, after a caller patched
// them (versions 2 to 5; version 1 has none).
void seal_checksum(std::span<std::uint8_t> file);

}  // namespace tolv::tools
