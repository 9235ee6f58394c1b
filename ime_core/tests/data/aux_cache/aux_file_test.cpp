/*
 * Writes small cache files with save_generic and reads them back with open_generic, checking the
 * byte layout, the refusal reported for damaged input, and what a rewrite does to maps that are
 * already open. The helpers fix the magic, version 2 and fingerprint 77 on both sides, so a plain
 * round trip matches and a test breaks it by patching raw bytes. Tests that need the reason for a
 * refusal go through open_map; the others use open, which turns a refusal into null.
 */
#include "data/aux_cache/aux_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace ime::aux_cache {
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::uint32_t kMagic = magic_of("TEST");

Bytes text(std::string_view t) { return Bytes(t.begin(), t.end()); }

bool save(const std::filesystem::path& path, const std::vector<Bytes>& sections,
          std::uint64_t fingerprint = 77) {
  // The spans borrow the bytes of sections, so that vector has to stay alive until save_generic
  // returns.
  std::vector<std::span<const std::uint8_t>> spans(sections.begin(), sections.end());
  return save_generic(path, kMagic, 2, fingerprint, spans);
}

OpenedMap open_map(const std::filesystem::path& path, std::size_t n = 2,
                   std::initializer_list<std::size_t> strings = {0}) {
  return open_generic(path, kMagic, 2, 77, n, strings);
}

std::shared_ptr<const AuxMap> open(const std::filesystem::path& path, std::size_t n = 2) {
  auto map = open_map(path, n);
  return map ? *map : nullptr;
}

// Directory order is unspecified, so comparing the result with a fixed list works only while at
// most one entry is expected.
std::vector<std::string> leftovers(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
  return names;
}

TEST(AuxFile, SectionsStartAtMultiplesOfEightWithNothingAfterTheLast) {
  const testing::TempDir dir;
  save(dir / "a.aux", {text("abcde"), text("xyz")});
  const Bytes bytes = testing::read_bytes(dir / "a.aux");
  // Header 24 + two lengths 16; section 0 at 40 (5 bytes), padding to 48, section 1 at 48.
  ASSERT_EQ(bytes.size(), 51u);
  EXPECT_EQ(std::memcmp(bytes.data(), "TEST", 4), 0);
  EXPECT_EQ(bytes[24], 5);
  EXPECT_EQ(bytes[32], 3);
  EXPECT_EQ(std::string(bytes.begin() + 40, bytes.begin() + 45), "abcde");
  EXPECT_EQ((Bytes{bytes.begin() + 45, bytes.begin() + 48}), (Bytes{0, 0, 0}));
  EXPECT_EQ(std::string(bytes.begin() + 48, bytes.end()), "xyz");

  const auto map = open(dir / "a.aux");
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->str_section(0), "abcde");
  // The last argument is an end, not a length: bytes 1 and 2 of "abcde" are "bc", while a length
  // of 3 would give "bcd".
  EXPECT_EQ(map->str_slice(0, 1, 3), "bc");
  EXPECT_EQ(map->str_section(1), "xyz");
  EXPECT_EQ(leftovers(dir.path()), std::vector<std::string>{"a.aux"});
}

TEST(AuxFile, EmptySectionsAndTrailingBytesAreAccepted) {
  const testing::TempDir dir;
  save(dir / "a.aux", {Bytes{}, Bytes{}, Bytes{}});
  EXPECT_EQ(testing::read_bytes(dir / "a.aux").size(), 48u);
  ASSERT_NE(open(dir / "a.aux", 3), nullptr);
  Bytes bytes = testing::read_bytes(dir / "a.aux");
  // This byte lies past the end of the last section. A file may be longer than its sections need,
  // but not shorter.
  bytes.push_back(9);
  testing::write_bytes(dir / "a.aux", bytes);
  EXPECT_NE(open(dir / "a.aux", 3), nullptr);
}

TEST(AuxFile, EachContainerCheckMakesTheFileAbsent) {
  const testing::TempDir dir;
  // The é takes bytes 41 and 42, so section 0 fills 40 to 45, section 1 starts at 48 and the file
  // ends at 56. The patches below rely on these offsets: a length of 9 at byte 32 would end at 57,
  // an all-ones length at byte 24 wraps when added to 40, and 0xc3 at byte 42 leaves é without its
  // continuation byte.
  save(dir / "good.aux", {text("héllo"), Bytes{1, 2, 3, 4, 5, 6, 7, 8}});
  const Bytes good = testing::read_bytes(dir / "good.aux");
  ASSERT_NE(open(dir / "good.aux"), nullptr);

  struct Case {
    const char* name;
    std::function<void(Bytes&)> patch;
    Refusal refusal;
  };
  const std::vector<Case> cases = {
      {"one byte short of the table", [](Bytes& b) { b.resize(39); }, Refusal::kShort},
      {"magic bit", [](Bytes& b) { b[2] ^= 0x10; }, Refusal::kHeader},
      {"version bit", [](Bytes& b) { b[4] ^= 0x01; }, Refusal::kHeader},
      {"fingerprint bit", [](Bytes& b) { b[15] ^= 0x80; }, Refusal::kFingerprint},
      {"reserved word", [](Bytes& b) { b[16] = 1; }, Refusal::kHeader},
      {"last section cut", [](Bytes& b) { b.pop_back(); }, Refusal::kSections},
      {"length beyond the file", [](Bytes& b) { b[32] = 9; }, Refusal::kSections},
      {"length overflows", [](Bytes& b) { std::memset(b.data() + 24, 0xff, 8); }, Refusal::kSections},
      {"string section not UTF-8", [](Bytes& b) { b[42] = 0xc3; }, Refusal::kText},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bytes = good;
    c.patch(bytes);
    testing::write_bytes(dir / "bad.aux", bytes);
    const auto map = open_map(dir / "bad.aux");
    ASSERT_FALSE(map.ok());
    EXPECT_EQ(map.error(), c.refusal);
  }
  EXPECT_EQ(open_map(dir / "missing.aux").error(), Refusal::kMissing);
  // A directory exists but cannot be read as a file, which is reported differently from a missing
  // path.
  EXPECT_EQ(open_map(dir.path()).error(), Refusal::kUnreadable);
}

TEST(AuxFile, FailedWriteLeavesThePreviousFileAndNoTemporary) {
  const testing::TempDir dir;
  // A directory in the target's place makes the final rename fail.
  std::filesystem::create_directory(dir / "x.aux");
  testing::write_bytes(dir / "x.aux" / "inside", Bytes{1});
  EXPECT_FALSE(save(dir / "x.aux", {text("new"), Bytes{}}));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "x.aux"));
  EXPECT_EQ(leftovers(dir.path()), std::vector<std::string>{"x.aux"});

  // A missing directory fails the creation; nothing is thrown or written.
  EXPECT_FALSE(save(dir / "no" / "y.aux", {text("new"), Bytes{}}));
  EXPECT_FALSE(std::filesystem::exists(dir / "no"));
}

TEST(AuxFile, RewriteReplacesTheFileAndLeavesOpenMapsValid) {
  const testing::TempDir dir;
  EXPECT_TRUE(save(dir / "a.aux", {text("first"), Bytes{}}));
  const auto before = open(dir / "a.aux");
  ASSERT_NE(before, nullptr);
  // The first map is still open here. Overwriting the file in place would change the bytes under
  // it; putting a new file under the name leaves the old contents readable through it.
  save(dir / "a.aux", {text("second"), Bytes{}});
  const auto after = open(dir / "a.aux");
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(before->str_section(0), "first");
  EXPECT_EQ(after->str_section(0), "second");
  struct stat info {};
  ASSERT_EQ(::stat((dir / "a.aux").c_str(), &info), 0);
  // umask can only be read by setting it, so it is set to 0 and put back at once. With a mask of
  // 022 the file must end up as 0644; a temporary left at mode 0600 would fail the check.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

TEST(AuxFile, RecordAccessorsReadLittleEndianRecords) {
  const testing::TempDir dir;
  const std::vector<Pair> pairs = {{1, 2}, {0xffffffff, 7}};
  const std::vector<Triple> triples = {{3, 4, 5}};
  const std::vector<Triple16> wide = {{6, 7, 0x0102030405060708ULL}};
  const std::vector<std::uint64_t> u64s = {0x1122334455667788ULL};
  const std::vector<std::uint32_t> u32s = {9, 10, 11};
  save(dir / "r.aux", {pairs_bytes(pairs), triples_bytes(triples), triple16_bytes(wide), u64s_bytes(u64s),
                       u32s_bytes(u32s)});
  // No section is named as text, because binary records such as 0xffffffff are not valid UTF-8.
  const auto opened = open_generic(dir / "r.aux", kMagic, 2, 77, 5, {});
  ASSERT_TRUE(opened.ok());
  const auto& map = *opened;
  EXPECT_EQ(map->pair_len(0), 2u);
  EXPECT_EQ(map->pair_at(0, 1), (Pair{0xffffffff, 7}));
  EXPECT_EQ(map->triple_len(1), 1u);
  EXPECT_EQ(map->triple_at(1, 0), (Triple{3, 4, 5}));
  EXPECT_EQ(map->triple16_at(2, 0), (Triple16{6, 7, 0x0102030405060708ULL}));
  EXPECT_EQ(map->u64_at(3, 0), 0x1122334455667788ULL);
  EXPECT_EQ(map->u32_len(4), 3u);
  EXPECT_EQ(map->u32_at(4, 2), 11u);
  EXPECT_EQ(map->bytes(0)[0], 1);  // first pair's low byte
  // Section 4 holds three records, so 3 is the first index out of range. The death test runs the
  // abort in a child process.
  EXPECT_DEATH(map->u32_at(4, 3), "cache record index out of range");
}

}  // namespace
}  // namespace ime::aux_cache
