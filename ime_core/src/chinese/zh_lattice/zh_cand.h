#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace ime::zh_lattice {

// One row of a Chinese candidate page.
struct ZhCand {
  std::string w;                 // the candidate text
  std::optional<std::string> p;  // its reading: syllable spellings joined by "'"
  std::optional<std::string> t;  // the words of a sentence joined by U+001F
  double s = 0;                  // score, higher better
  std::uint64_t n = 0;           // bytes of the raw keys the row consumes
};

// Where a row of a Chinese page came from: the decoder, the raw keys, or an
// overlay dictionary.
enum class ZhRowSource : std::uint8_t { kNative = 0, kRaw = 1, kOverlay = 2 };

// One entry of a page's syllable row: a syllable for a stretch of the keys,
// the byte range [start, end), and its score.
struct ZhSyllableItem {
  std::string text;
  double score = 0;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
};

// A score in fixed notation with 12 decimals, correctly rounded from the
// double's exact value: -3.25 gives "-3.250000000000".
std::string score_text(double score);
// Appends the same text to `out`.
void append_score(std::string& out, double score);
// The value that text reads back as.
double score_as_written(double score);

// Appends the keys "w", "s", "n" and, when present, "p" then "t" of one row,
// without the braces.
void append_zh_cand_fields(std::string& out, const ZhCand& row);

// [{"w":..,"s":..,"n":..[,"p":..][,"t":..]},...], compact, strings escaped so
// that no text ever holds a NUL byte.
std::string zh_candidates_json(std::span<const ZhCand> rows);

}  // namespace ime::zh_lattice
