#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ime {

// A sorted map from byte strings to byte strings stored as one block and
// read in place, so that a table built once can be written to a file and
// mapped back without being parsed. The block, all integers little-endian:
//
//   u32 n, u32 key bytes K, u32 value bytes V, u32 0
//   n + 1 u32 key starts (the first 0, the last K)
//   n + 1 u32 value starts (the first 0, the last V)
//   the K key bytes, then the V value bytes
//
// Key i is [start i, start i + 1) of the key bytes, its value the same range
// of the value bytes. Keys are strictly ascending in byte order (a proper
// prefix first), so each key is there once and lookups bisect.
class KeyedBlock {
 public:
  // Collects entries in ascending key order and lays out their block.
  class Builder {
   public:
    // A key not above the previous one is a caller error and stops the
    // process.
    void add(std::string_view key, std::span<const std::uint8_t> value);
    void add(std::string_view key, std::string_view value);
    std::vector<std::uint8_t> finish() const;

   private:
    std::vector<std::uint32_t> key_starts_{0};
    std::vector<std::uint32_t> value_starts_{0};
    std::string keys_;
    std::vector<std::uint8_t> values_;
  };

  KeyedBlock() = default;

  // A view of the block when its layout holds: the sizes add up to the
  // block's length, starts run forwards inside their bytes and the keys
  // ascend strictly; none otherwise. The bytes must outlive the view.
  static std::optional<KeyedBlock> view(std::span<const std::uint8_t> block);

  std::size_t size() const { return count_; }
  std::string_view key(std::size_t i) const;
  std::span<const std::uint8_t> value(std::size_t i) const;
  std::string_view value_text(std::size_t i) const;
  // The index of the key, or none.
  std::optional<std::size_t> find(std::string_view key) const;
  // The value of the key; empty when the key is missing.
  std::span<const std::uint8_t> get(std::string_view key) const;

 private:
  std::uint32_t start_at(std::size_t table, std::size_t i) const;

  std::span<const std::uint8_t> starts_;  // key starts, then value starts
  std::string_view keys_;
  std::span<const std::uint8_t> values_;
  std::size_t count_ = 0;
};

}  // namespace ime
