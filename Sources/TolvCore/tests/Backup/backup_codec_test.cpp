/*
 * Checks the backup container both against itself and against independent implementations: gzip,
 * sha256sum and zlib. Inputs are compressed by the codec, then read back by it and by the tools,
 * which get them through a file. Broken inputs are mostly made from one good container by changing
 * or cutting chosen bytes, so that each reaches a particular check. The two programs must be
 * installed where QProcess can find them.
 */
#include "TolvCore/Backup/backup_codec.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <QProcess>

#include "Platform/Files/folders.h"

namespace tolv::core {
namespace {

using Error = BackupCodec::Error;

// The same seed gives the same bytes on every run, so a failure can be repeated.
std::string randomBytes(std::size_t size, unsigned seed) {
  std::mt19937 engine(seed);
  std::string bytes(size, '\0');
  for (auto& byte : bytes) byte = static_cast<char>(engine() & 0xFF);
  return bytes;
}

std::string gzipped(std::string_view bytes) {
  auto container = BackupCodec::gzip(bytes);
  EXPECT_TRUE(container);
  // On failure the error is recorded and an empty string returned, so the caller goes on without
  // reading an absent value.
  return container ? *container : std::string();
}

// Runs a program on a file holding `bytes`; its exit code and output.
std::pair<int, std::string> runOn(const char* program, const QStringList& arguments, std::string_view bytes) {
  // One fixed name, overwritten by each call, so calls must not overlap.
  const auto file = platform::Folders::applicationSupport() / "codec-input.gz";
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
  QProcess process;
  process.start(QString::fromLatin1(program), QStringList(arguments)
                                                  << QString::fromStdString(file.string()));
  EXPECT_TRUE(process.waitForFinished(30000));
  // The exit code is returned and not checked, leaving the caller to judge it.
  return {process.exitCode(), process.readAllStandardOutput().toStdString()};
}

TEST(BackupCodec, GzipOfNothingIsTheTwentyByteContainer) {
  // The length is given because the bytes contain zeros: without it the string would end after
  // three bytes.
  const std::string expected(
      "\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\xFF\x03\x00\x00\x00\x00\x00\x00\x00\x00\x00", 20);
  EXPECT_EQ(gzipped(""), expected);
  EXPECT_EQ(BackupCodec::ungzip(expected).value(), "");
}

TEST(BackupCodec, RoundTripsAndAgreesWithGzipItself) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The repeated letter shrinks to far less than its 700,000 bytes, so reading it back yields much
  // more than goes in. Random bytes hardly shrink, so there both sides are long.
  const Case cases[] = {
      {"text", "{\"v\":1,\"lang\":\"zh\"}"},
      {"one_byte", "x"},
      {"repetitive_over_many_buffers", std::string(700'000, 'a')},
      {"random_over_many_buffers", randomBytes(300'000, 7)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto container = gzipped(c.bytes);
    // The header is the same for every input: it carries no file name or time.
    EXPECT_EQ(container.substr(0, 10), std::string("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\xFF", 10));
    EXPECT_EQ(BackupCodec::ungzip(container).value(), c.bytes);
    EXPECT_EQ(runOn("gzip", {"-t"}, container).first, 0);
    const auto [code, output] = runOn("gzip", {"-dc"}, container);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(output, c.bytes);
  }
}

TEST(BackupCodec, ReadsOptionalHeaderFieldsOfOtherWriters) {
  const std::string payload = "payload with optional fields";
  const auto plain = gzipped(payload);
  // Drops the fixed ten-byte header and keeps the compressed data and the trailer, to be put
  // behind a header built by hand.
  const auto body = plain.substr(10);
  std::string header("\x1F\x8B\x08", 3);
  // All four optional fields are announced, 0x1E in total, and must then follow in the order the
  // format lays down: extra, name, comment, header checksum.
  header += static_cast<char>(0x04 | 0x08 | 0x10 | 0x02);
  header += std::string("\x12\x34\x56\x78\x00\x03", 6);
  header += std::string("\x03\x00xyz", 5);   // FEXTRA, three bytes
  // The length of 10 includes the written zero that ends the nine-letter name; the comment below
  // is counted in the same way, seven and one.
  header += std::string("name.json\0", 10);  // FNAME
  header += std::string("comment\0", 8);     // FCOMMENT
  header += "\xAB\xCD";                      // FHCRC, not checked
  EXPECT_EQ(BackupCodec::ungzip(header + body).value(), payload);
}

TEST(BackupCodec, RefusesBrokenContainersWithTheRightError) {
  const auto good = gzipped("some bytes worth compressing, some bytes worth compressing");
  auto withByte = [&](std::size_t at, char value) {
    auto bytes = good;
    bytes[at] = value;
    return bytes;
  };
  auto wrongIsize = good;
  // The trailer is eight bytes, the checksum and then the length. This changes the last byte of
  // the length, and size() - 8 below is the first byte of the checksum. Flipping a bit guarantees
  // a different value.
  wrongIsize[wrongIsize.size() - 1] ^= 0x40;
  auto flippedCrc = good;
  flippedCrc[flippedCrc.size() - 8] ^= 0x01;
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<Error> error;
  };
  // Eighteen bytes are too short even with a correct beginning, while nineteen get as far as the
  // format check. The extra field claims 255 bytes (FF 00, low byte first) with 12 left. The cut
  // body keeps the header, four bytes of data and the good trailer, so it is long enough to fail
  // only in decompression. A case without an error must be accepted.
  const Case cases[] = {
      {"eighteen_bytes", std::string(18, '\0'), Error::truncated},
      {"short_gzip_magic", good.substr(0, 18), Error::truncated},
      {"nineteen_not_gzip", std::string(19, 'x'), Error::notGzip},
      {"method_not_deflate", withByte(2, 7), Error::deflateFailed},
      {"name_without_zero", std::string("\x1F\x8B\x08\x08\0\0\0\0\0\xFF", 10) + std::string(12, 'n'),
       Error::truncated},
      {"extra_past_the_end", std::string("\x1F\x8B\x08\x04\0\0\0\0\0\xFF\xFF\x00", 12) + std::string(12, 'e'),
       Error::truncated},
      {"flipped_crc", flippedCrc, Error::checksumMismatch},
      {"wrong_isize_is_accepted", wrongIsize, std::nullopt},
      {"garbage_body", std::string("\x1F\x8B\x08\0\0\0\0\0\0\xFF", 10) + std::string(12, '\xFF'),
       Error::deflateFailed},
      {"cut_body", good.substr(0, 14) + good.substr(good.size() - 8), Error::deflateFailed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = BackupCodec::ungzip(c.bytes);
    if (c.error) {
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error(), *c.error);
    } else {
      EXPECT_TRUE(result);
    }
  }
}

TEST(BackupCodec, RefusesOutputBeyondTheLimit) {
  const auto bomb = gzipped(std::string(1 << 20, '\0'));
  EXPECT_LT(bomb.size(), 2000u);
  // The 1,048,576 zeros pass the limit of 100,000 and are refused, however small the container.
  // The limit is inclusive: one equal to the exact size is accepted below.
  const auto result = BackupCodec::ungzip(bomb, 100'000);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), Error::deflateFailed);
  EXPECT_TRUE(BackupCodec::ungzip(bomb, 1 << 20));
}

TEST(BackupCodec, ChecksumsMatchZlibAndSha256sum) {
  EXPECT_EQ(BackupCodec::crc32(""), 0u);
  // The published check value of CRC-32 for these nine digits.
  EXPECT_EQ(BackupCodec::crc32("123456789"), 0xCBF43926u);
  const auto random = randomBytes(10'000, 3);
  // The leading :: picks zlib's own function for comparison.
  EXPECT_EQ(BackupCodec::crc32(random),
            ::crc32(0, reinterpret_cast<const Bytef*>(random.data()), static_cast<uInt>(random.size())));
  const auto digest = BackupCodec::sha256Hex(random);
  EXPECT_EQ(digest.size(), 64u);
  EXPECT_EQ(digest.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(runOn("sha256sum", {}, random).second.substr(0, 64), digest);
  EXPECT_EQ(BackupCodec::sha256Hex("abc"),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(BackupCodec, DescribesEachErrorWithItsFixedText) {
  EXPECT_EQ(BackupCodec::description(Error::notGzip), "备份包不是 gzip 格式");
  EXPECT_EQ(BackupCodec::description(Error::truncated), "备份包被截断");
  EXPECT_EQ(BackupCodec::description(Error::checksumMismatch), "备份包校验失败");
  EXPECT_EQ(BackupCodec::description(Error::deflateFailed), "备份包解压失败");
}

}  // namespace
}  // namespace tolv::core
