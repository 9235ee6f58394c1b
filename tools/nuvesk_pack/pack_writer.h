#pragma once

// Writes resource packs in the format nuvesk_ocr reads (see
// nuvesk_ocr/src/arsenal/pack_format.md), for tests and tools. The library
// itself never writes a pack.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "nuvesk_result.h"

namespace nuvesk::ocr {

class PackWriter {
 public:
  explicit PackWriter(std::string pack_name);

  // Adds an entry; bodies are laid out in the order they are added. Refuses
  // a name that is empty, over 127 bytes or holds a NUL.
  common::Status add(std::string name, std::span<const std::uint8_t> body);
  common::Status add(std::string name, std::string_view body);

  // Adds the "all_md5" entry: name TAB lower-case MD5 TAB ... for every
  // entry added so far.
  common::Status add_digest_table();

  // Sets the key field that marks an enciphered pack (empty: plain pack).
  void set_key_field(std::string key) { key_ = std::move(key); }

  // The whole pack file. Refuses a pack name or key that does not fit its
  // field, or a pack too large for 32-bit offsets.
  common::Result<std::vector<std::uint8_t>> bytes() const;
  common::Status write(const std::filesystem::path& path) const;

 private:
  struct Entry {
    std::string name;
    std::vector<std::uint8_t> body;
  };

  std::string pack_name_;
  std::string key_;
  std::vector<Entry> entries_;
};

}  // namespace nuvesk::ocr
