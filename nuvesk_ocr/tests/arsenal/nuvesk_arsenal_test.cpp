/*
 * Exercises the resource pack reader on packs that PackWriter builds in memory. A test may damage
 * the bytes before handing them to loads, which fills the reader's own buffer and calls load; the
 * fixture's tests go through real files instead. The offsets used follow one layout: entry count
 * at 4, pack name at 8, byte sum at 520, and from 524 a table of 140-byte entries followed by
 * their bodies.
 */
#include "arsenal/nuvesk_arsenal.h"

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pack_writer.h"

namespace {

namespace fs = std::filesystem;
using nuvesk::ocr::PackWriter;
using nuvesk::ocr::nuvesk_arsenal::c_buf;
using nuvesk::ocr::nuvesk_arsenal::c_file;
using nuvesk::ocr::nuvesk_arsenal::c_in_pack_file;

using Bytes = std::vector<std::uint8_t>;

// Uses EXPECT because ASSERT needs a void function. A failed build yields empty bytes, which the
// reader refuses.
Bytes pack_bytes(const PackWriter& writer) {
  auto bytes = writer.bytes();
  EXPECT_TRUE(bytes.ok());
  return bytes.ok() ? *bytes : Bytes{};
}

// Writes the low byte first and checks no bounds, so offset + 4 must lie inside the bytes; 1000 is
// stored as E8 03 00 00.
void put_u32(Bytes& bytes, std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Recomputes the byte sum so that only the change under test is wrong.
void reseal(Bytes& bytes) {
  // The header before 524 is outside the sum, and the 32-bit total wraps on overflow.
  std::uint32_t sum = 0;
  for (std::size_t i = 524; i < bytes.size(); ++i) sum += bytes[i];
  put_u32(bytes, 520, sum);
}

bool loads(const Bytes& bytes, const std::string& name, c_in_pack_file& pack) {
  pack.file_buffer().allocate(bytes.size());
  // The data pointer of an empty vector may be null, which memcpy must not be given even for zero
  // bytes.
  if (!bytes.empty()) std::memcpy(pack.file_buffer().data(), bytes.data(), bytes.size());
  return pack.load(name);
}

bool loads(const Bytes& bytes, const std::string& name = "m") {
  c_in_pack_file pack;
  return loads(bytes, name, pack);
}

std::string text_of(std::span<const std::uint8_t> body) {
  return std::string(reinterpret_cast<const char*>(body.data()), body.size());
}

PackWriter model_pack() {
  PackWriter writer("m");
  EXPECT_TRUE(writer.add("params", std::string_view("{\"a\":1}")).ok());
  EXPECT_TRUE(writer.add("abc", std::string_view("abc")).ok());
  // Ability records are 64 bytes wide: ch is in the first, mon_i in the second, and xy is a
  // remainder too short to yield an ability, as 130 = 2 * 64 + 2.
  std::string abilities(130, '\0');
  abilities.replace(0, 2, "ch");
  abilities.replace(64, 5, "mon_i");
  abilities.replace(128, 2, "xy");
  EXPECT_TRUE(writer.add("ability_details", abilities).ok());
  EXPECT_TRUE(writer.add_digest_table().ok());
  return writer;
}

TEST(ResourcePack, WrittenPackLoadsWithEntriesDigestsAndAbilities) {
  c_in_pack_file pack;
  ASSERT_TRUE(loads(pack_bytes(model_pack()), "m", pack));
  EXPECT_TRUE(pack.valid());
  ASSERT_TRUE(pack.entry("params").has_value());
  EXPECT_EQ(text_of(*pack.entry("params")), "{\"a\":1}");
  EXPECT_FALSE(pack.entry("missing").has_value());
  // MD5 test vector of RFC 1321.
  EXPECT_EQ(pack.digest("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_FALSE(pack.digest("missing").has_value());

  std::vector<std::string> abilities{"kept"};
  EXPECT_EQ(pack.get_ability_detail(abilities), 0);
  EXPECT_EQ(abilities, (std::vector<std::string>{"kept", "ch", "mon_i"}));
}

// Adding 1 to a byte moves the sum by 1, or by -255 when 255 becomes 0, so a single change cannot
// go unnoticed.
TEST(ResourcePack, AnyChangedByteUnderTheSumIsRejected) {
  const Bytes good = pack_bytes(model_pack());
  for (std::size_t i = 524; i < good.size(); ++i) {
    Bytes bad = good;
    bad[i] = static_cast<std::uint8_t>(bad[i] + 1);
    ASSERT_FALSE(loads(bad)) << "byte " << i;
  }
  // These four bytes lie outside the sum, and a change to one of them does not stop the pack from
  // loading.
  for (std::size_t i = 0; i < 4; ++i) {
    Bytes changed = good;
    changed[i] ^= 0x5A;
    EXPECT_TRUE(loads(changed)) << "byte " << i;
  }
}

TEST(ResourcePack, EveryTruncationIsRejected) {
  PackWriter writer("m");
  // Trailing zero bytes leave the sum unchanged when cut off.
  ASSERT_TRUE(writer.add("tail", std::string("data\0\0\0", 7)).ok());
  const Bytes good = pack_bytes(writer);
  ASSERT_TRUE(loads(good));
  // The pack has 524 + 140 + 7 = 671 bytes. At sizes 668 to 670 only zeros are gone and the sum
  // still matches, so the entry's bounds have to catch the cut.
  for (std::size_t size = 0; size < good.size(); ++size) {
    const Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size));
    ASSERT_FALSE(loads(cut)) << "size " << size;
  }
}

struct MalformedCase {
  const char* name;
  void (*damage)(Bytes&);
};

TEST(ResourcePack, RejectsPacksThatBreakTheirOwnBounds) {
  const MalformedCase cases[] = {
      {"entry body past the end", [](Bytes& b) { put_u32(b, 524, 1000); }},
      {"entry offset past the end", [](Bytes& b) { put_u32(b, 524 + 8, 0xFFFFFFF0u); }},
      {"entry offset and size wrapping 32 bits",
       [](Bytes& b) {
         // In 32-bit arithmetic 0xFFFFFFFF + 2 gives 1, which would pass for an end inside the
         // pack.
         put_u32(b, 524 + 8, 0xFFFFFFFFu);
         put_u32(b, 524, 2);
       }},
      {"entry table past the end", [](Bytes& b) { put_u32(b, 4, 100); }},
      {"huge entry count", [](Bytes& b) { put_u32(b, 4, 0xFFFFFFFFu); }},
      {"entry name without NUL", [](Bytes& b) { std::memset(&b[524 + 12], 'n', 128); }},
      {"pack name without NUL", [](Bytes& b) { std::memset(&b[8], 'm', 384); }},
      {"enciphered pack", [](Bytes& b) { b[392] = 'k'; }},
      {"no entries", [](Bytes& b) { put_u32(b, 4, 0); }},
  };
  const Bytes good = pack_bytes(model_pack());
  for (const MalformedCase& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bad = good;
    c.damage(bad);
    reseal(bad);
    c_in_pack_file pack;
    EXPECT_FALSE(loads(bad, "m", pack));
    // A refused load leaves nothing usable: even an entry that the damage did not touch cannot be
    // looked up.
    EXPECT_FALSE(pack.valid());
    EXPECT_FALSE(pack.entry("params").has_value());
  }
}

// One entry with an empty body takes 524 + 140 = 664 bytes and is refused; one body byte more
// makes the pack loadable.
TEST(ResourcePack, SmallestPackNeedsOneBodyByte) {
  PackWriter empty_body("p");
  ASSERT_TRUE(empty_body.add("e", std::string_view()).ok());
  ASSERT_EQ(pack_bytes(empty_body).size(), 664u);
  EXPECT_FALSE(loads(pack_bytes(empty_body), "p"));

  PackWriter one_byte("p");
  ASSERT_TRUE(one_byte.add("e", std::string_view("x")).ok());
  ASSERT_EQ(pack_bytes(one_byte).size(), 665u);
  EXPECT_TRUE(loads(pack_bytes(one_byte), "p"));
}

// A 128-character name can be written, since the header field holds 384 bytes, yet it does not
// load even against itself; 127 characters do.
TEST(ResourcePack, ExpectedNameMustMatchExactly) {
  const Bytes pack = pack_bytes(model_pack());
  EXPECT_FALSE(loads(pack, "M"));
  EXPECT_FALSE(loads(pack, "mm"));
  EXPECT_FALSE(loads(pack, ""));
  PackWriter long_name(std::string(128, 'n'));
  ASSERT_TRUE(long_name.add("e", std::string_view("x")).ok());
  EXPECT_FALSE(loads(pack_bytes(long_name), std::string(128, 'n')));
  PackWriter longest_name(std::string(127, 'n'));
  ASSERT_TRUE(longest_name.add("e", std::string_view("x")).ok());
  EXPECT_TRUE(loads(pack_bytes(longest_name), std::string(127, 'n')));
}

// Entries differ here from the digest table, where a later pair replaces an earlier one.
TEST(ResourcePack, FirstOfTwoSameNamedEntriesWins) {
  PackWriter writer("m");
  ASSERT_TRUE(writer.add("twin", std::string_view("first")).ok());
  ASSERT_TRUE(writer.add("twin", std::string_view("second")).ok());
  c_in_pack_file pack;
  ASSERT_TRUE(loads(pack_bytes(writer), "m", pack));
  EXPECT_EQ(text_of(*pack.entry("twin")), "first");
}

TEST(ResourcePack, LoadsOnlyOnceUntilReset) {
  const Bytes bytes = pack_bytes(model_pack());
  c_in_pack_file pack;
  ASSERT_TRUE(loads(bytes, "m", pack));
  // A second load is refused without harming the pack already loaded.
  EXPECT_FALSE(pack.load("m"));
  EXPECT_TRUE(pack.valid());
  pack.reset();
  EXPECT_FALSE(pack.valid());
  EXPECT_FALSE(pack.entry("params").has_value());
  // The digest table outlives a reset.
  EXPECT_TRUE(pack.digest("abc").has_value());
  EXPECT_TRUE(loads(bytes, "m", pack));
}

struct DigestCase {
  const char* name;
  std::string body;
  std::vector<std::pair<std::string, std::string>> digests;
  std::vector<std::string> absent;
};

// The body is split at tabs into names and digests by turns. With a line break in place of the
// middle tab the fields are a, then d1 and b joined by the break, then d2, which is left as a name
// without a digest.
TEST(ResourcePack, DigestTableIsReadPairByPair) {
  const DigestCase cases[] = {
      {"tab separated", "a\td1\tb\td2", {{"a", "d1"}, {"b", "d2"}}, {}},
      {"line break belongs to the field", "a\td1\nb\td2", {{"a", "d1\nb"}}, {"b", "d2"}},
      {"empty field ends the table", "a\t\tb\td2", {}, {"a", "b"}},
      {"later pair replaces", "a\td1\ta\td2", {{"a", "d2"}}, {}},
      {"trailing tab", "a\td1\t", {{"a", "d1"}}, {}},
      {"name without digest", "a", {}, {"a"}},
  };
  for (const DigestCase& c : cases) {
    SCOPED_TRACE(c.name);
    PackWriter writer("m");
    ASSERT_TRUE(writer.add("all_md5", c.body).ok());
    c_in_pack_file pack;
    ASSERT_TRUE(loads(pack_bytes(writer), "m", pack));
    for (const auto& [name, digest] : c.digests) EXPECT_EQ(pack.digest(name), digest) << name;
    for (const std::string& name : c.absent) EXPECT_FALSE(pack.digest(name).has_value()) << name;
  }
}

// With no NUL to end it, the name stops at the record's edge and keeps all 64 characters.
TEST(ResourcePack, AbilityRecordWithoutNulIsCutAt64Bytes) {
  PackWriter writer("m");
  ASSERT_TRUE(writer.add("ability_details", std::string(64, 'z')).ok());
  c_in_pack_file pack;
  ASSERT_TRUE(loads(pack_bytes(writer), "m", pack));
  std::vector<std::string> abilities;
  EXPECT_EQ(pack.get_ability_detail(abilities), 0);
  EXPECT_EQ(abilities, std::vector<std::string>{std::string(64, 'z')});
}

class PackFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX in place, so it needs a writable string; a test gets a folder of
    // its own.
    std::string pattern = (fs::temp_directory_path() / "nuvesk-pack-XXXXXX").string();
    folder_ = mkdtemp(pattern.data());
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
};

// The name compared is the m stored in the pack, not the file's xm.dat.
TEST_F(PackFile, OpensAWrittenPackFile) {
  ASSERT_TRUE(model_pack().write(folder_ / "xm.dat").ok());
  c_in_pack_file pack;
  EXPECT_TRUE(pack.open((folder_ / "xm.dat").string(), "m"));
  EXPECT_TRUE(pack.entry("abc").has_value());
}

// An empty path leaves the buffer as it was, while the other failures invalidate it. The buffer is
// allocated again before each read so that an earlier failure cannot make the check pass.
TEST_F(PackFile, ReadFailsOnMissingEmptyAndDirectoryPaths) {
  std::ofstream(folder_ / "empty.dat").close();
  c_buf buffer;
  buffer.allocate(3);
  EXPECT_FALSE(c_file::read("", buffer));
  EXPECT_TRUE(buffer.valid());
  for (const fs::path& path : {folder_ / "missing.dat", folder_ / "empty.dat", folder_}) {
    SCOPED_TRACE(path.string());
    buffer.allocate(3);
    EXPECT_FALSE(c_file::read(path.string(), buffer));
    EXPECT_FALSE(buffer.valid());
    c_in_pack_file pack;
    EXPECT_FALSE(pack.open(path.string(), "m"));
  }
}

// The 128-byte entry name field keeps one byte for the NUL, so 127 characters fit; the 384-byte
// pack name field likewise refuses 384. A pack name that is too long is reported by bytes, not by
// the constructor.
TEST(PackWriter, RefusesNamesThatDoNotFitTheirFields) {
  PackWriter writer("m");
  EXPECT_FALSE(writer.add("", std::string_view("x")).ok());
  EXPECT_FALSE(writer.add(std::string(128, 'e'), std::string_view("x")).ok());
  EXPECT_FALSE(writer.add(std::string("a\0b", 3), std::string_view("x")).ok());
  EXPECT_TRUE(writer.add(std::string(127, 'e'), std::string_view("x")).ok());
  EXPECT_FALSE(PackWriter(std::string(384, 'm')).bytes().ok());
}

}  // namespace
