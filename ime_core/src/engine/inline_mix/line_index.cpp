/*
 * Builds and probes a hash table of line offsets over a text that it only views. The constructor
 * collects the entry lines, sizes the cells for them and places each line by the FNV-1a hash of
 * its folded key, moving to the next cell on a collision. Lookups follow the same path from the
 * hash of the query. No cell is ever emptied again, so the first empty one proves that a key is
 * absent.
 */
#include "engine/inline_mix/line_index.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <limits>

#include "base/fatal.h"
#include "base/fnv1a.h"
#include "text/white_space.h"

namespace ime::inline_mix {
namespace {

constexpr std::uint32_t kLastRank = std::numeric_limits<std::uint32_t>::max();
constexpr std::size_t kMinSlots = 8;

// Offsets are stored plus one in 32 bits, so the last offset must stay below
// the largest 32-bit value.
constexpr std::size_t kMaxText = std::numeric_limits<std::uint32_t>::max();

// Room for one and a half times the entries, rounded up, keeps the load at
// two thirds at most, so every probe meets an empty cell soon. (Rounding the
// half down would let 11 entries fill 16 cells.)
std::size_t slot_count_for(std::size_t entries) {
  // 11 entries want 11 + 6 = 17 cells and get 32; 5 want 5 + 3 = 8 and get 8. No entries still
  // give 8 empty cells, so a lookup in an empty table ends at once.
  const std::size_t wanted = entries + (entries + 1) / 2;
  return std::max(std::bit_ceil(std::max<std::size_t>(wanted, 1)), kMinSlots);
}

// The start offsets of the entry lines, in text order.
std::vector<std::uint32_t> entry_offsets(std::string_view text) {
  std::vector<std::uint32_t> offsets;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t feed = text.find('\n', start);
    const std::size_t end = feed == std::string_view::npos ? text.size() : feed + 1;
    const std::string_view line = text.substr(start, end - start);
    // The line holds at least one byte, if only its line feed, so front() is valid. Only a "#" in
    // the first column makes a comment.
    if (line.front() != '#' && !trim_white_space(line).empty()) {
      offsets.push_back(static_cast<std::uint32_t>(start));
    }
    start = end;
  }
  return offsets;
}

}  // namespace

Line line_at(std::string_view text, std::uint32_t offset) {
  std::string_view line = text.substr(offset);
  line = line.substr(0, line.find('\n'));
  const std::size_t tab = line.find('\t');
  if (tab == std::string_view::npos) return {line, {}};
  return {line.substr(0, tab), line.substr(tab + 1)};
}

std::uint32_t rank(std::string_view value) {
  const std::size_t tab = value.rfind('\t');
  if (tab == std::string_view::npos) return kLastRank;
  std::string_view digits = value.substr(tab + 1);
  if (digits.starts_with('+')) digits.remove_prefix(1);
  std::uint32_t number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // The whole field must be read: "+12" gives 12, while "12x", "12" before a carriage return, and
  // 4294967296 rank last.
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return kLastRank;
  return number;
}

LineIndex::LineIndex(std::string_view text, KeyFold fold) : text_(text), fold_(fold) {
  if (text.size() >= kMaxText) fatal("inline mix: a table text must stay under 4 GiB");
  const std::vector<std::uint32_t> offsets = entry_offsets(text);
  entry_count_ = offsets.size();
  slots_.assign(slot_count_for(offsets.size()), 0);
  const std::size_t mask = slots_.size() - 1;
  for (const std::uint32_t offset : offsets) {
    const Line line = line_at(text_, offset);
    for (std::size_t cell = folded_hash(line.key) & mask;; cell = (cell + 1) & mask) {
      if (slots_[cell] == 0) {
        slots_[cell] = offset + 1;
        break;
      }
      const Line stored = line_at(text_, slots_[cell] - 1);
      if (!same_folded_key(stored.key, line.key)) continue;
      // Offsets come in text order, so the strict comparison leaves the earlier line in place on a
      // tie. The winner can take over the cell because equal folded keys have the same hash.
      if (rank(line.value) < rank(stored.value)) slots_[cell] = offset + 1;
      break;
    }
  }
}

std::optional<std::string_view> LineIndex::get(std::string_view query) const {
  const std::uint64_t hash = fnv1a64({reinterpret_cast<const std::uint8_t*>(query.data()), query.size()});
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t cell = hash & mask; slots_[cell] != 0; cell = (cell + 1) & mask) {
    const Line line = line_at(text_, slots_[cell] - 1);
    // Folding maps byte to byte, so lengths must agree; this also keeps std::equal from reading
    // past the query.
    if (line.key.size() != query.size()) continue;
    if (std::equal(line.key.begin(), line.key.end(), query.begin(), [&](char stored, char wanted) {
          return fold_(static_cast<std::uint8_t>(stored)) == static_cast<std::uint8_t>(wanted);
        })) {
      return line.value;
    }
  }
  return std::nullopt;
}

std::uint64_t LineIndex::folded_hash(std::string_view key) const {
  std::uint64_t hash = kFnv1aOffset;
  for (const char c : key) {
    const std::uint8_t folded = fold_(static_cast<std::uint8_t>(c));
    // Chaining single bytes gives the same hash as one call over the whole folded key, which is
    // how get() hashes its query.
    hash = fnv1a64({&folded, 1}, hash);
  }
  return hash;
}

bool LineIndex::same_folded_key(std::string_view stored, std::string_view key) const {
  return stored.size() == key.size() &&
         std::equal(stored.begin(), stored.end(), key.begin(), [&](char a, char b) {
           return fold_(static_cast<std::uint8_t>(a)) == fold_(static_cast<std::uint8_t>(b));
         });
}

}  // namespace ime::inline_mix
