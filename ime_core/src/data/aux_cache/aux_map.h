#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "base/mapped_file.h"
#include "data/aux_cache/records.h"

namespace ime::aux_cache {

// One opened cache file: the read-only mapping and the offset and length of
// each section. Shared (never copied) by every view made from it; the file
// stays mapped while any holder remains.
//
// Accessors read in place. Their indexes come from a file that passed the
// open checks; an index outside its section is a programming error and stops
// the process rather than reading outside the mapping.
class AuxMap {
 public:
  struct Section {
    std::uint64_t offset;
    std::uint64_t length;
  };

  // `text_sections` were found valid UTF-8 when the file was opened.
  AuxMap(MappedFile file, std::vector<Section> sections, std::vector<bool> text_sections = {})
      : file_(std::move(file)), sections_(std::move(sections)), text_sections_(std::move(text_sections)) {}
  AuxMap(const AuxMap&) = delete;
  AuxMap& operator=(const AuxMap&) = delete;

  std::size_t section_count() const { return sections_.size(); }
  // Once the file's checks have read it (MappedFile::drop_resident_pages).
  void drop_resident_pages() const { file_.drop_resident_pages(); }
  std::span<const std::uint8_t> bytes(std::size_t s) const;
  std::uint64_t sec_len(std::size_t s) const { return section(s).length; }
  std::string_view str_section(std::size_t s) const;
  std::string_view str_slice(std::size_t s, std::uint64_t start, std::uint64_t end) const;

  Pair pair_at(std::size_t s, std::uint64_t i) const;
  std::uint64_t pair_len(std::size_t s) const { return sec_len(s) / 8; }
  std::uint32_t u32_at(std::size_t s, std::uint64_t i) const;
  std::uint64_t u32_len(std::size_t s) const { return sec_len(s) / 4; }
  Triple triple_at(std::size_t s, std::uint64_t i) const;
  std::uint64_t triple_len(std::size_t s) const { return sec_len(s) / 12; }
  std::uint64_t u64_at(std::size_t s, std::uint64_t i) const;
  std::uint64_t u64_len(std::size_t s) const { return sec_len(s) / 8; }
  Triple16 triple16_at(std::size_t s, std::uint64_t i) const;
  std::uint64_t triple16_len(std::size_t s) const { return sec_len(s) / 16; }

  // Keyed group (key section, pair section): the keys are valid UTF-8 and
  // every key range runs forwards between character boundaries; with
  // `sorted`, no key is greater than the key after it.
  bool validate_str_entries(std::size_t key_section, std::size_t pair_section, bool sorted) const;
  // Value records (12-byte triples or 16-byte triple16s, whose first fields
  // are offset and length) [first, last) against their text section: the
  // texts are valid UTF-8 and every range lies on character boundaries.
  bool validate_str_entries(std::size_t record_section, std::size_t record_size, std::size_t text_section,
                            std::uint64_t first, std::uint64_t last) const;

 private:
  const Section& section(std::size_t s) const;
  const std::uint8_t* record(std::size_t s, std::uint64_t i, std::size_t size) const;
  // Valid UTF-8, checked now unless the open already did.
  bool valid_text(std::size_t s) const;

  MappedFile file_;
  std::vector<Section> sections_;
  std::vector<bool> text_sections_;
};

}  // namespace ime::aux_cache
