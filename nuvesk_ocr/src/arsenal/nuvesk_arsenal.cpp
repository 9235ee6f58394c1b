/*
 * Reads a whole pack file into one owned buffer, checks it, and then answers lookups by name from
 * two maps. Control runs from c_file::read to load, which tests the header and byte sum before it
 * walks the entry table, and on to read_md5, which fills the digest map. Entry headers keep only
 * offsets and sizes, so the bodies handed out are views into that shared buffer and depend on it
 * staying in place.
 */
#include "arsenal/nuvesk_arsenal.h"

#include <cstring>
#include <filesystem>
#include <fstream>

namespace nuvesk::ocr::nuvesk_arsenal {
namespace {

// One header, one entry header and one further byte: 524 + 140 + 1 = 665.
constexpr std::size_t kMinimumPackSize = 665;
constexpr std::size_t kCountOffset = 4;
constexpr std::size_t kNameOffset = 8;
constexpr std::size_t kPackNameSize = 384;
constexpr std::size_t kKeyOffset = 392;
constexpr std::size_t kSumOffset = 520;
constexpr std::size_t kMaxExpectedNameSize = 127;

std::uint32_t read_u32(std::span<const std::uint8_t> bytes, std::size_t offset) {
  // Each byte is widened before its shift, because a plain byte promotes to signed int and a top
  // byte of 0x80 or more would reach the sign bit at 24. Bounds are the caller's duty.
  return static_cast<std::uint32_t>(bytes[offset]) |
         static_cast<std::uint32_t>(bytes[offset + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[offset + 2]) << 16 |
         static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

// The text of a NUL-ended field, or nothing when the field holds no NUL.
std::optional<std::string> field_text(std::span<const std::uint8_t> field) {
  const auto* begin = reinterpret_cast<const char*>(field.data());
  const void* nul = std::memchr(begin, '\0', field.size());
  if (nul == nullptr) return std::nullopt;
  return std::string(begin, static_cast<const char*>(nul));
}

std::uint32_t byte_sum(std::span<const std::uint8_t> bytes) {
  std::uint32_t sum = 0;
  for (std::uint8_t b : bytes) sum += b;
  return sum;
}

// The next TAB-ended field of `text` from `pos`; moves `pos` past the TAB.
std::string_view next_field(std::string_view text, std::size_t& pos) {
  // The end of the text and an empty field look the same to the caller. With "a\tb" the calls give
  // "a" (pos 2), "b" (pos 3), then empty.
  if (pos >= text.size()) return {};
  const std::size_t tab = text.find('\t', pos);
  const std::size_t end = tab == std::string_view::npos ? text.size() : tab;
  const std::string_view field = text.substr(pos, end - pos);
  pos = tab == std::string_view::npos ? text.size() : tab + 1;
  return field;
}

}  // namespace

void c_buf::reset() {
  data_.reset();
  size_ = 0;
}

void c_buf::allocate(std::size_t size) {
  data_ = std::make_unique<std::uint8_t[]>(size);
  size_ = size;
}

bool c_file::read(const std::string& path, c_buf& buffer) {
  if (path.empty()) return false;
  buffer.reset();
  // A directory opens as a stream too, with a meaningless size.
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  std::ifstream stream(path, std::ios::binary | std::ios::ate);
  if (!stream) return false;
  // Opening with ate puts the position at the end, so it is the file size; a failed tellg gives -1
  // and is refused with the empty file.
  const std::streamoff size = stream.tellg();
  if (size <= 0) return false;
  stream.seekg(0);
  buffer.allocate(static_cast<std::size_t>(size));
  stream.read(reinterpret_cast<char*>(buffer.data()), size);
  if (stream.gcount() != size) {
    buffer.reset();
    return false;
  }
  return buffer.valid();
}

bool c_in_pack_file::valid() const { return !entries_.empty() && file_.valid(); }

void c_in_pack_file::reset() {
  c_pack_file::reset();
  entries_.clear();
  file_.reset();
}

bool c_in_pack_file::load(const std::string& expected_name) {
  if (valid()) return false;
  // The size test comes first because the header reads below use fixed offsets without checking
  // bounds.
  if (!file_.valid() || file_.size() < kMinimumPackSize) return false;
  if (expected_name.empty() || expected_name.size() > kMaxExpectedNameSize) return false;

  const std::span<const std::uint8_t> bytes = file_.bytes();
  const std::optional<std::string> name = field_text(bytes.subspan(kNameOffset, kPackNameSize));
  if (!name || *name != expected_name) return false;
  if (byte_sum(bytes.subspan(kHeaderSize)) != read_u32(bytes, kSumOffset)) return false;
  // An enciphered pack carries a key; its bodies cannot be read here.
  if (bytes[kKeyOffset] != 0) return false;

  const std::uint64_t count = read_u32(bytes, kCountOffset);
  // The product needs 64 bits: a count of 30678338 times 140 would wrap to 24 in 32 bits and pass.
  if (kHeaderSize + count * kEntryHeaderSize > bytes.size()) return false;

  std::map<std::string, t_s_blk_head, std::less<>> entries;
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::span<const std::uint8_t> raw =
        bytes.subspan(kHeaderSize + static_cast<std::size_t>(i) * kEntryHeaderSize,
                      kEntryHeaderSize);
    t_s_blk_head head;
    head.size = read_u32(raw, 0);
    head.unused = read_u32(raw, 4);
    head.offset = read_u32(raw, 8);
    std::optional<std::string> entry_name = field_text(raw.subspan(12, kNameFieldSize));
    if (!entry_name) return false;
    // entry() cuts this range out without testing it again. The 64-bit sum keeps a large offset
    // from wrapping past the test.
    if (static_cast<std::uint64_t>(head.offset) + head.size > bytes.size()) return false;
    head.name = *entry_name;
    // emplace keeps the entry already there, so the first of several equal names wins.
    entries.emplace(std::move(*entry_name), std::move(head));
  }
  if (entries.empty()) return false;
  // Filled only after the whole table passed, so a refused pack leaves no entries. It must precede
  // read_md5, which finds its table through entry().
  entries_ = std::move(entries);
  read_md5();
  return valid();
}

bool c_in_pack_file::open(const std::string& path, const std::string& expected_name) {
  return c_file::read(path, file_) && load(expected_name);
}

void c_in_pack_file::read_md5() {
  const std::optional<std::span<const std::uint8_t>> body = entry("all_md5");
  if (!body || body->empty()) return;
  const std::string_view text(reinterpret_cast<const char*>(body->data()), body->size());
  std::size_t pos = 0;
  for (;;) {
    const std::string_view name = next_field(text, pos);
    const std::string_view digest = next_field(text, pos);
    if (name.empty() || digest.empty()) return;
    // Unlike entries, a later digest for the same name replaces the earlier one.
    digests_.insert_or_assign(std::string(name), std::string(digest));
  }
}

int c_in_pack_file::get_ability_detail(std::vector<std::string>& abilities) const {
  const std::optional<std::span<const std::uint8_t>> body = entry("ability_details");
  if (!body) return 0;
  // A trailing partial record is skipped: a 130-byte body gives records at 0 and 64 only.
  for (std::size_t at = 0; at + kAbilityRecordSize <= body->size(); at += kAbilityRecordSize) {
    const auto* record = reinterpret_cast<const char*>(body->data() + at);
    // strnlen stops at the record's end, so a name filling all 64 bytes needs no NUL.
    abilities.emplace_back(record, strnlen(record, kAbilityRecordSize));
  }
  return 0;
}

const c_in_pack_file::t_s_blk_head* c_in_pack_file::entry_header(std::string_view name) const {
  const auto found = entries_.find(name);
  return found == entries_.end() ? nullptr : &found->second;
}

std::optional<std::span<const std::uint8_t>> c_in_pack_file::entry(std::string_view name) const {
  const t_s_blk_head* head = entry_header(name);
  if (head == nullptr) return std::nullopt;
  // An entry of size 0 gives an empty span, which differs from the nullopt of an absent name.
  return file_.bytes().subspan(head->offset, head->size);
}

std::optional<std::string_view> c_in_pack_file::digest(std::string_view name) const {
  const auto found = digests_.find(name);
  if (found == digests_.end()) return std::nullopt;
  return std::string_view(found->second);
}

}  // namespace nuvesk::ocr::nuvesk_arsenal
