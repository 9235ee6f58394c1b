/*
 * Typed reads are served straight from the mapped file, with no copy of a section made. An index
 * or slice out of range is treated as a caller's error and ends in fatal, whereas the validate
 * functions report bad contents by returning false. Running them first is what lets offsets taken
 * from the file be used for slicing.
 */
#include "data/aux_cache/aux_map.h"

#include "base/fatal.h"
#include "base/little_endian.h"
#include "text/utf8.h"

namespace ime::aux_cache {

const AuxMap::Section& AuxMap::section(std::size_t s) const {
  if (s >= sections_.size()) fatal("cache section index out of range");
  return sections_[s];
}

std::span<const std::uint8_t> AuxMap::bytes(std::size_t s) const {
  const Section& sec = section(s);
  return file_.bytes().subspan(sec.offset, sec.length);
}

std::string_view AuxMap::str_section(std::size_t s) const {
  const auto b = bytes(s);
  return {reinterpret_cast<const char*>(b.data()), b.size()};
}

// Positions are bytes within the section, and equal ones give an empty view. Character boundaries
// are not checked here.
std::string_view AuxMap::str_slice(std::size_t s, std::uint64_t start, std::uint64_t end) const {
  const std::string_view text = str_section(s);
  if (start > end || end > text.size()) fatal("cache text slice out of range");
  return text.substr(start, end - start);
}

const std::uint8_t* AuxMap::record(std::size_t s, std::uint64_t i, std::size_t size) const {
  const Section& sec = section(s);
  // Dividing avoids the overflow that i * size could have, and leaves out an incomplete record at
  // the end: 20 bytes of 8-byte records allow only indexes 0 and 1. The size must not be zero.
  if (i >= sec.length / size) fatal("cache record index out of range");
  return file_.bytes().data() + sec.offset + i * size;
}

Pair AuxMap::pair_at(std::size_t s, std::uint64_t i) const {
  const std::uint8_t* at = record(s, i, 8);
  return {load_le<std::uint32_t>(at), load_le<std::uint32_t>(at + 4)};
}

std::uint32_t AuxMap::u32_at(std::size_t s, std::uint64_t i) const {
  return load_le<std::uint32_t>(record(s, i, 4));
}

Triple AuxMap::triple_at(std::size_t s, std::uint64_t i) const {
  const std::uint8_t* at = record(s, i, 12);
  return {load_le<std::uint32_t>(at), load_le<std::uint32_t>(at + 4), load_le<std::uint32_t>(at + 8)};
}

std::uint64_t AuxMap::u64_at(std::size_t s, std::uint64_t i) const {
  return load_le<std::uint64_t>(record(s, i, 8));
}

// Two u32 values at bytes 0 and 4, then a u64 at byte 8.
Triple16 AuxMap::triple16_at(std::size_t s, std::uint64_t i) const {
  const std::uint8_t* at = record(s, i, 16);
  return {load_le<std::uint32_t>(at), load_le<std::uint32_t>(at + 4), load_le<std::uint64_t>(at + 8)};
}

bool AuxMap::valid_text(std::size_t s) const {
  // The flag set on opening saves a second scan; a section without it is scanned on every call.
  return (s < text_sections_.size() && text_sections_[s]) || utf8::is_valid(str_section(s));
}

bool AuxMap::validate_str_entries(std::size_t key_section, std::size_t pair_section, bool sorted) const {
  const std::string_view keys = str_section(key_section);
  if (!valid_text(key_section)) return false;
  // Read in one pass over the section: caches hold millions of keys.
  const std::uint8_t* pairs = bytes(pair_section).data();
  const std::uint64_t count = pair_len(pair_section);
  std::string_view previous;
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint64_t start = load_le<std::uint32_t>(pairs + 8 * i);
    // An entry stores only its start, so a key runs to the next entry's start and the last one to
    // the end of the text. Starts 0, 2, 5 in 9 bytes give keys of 2, 3 and 4 bytes.
    const std::uint64_t end = i + 1 < count ? load_le<std::uint32_t>(pairs + 8 * (i + 1)) : keys.size();
    if (end < start || !is_char_boundary(keys, start) || !is_char_boundary(keys, end)) return false;
    const std::string_view key = keys.substr(start, end - start);
    // Equal neighbours pass; only a falling key fails.
    if (sorted && key < previous) return false;
    previous = key;
  }
  return true;
}

// Checks records [first, last), each beginning with a u32 offset and a u32 length, so record_size
// must be at least 8. A range past the section's records ends in fatal, not false.
bool AuxMap::validate_str_entries(std::size_t record_section, std::size_t record_size,
                                  std::size_t text_section, std::uint64_t first, std::uint64_t last) const {
  const std::string_view texts = str_section(text_section);
  if (!valid_text(text_section)) return false;
  for (std::uint64_t i = first; i < last; ++i) {
    const std::uint8_t* at = record(record_section, i, record_size);
    // Widening to 64 bits keeps offset plus length from wrapping back into the text.
    const std::uint64_t offset = load_le<std::uint32_t>(at);
    const std::uint64_t end = offset + load_le<std::uint32_t>(at + 4);
    if (!is_char_boundary(texts, offset) || !is_char_boundary(texts, end)) return false;
  }
  return true;
}

}  // namespace ime::aux_cache
