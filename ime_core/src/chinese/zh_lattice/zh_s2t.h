#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/keyed_block.h"

namespace ime::zh_lattice {

// Simplified to traditional conversion by longest match, and the reverse for
// single characters.
//
// The table is one block of sorted flat tables (`block`), searched in place:
// the block a parse makes and a cache file's copy of it are the same table,
// so an engine maps it instead of parsing.
class ZhS2T {
 public:
  struct Parsed;

  // No entry, and no block.
  ZhS2T() = default;

  // Reads the "<lang>_s2t.tsv" text: per line a simplified text, a tab and its
  // traditional text (later fields ignored). Lines without a tab or with an
  // empty field are skipped. A later line replaces an earlier simplified key;
  // for the reverse map the first line naming a traditional character wins.
  static Parsed parse(std::string_view text);

  // The table of `block`, as `block()` laid it out, read in place and kept
  // alive by `owner`; none when a text is not UTF-8 or a reverse entry is not
  // a character.
  static std::optional<ZhS2T> from_block(std::span<const std::uint8_t> block, std::shared_ptr<const void> owner);
  std::span<const std::uint8_t> block() const { return block_; }

  // Left to right, the longest simplified key starting at each character wins;
  // a replacement is never scanned again. Bytes that do not decode pass as is.
  std::string convert(std::string_view text) const;
  // Each character with a one-character reverse entry is replaced.
  std::string to_simplified(std::string_view text) const;

  std::size_t size() const { return forward_.size(); }
  bool empty() const { return forward_.size() == 0; }
  std::size_t longest() const { return longest_; }  // characters of the longest key, at least 1
  // The traditional text of one whole simplified key, or none.
  std::optional<std::string_view> find(std::string_view simplified) const;

 private:
  ZhS2T(std::shared_ptr<const void> owner, std::span<const std::uint8_t> block, KeyedBlock forward,
        std::span<const std::uint8_t> backward, std::size_t longest);

  // The reverse entry of a traditional character, or none.
  std::optional<char32_t> simplified_of(char32_t traditional) const;

  std::shared_ptr<const void> owner_;  // holds the block's bytes
  std::span<const std::uint8_t> block_;
  KeyedBlock forward_;
  // (traditional, simplified) character pairs, u32 each, by traditional.
  std::span<const std::uint8_t> backward_;
  std::size_t longest_ = 1;
};

struct ZhS2T::Parsed {
  ZhS2T table;
  std::size_t accepted = 0;
  std::size_t skipped = 0;
};

}  // namespace ime::zh_lattice
