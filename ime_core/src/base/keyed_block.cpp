/*
 * Builds and reads a sorted key-value table held in one block of bytes. The builder gathers keys
 * and values in two running buffers with their end positions, and finish joins these behind a
 * header. Reading starts at view, which checks the whole layout once; the accessors then slice by
 * the stored starts without checking again, so an index must be below the entry count. Lookups
 * bisect over the keys.
 */
#include "base/keyed_block.h"

#include <cstring>
#include <limits>

#include "base/fatal.h"
#include "base/index_search.h"
#include "base/little_endian.h"

namespace ime {
namespace {

constexpr std::size_t kHeaderSize = 16;

std::uint32_t checked_u32(std::size_t value) {
  if (value > std::numeric_limits<std::uint32_t>::max()) fatal("keyed block beyond 4 GiB");
  return static_cast<std::uint32_t>(value);
}

}  // namespace

void KeyedBlock::Builder::add(std::string_view key, std::span<const std::uint8_t> value) {
  // The last start is where the next key will go, so the previous key begins at the one before it:
  // after "ab" and "c" the starts are 0, 2, 3 and the previous key is the text from 2. With no
  // entry yet the comparison is skipped, which lets the first key be empty.
  const std::string_view previous =
      std::string_view(keys_).substr(key_starts_.size() >= 2 ? key_starts_[key_starts_.size() - 2] : 0);
  if (key_starts_.size() >= 2 && key <= previous) fatal("keyed block keys out of order");
  keys_ += key;
  values_.insert(values_.end(), value.begin(), value.end());
  key_starts_.push_back(checked_u32(keys_.size()));
  value_starts_.push_back(checked_u32(values_.size()));
}

void KeyedBlock::Builder::add(std::string_view key, std::string_view value) {
  add(key, {reinterpret_cast<const std::uint8_t*>(value.data()), value.size()});
}

std::vector<std::uint8_t> KeyedBlock::Builder::finish() const {
  std::vector<std::uint8_t> block;
  // With no entries this is 24 bytes: the header and one zero start per table.
  block.reserve(kHeaderSize + 8 * key_starts_.size() + keys_.size() + values_.size());
  append_le(block, checked_u32(key_starts_.size() - 1));
  append_le(block, checked_u32(keys_.size()));
  append_le(block, checked_u32(values_.size()));
  append_le(block, std::uint32_t{0});
  for (const std::uint32_t start : key_starts_) append_le(block, start);
  for (const std::uint32_t start : value_starts_) append_le(block, start);
  block.insert(block.end(), keys_.begin(), keys_.end());
  block.insert(block.end(), values_.begin(), values_.end());
  return block;
}

std::optional<KeyedBlock> KeyedBlock::view(std::span<const std::uint8_t> block) {
  if (block.size() < kHeaderSize) return std::nullopt;
  const std::uint64_t count = load_le<std::uint32_t>(block.data());
  const std::uint64_t key_bytes = load_le<std::uint32_t>(block.data() + 4);
  const std::uint64_t value_bytes = load_le<std::uint32_t>(block.data() + 8);
  if (load_le<std::uint32_t>(block.data() + 12) != 0) return std::nullopt;
  // The 64-bit counts keep this sum from wrapping. Two entries need 24 bytes of starts.
  const std::uint64_t starts = 2 * 4 * (count + 1);
  if (block.size() != kHeaderSize + starts + key_bytes + value_bytes) return std::nullopt;

  KeyedBlock view;
  view.count_ = static_cast<std::size_t>(count);
  view.starts_ = block.subspan(kHeaderSize, starts);
  view.keys_ = {reinterpret_cast<const char*>(block.data() + kHeaderSize + starts), key_bytes};
  view.values_ = block.subspan(kHeaderSize + starts + key_bytes);
  // Fixed ends and no backward step put every start inside its bytes. This must come before the
  // key comparison below, which slices by these starts.
  for (const auto& [table, total] : {std::pair{0, key_bytes}, std::pair{1, value_bytes}}) {
    if (view.start_at(table, 0) != 0 || view.start_at(table, view.count_) != total) return std::nullopt;
    for (std::size_t i = 0; i < view.count_; ++i) {
      if (view.start_at(table, i) > view.start_at(table, i + 1)) return std::nullopt;
    }
  }
  for (std::size_t i = 1; i < view.count_; ++i) {
    if (!(view.key(i - 1) < view.key(i))) return std::nullopt;
  }
  return view;
}

std::uint32_t KeyedBlock::start_at(std::size_t table, std::size_t i) const {
  // Table 0 is the keys, 1 the values. With two entries, the first value start is at byte 12.
  return load_le<std::uint32_t>(starts_.data() + 4 * (table * (count_ + 1) + i));
}

std::string_view KeyedBlock::key(std::size_t i) const {
  const std::uint32_t start = start_at(0, i);
  return keys_.substr(start, start_at(0, i + 1) - start);
}

std::span<const std::uint8_t> KeyedBlock::value(std::size_t i) const {
  const std::uint32_t start = start_at(1, i);
  return values_.subspan(start, start_at(1, i + 1) - start);
}

std::string_view KeyedBlock::value_text(std::size_t i) const {
  const auto bytes = value(i);
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::optional<std::size_t> KeyedBlock::find(std::string_view wanted) const {
  const std::size_t at = first_where_not(std::size_t{0}, count_, [&](std::size_t i) { return key(i) < wanted; });
  // The search may stop at a larger key: "b" among "a" and "c" gives index 1, hence the equality
  // test.
  if (at == count_ || key(at) != wanted) return std::nullopt;
  return at;
}

std::span<const std::uint8_t> KeyedBlock::get(std::string_view wanted) const {
  const auto at = find(wanted);
  // A stored empty value looks the same as a missing key here; find tells them apart.
  return at ? value(*at) : std::span<const std::uint8_t>();
}

}  // namespace ime
