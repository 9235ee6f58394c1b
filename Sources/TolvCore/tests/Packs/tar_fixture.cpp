/*
 * Assembles tar and gzip bytes in memory, field by field, so that a test can bend a single field
 * and keep the rest well formed. TarBuilder's header() renders one block, and add(), raw() and
 * end() append to the same string, so call order is archive order. gzipMember() is independent of
 * the builder and wraps whatever bytes it gets. scratchFolder() works only while a test is
 * running, because it takes its name from that test.
 */
#include "TolvCore/tests/Packs/tar_fixture.h"

#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <iterator>
#include <stdexcept>

#include <gtest/gtest.h>

namespace tolv::core::testing {
namespace {

// Overwrites in place and adds no terminator; the zeros already in the block end short fields. The
// text must end within the block, or the string grows past 512 bytes.
void put(std::string& block, std::size_t offset, std::string_view text) {
  block.replace(offset, text.size(), text);
}

// The width is a minimum: octal(5, 11) gives "00000000005", while a larger value takes more digits
// and would run into the next field.
std::string octal(std::uint64_t value, int digits) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%0*llo", digits, static_cast<unsigned long long>(value));
  return buffer;
}

void littleEndian32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

std::string TarBuilder::header(const Entry& entry) {
  std::string block(512, '\0');
  put(block, 0, entry.name.substr(0, 100));
  put(block, 100, "0000644");
  put(block, 108, "0000000");
  put(block, 116, "0000000");
  // Eleven digits leave the twelfth byte NUL. An override changes only this field, so the stated
  // size can disagree with the data that add() appends.
  put(block, 124, entry.sizeField ? entry.sizeField->substr(0, 12) : octal(entry.data.size(), 11));
  put(block, 136, "14670000000");
  // The checksum is defined over a header whose checksum field holds eight spaces, so they must be
  // in place before the sum.
  put(block, 148, "        ");
  block[156] = entry.typeflag;
  if (!entry.magic.empty()) {
    put(block, 257, entry.magic);
    put(block, 263, "00");
  }
  put(block, 345, entry.prefix.substr(0, 155));
  std::uint64_t sum = 0;
  // The cast makes byte 0xE8 add 232; a signed char would subtract 24.
  for (const char c : block) sum += static_cast<unsigned char>(c);
  std::string field;
  // Each form fills all eight bytes, replacing the spaces. Six digits are enough: 512 * 255 is
  // 377000 in octal.
  switch (entry.checksum) {
    case Checksum::standard:
      field = octal(sum, 6) + std::string(1, '\0') + " ";
      break;
    case Checksum::leadingSpace:
      field = " " + octal(sum, 6) + std::string(1, '\0');
      break;
    case Checksum::sevenDigits:
      field = octal(sum, 7) + std::string(1, '\0');
      break;
    case Checksum::offByOne:
      field = octal(sum + 1, 6) + std::string(1, '\0') + " ";
      break;
  }
  put(block, 148, field);
  return block;
}

TarBuilder& TarBuilder::add(const Entry& entry) {
  bytes_ += header(entry);
  bytes_ += entry.data;
  // The outer modulo matters for whole blocks: 5 bytes get 507 zeros, but 0 or 512 bytes get none.
  bytes_.append((512 - entry.data.size() % 512) % 512, '\0');
  return *this;
}

TarBuilder& TarBuilder::raw(std::string_view bytes) {
  bytes_ += bytes;
  return *this;
}

TarBuilder& TarBuilder::end() {
  bytes_.append(1024, '\0');
  return *this;
}

std::string TarBuilder::paxRecord(std::string_view key, std::string_view value) {
  const auto body = " " + std::string(key) + "=" + std::string(value) + "\n";
  // The length counts its own digits, hence the search. For "path" and "abc" the body has 10
  // bytes: 11 fails because 2 + 10 is 12, and 12 fits.
  auto length = body.size() + 1;
  while (std::to_string(length).size() + body.size() != length) ++length;
  return std::to_string(length) + body;
}

std::string gzipMember(std::string_view data, const GzipOptions& options) {
  std::string out = {'\x1f', '\x8b', '\x08', '\0', '\0', '\0', '\0', '\0', '\0', '\x03'};
  unsigned char flags = 0;
  if (options.extra) {
    flags |= 0x04;
    out += static_cast<char>(options.extra->size() & 0xFF);
    out += static_cast<char>(options.extra->size() >> 8);
    out += *options.extra;
  }
  if (options.name) flags |= 0x08, out += *options.name + std::string(1, '\0');
  if (options.comment) flags |= 0x10, out += *options.comment + std::string(1, '\0');
  // Byte 3 was a placeholder until the optional fields were known. It must be set before the
  // header CRC, which covers it.
  out[3] = static_cast<char>(flags | (options.headerCrc ? 0x02 : 0));
  if (options.headerCrc) {
    const auto crc = crc32(0, reinterpret_cast<const Bytef*>(out.data()), static_cast<uInt>(out.size()));
    out += static_cast<char>(crc & 0xFF);
    out += static_cast<char>((crc >> 8) & 0xFF);
  }
  z_stream z{};
  // Negative window bits select raw deflate, since the gzip header and trailer are written by hand
  // here.
  if (deflateInit2(&z, options.level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2");
  }
  // A buffer of deflateBound size lets a single Z_FINISH call complete the stream.
  std::string compressed(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(compressed.data());
  z.avail_out = static_cast<uInt>(compressed.size());
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
  compressed.resize(z.total_out);
  deflateEnd(&z);
  out += compressed;
  const auto crc = crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
  // The trailer describes the uncompressed data. Corrupting it flips each CRC bit and adds one to
  // the size, so both checks fail.
  littleEndian32(out, options.corruptTrailer ? crc ^ 0xFFFFFFFFu : static_cast<std::uint32_t>(crc));
  littleEndian32(out, static_cast<std::uint32_t>(data.size() + (options.corruptTrailer ? 1 : 0)));
  return out;
}

std::filesystem::path scratchFolder(std::string_view prefix) {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  auto folder =
      std::filesystem::temp_directory_path() / (std::string(prefix) + "-" + std::to_string(::getpid()) + "-" +
                                                test->test_suite_name() + "." + test->name());
  // Clears leftovers and creates nothing: the returned path does not exist until something is
  // written there.
  std::filesystem::remove_all(folder);
  return folder;
}

}  // namespace tolv::core::testing
