/*
 * Collects named bodies in memory and lays them out as one pack: a header, one fixed-size record
 * per entry, then the bodies back to back. Nothing is laid out until bytes() runs, which sizes a
 * zeroed buffer and writes each field at its offset; write() puts that result in a file. The
 * digest table is an ordinary entry computed from those present at the time, so it has to be added
 * after the entries it should cover.
 */
#include "pack_writer.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>

#include <openssl/evp.h>

namespace nuvesk::ocr {
namespace {

// The entry count is at 4, the pack name at 8, the key at 392 and the sum at 520, which ends the
// header at 524.
constexpr std::size_t kHeaderSize = 524;
// Body size at 0, body offset at 8 and the name at 12: 12 + 128 = 140.
constexpr std::size_t kEntryHeaderSize = 140;
constexpr std::size_t kEntryNameSize = 128;
constexpr std::size_t kPackNameSize = 384;
constexpr std::size_t kKeySize = 128;

// Stores the low byte first whatever the host's byte order.
void put_u32(std::vector<std::uint8_t>& out, std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Writes no terminator and checks no length: the zeroed buffer supplies the one, fits_field() must
// have settled the other.
void put_text(std::vector<std::uint8_t>& out, std::size_t offset, std::string_view text) {
  std::memcpy(out.data() + offset, text.data(), text.size());
}

// The strict comparison leaves at least one zero byte after the text.
bool fits_field(std::string_view text, std::size_t field_size) {
  return text.size() < field_size && text.find('\0') == std::string_view::npos;
}

std::string md5_hex(std::span<const std::uint8_t> bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < length; ++i) {
    text += kHex[digest[i] >> 4];
    text += kHex[digest[i] & 0x0F];
  }
  return text;
}

}  // namespace

PackWriter::PackWriter(std::string pack_name) : pack_name_(std::move(pack_name)) {}

common::Status PackWriter::add(std::string name, std::span<const std::uint8_t> body) {
  if (name.empty() || !fits_field(name, kEntryNameSize)) {
    return common::fail("pack entry name must be 1 to 127 bytes without NUL");
  }
  entries_.push_back(Entry{std::move(name), {body.begin(), body.end()}});
  return {};
}

common::Status PackWriter::add(std::string name, std::string_view body) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(body.data());
  return add(std::move(name), std::span<const std::uint8_t>(data, body.size()));
}

common::Status PackWriter::add_digest_table() {
  std::string table;
  // The table is complete before it is added, so it never lists itself.
  for (const Entry& entry : entries_) {
    if (!table.empty()) table += '\t';
    table += entry.name + '\t' + md5_hex(entry.body);
  }
  return add("all_md5", table);
}

common::Result<std::vector<std::uint8_t>> PackWriter::bytes() const {
  if (!fits_field(pack_name_, kPackNameSize)) return common::fail("pack name too long");
  if (!fits_field(key_, kKeySize)) return common::fail("pack key too long");
  // Summed before anything is narrowed to 32 bits, so once the check passes, the casts below lose
  // nothing.
  std::size_t total = kHeaderSize + kEntryHeaderSize * entries_.size();
  for (const Entry& entry : entries_) total += entry.body.size();
  if (total > std::numeric_limits<std::uint32_t>::max()) {
    return common::fail("pack too large for 32-bit offsets");
  }

  std::vector<std::uint8_t> out(total, 0);
  put_u32(out, 4, static_cast<std::uint32_t>(entries_.size()));
  put_text(out, 8, pack_name_);
  put_text(out, 392, key_);
  // Bodies begin after the last record: with two entries at 524 + 280 = 804.
  std::size_t body_offset = kHeaderSize + kEntryHeaderSize * entries_.size();
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Entry& entry = entries_[i];
    const std::size_t head = kHeaderSize + kEntryHeaderSize * i;
    put_u32(out, head, static_cast<std::uint32_t>(entry.body.size()));
    put_u32(out, head + 8, static_cast<std::uint32_t>(body_offset));
    put_text(out, head + 12, entry.name);
    std::copy(entry.body.begin(), entry.body.end(), out.begin() + body_offset);
    body_offset += entry.body.size();
  }
  // Covers the records and bodies but not the header, so it must come after both are written. It
  // wraps modulo 2^32.
  std::uint32_t sum = 0;
  for (std::size_t i = kHeaderSize; i < out.size(); ++i) sum += out[i];
  put_u32(out, 520, sum);
  return out;
}

common::Status PackWriter::write(const std::filesystem::path& path) const {
  common::Result<std::vector<std::uint8_t>> pack = bytes();
  if (!pack) return pack.error();
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(pack->data()),
             static_cast<std::streamsize>(pack->size()));
  // Closing first flushes the stream, so the one check below catches a failed open, write or
  // flush.
  file.close();
  if (!file) return common::fail("cannot write pack " + path.string());
  return {};
}

}  // namespace nuvesk::ocr
