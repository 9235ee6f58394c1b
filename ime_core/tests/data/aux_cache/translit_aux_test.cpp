/*
 * Builds a small valid transliteration cache, changes one aspect of it at a time and checks
 * whether the file still opens. Content holds the arrays, view() arranges them for save, and the
 * fixture's round_trip writes the file and opens it again, giving null for a refusal. The last
 * test works on raw bytes instead: it flips each bit of a good file and, where the result still
 * opens, reads through the views so that a stray access shows up.
 */
#include "data/aux_cache/translit_aux.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/engine/flat_abbrev.h"
#include "engine/engine/flat_str_id_map.h"
#include "temp_dir.h"

namespace ime::aux_cache {
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::uint64_t kFingerprint = 0x5eed;
constexpr std::uint32_t kWords = 10;

std::shared_ptr<const AuxMap> or_null(const OpenedMap& map) { return map ? *map : nullptr; }

// Arrays of a small valid transliteration cache; tests change one field.
struct Content {
  std::string codes = "aababé";  // a, ab, ab, bé
  // Each first is a start in codes, and a range ends where the next one starts or at the end of
  // the string. The starts 0, 1, 3 and 5 cut the 7 bytes into "a", "ab", "ab" and "é"; second is a
  // word id, which must stay below kWords.
  std::vector<Pair> entries = {{0, 3}, {1, 1}, {3, 2}, {5, 9}};
  std::string prefix_keys = "aé";
  // first is a start in the keys and second a start in prefix_ids: "a" owns ids 0 to 1, which are
  // {3, 1}, and "é" owns the rest, {9}.
  std::vector<Pair> prefix_pairs = {{0, 0}, {1, 2}};
  std::vector<std::uint32_t> prefix_ids = {3, 1, 9};
  std::string abbrev_keys = "kkm";
  std::vector<Pair> abbrev_pairs = {{0, 0}, {2, 2}};
  // Each value is an offset and length in abbrev_texts plus a number. "kk" owns the first two
  // values, which share the 3 bytes of "ᠠ", and "m" owns the third, "xy" at offset 3.
  std::vector<Triple> abbrev_values = {{0, 3, 4}, {0, 3, 8}, {3, 2, 5}};
  std::string abbrev_texts = "ᠠxy";
  Bytes block = {1, 2, 3};

  TranslitAuxContent view() const {
    TranslitAuxContent c;
    c.codes = codes;
    c.code_entries = entries;
    c.prefix_map = {prefix_keys, prefix_pairs, prefix_ids};
    c.abbrev_keys = abbrev_keys;
    c.abbrev_pairs = abbrev_pairs;
    c.abbrev_values = abbrev_values;
    c.abbrev_texts = abbrev_texts;
    c.prefix_index_blocks = {block, {}, {}, {}, {}, block};
    return c;
  }
};

class TranslitAux : public ::testing::Test {
 protected:
  std::shared_ptr<const AuxMap> round_trip(const Content& content) {
    save(path(), kFingerprint, content.view());
    // The null hides why the open failed; a test that needs the reason calls open itself and looks
    // at error().
    return or_null(open(path(), kFingerprint, kWords));
  }
  std::filesystem::path path() const { return dir_ / "zh_translit.aux"; }

  testing::TempDir dir_;
};

TEST_F(TranslitAux, WrittenCacheReopensWithEverySection) {
  const Content content;
  const auto map = round_trip(content);
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->section_count(), kTranslitSections);
  EXPECT_EQ(map->str_section(kCodes), content.codes);
  EXPECT_EQ(map->pair_at(kCodeEntries, 3), (Pair{5, 9}));
  EXPECT_EQ(map->str_section(kAbbrevTexts), content.abbrev_texts);
  EXPECT_EQ(map->bytes(kPrefixIndexBlocks).size(), 3u);
  EXPECT_EQ(map->bytes(kPrefixIndexBlocks + 5)[2], 3);

  const auto prefix = engine::FlatStrIdMap::mapped(map, kPrefixKeys);
  EXPECT_EQ(prefix.get("é"), (std::vector<std::uint32_t>{9}));
  EXPECT_EQ(prefix.get("a"), (std::vector<std::uint32_t>{3, 1}));
  const auto abbrev = engine::FlatAbbrev::mapped(map, kAbbrevKeys);
  EXPECT_EQ(abbrev.find("m"), (engine::KeySearch{true, 1}));
  // Value indexes run over all keys together, so 2 is the first value of the second key, "m".
  EXPECT_EQ(abbrev.val_at(2).first, "xy");
  EXPECT_EQ(abbrev.val_at(0).first, "ᠠ");
  EXPECT_EQ(open(path(), kFingerprint + 1, kWords).error(), Refusal::kFingerprint);
}

TEST_F(TranslitAux, EachStructureCheckMakesTheCacheAbsent) {
  struct Case {
    const char* name;
    std::function<void(Content&)> change;
    bool accepted;
  };
  // Starts may equal the end of what they index but not pass it. A prefix value start of 3 gives
  // "é" the empty range [3, 3) and "a" all three ids, while 4 is refused. Ids are stricter: with
  // kWords at 10, the id 10 already fails. Keys are compared as bytes, so "é" before "a" is out of
  // order.
  const std::vector<Case> cases = {
      {"equal neighbouring codes", [](Content&) {}, true},
      {"code below its predecessor", [](Content& c) { c.codes = "abaabé"; }, false},
      {"code start going back", [](Content& c) { c.entries[2].first = 0; }, false},
      {"code start beyond the codes", [](Content& c) { c.entries[3].first = 8; }, false},
      {"code word id at the word count", [](Content& c) { c.entries[0].second = kWords; }, false},
      {"code range ends inside a character", [](Content& c) { c.entries[3].first = 6; }, false},
      {"prefix key start beyond the keys", [](Content& c) { c.prefix_pairs[1].first = 4; }, false},
      {"prefix value start at the value count", [](Content& c) { c.prefix_pairs[1].second = 3; }, true},
      {"prefix value start past the value count", [](Content& c) { c.prefix_pairs[1].second = 4; }, false},
      {"prefix value starts going back",
       [](Content& c) {
         c.prefix_pairs = {{0, 2}, {1, 1}};
       },
       false},
      {"prefix word id at the word count", [](Content& c) { c.prefix_ids[1] = kWords; }, false},
      {"prefix key ends inside a character", [](Content& c) { c.prefix_pairs[1].first = 2; }, false},
      {"prefix keys out of order",
       [](Content& c) {
         c.prefix_keys = "éa";
         c.prefix_pairs[1].first = 2;
       },
       false},
      {"abbreviation keys out of order",
       [](Content& c) {
         c.abbrev_keys = "mkk";
         c.abbrev_pairs[1].first = 1;
       },
       false},
      {"abbreviation value start past the count", [](Content& c) { c.abbrev_pairs[1].second = 4; }, false},
      {"abbreviation text beyond the texts", [](Content& c) { c.abbrev_values[2].length = 3; }, false},
      {"abbreviation text inside a character", [](Content& c) { c.abbrev_values[0].length = 2; }, false},
      {"abbreviation texts not UTF-8", [](Content& c) { c.abbrev_texts[4] = '\xff'; }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Content content;
    c.change(content);
    EXPECT_EQ(round_trip(content) != nullptr, c.accepted);
  }
}

TEST_F(TranslitAux, EmptyCacheIsValid) {
  Content empty;
  // Each field is written out because one left off would fall back to its sample default rather
  // than to empty.
  empty = Content{"", {}, "", {}, {}, "", {}, {}, "", {}};
  EXPECT_NE(round_trip(empty), nullptr);
}

// Reads everything a view could reach, so that the sanitizer build sees any
// read outside the mapping.
void read_everything(const AuxMap& map) {
  const auto prefix =
      engine::FlatStrIdMap::mapped(std::shared_ptr<const AuxMap>(&map, [](const AuxMap*) {}), 2);
  for (std::size_t i = 0; i < prefix.size(); ++i) (void)prefix.get(prefix.key_at(i));
  const auto abbrev =
      engine::FlatAbbrev::mapped(std::shared_ptr<const AuxMap>(&map, [](const AuxMap*) {}), 5);
  for (std::size_t i = 0; i < abbrev.size(); ++i) {
    const auto [start, end] = abbrev.val_range(i);
    for (std::uint32_t j = start; j < end; ++j) (void)abbrev.val_arc_at(j);
  }
  // Sections 9 to 14 are the six prefix index blocks, which follow the two code sections, the
  // three prefix sections and the four abbreviation sections.
  for (std::size_t s = 9; s < 15; ++s) (void)map.bytes(s);
}

// There is no checksum: a flipped length that still gives a consistent
// layout is a different valid cache. Everything else reads as absent, and
// nothing that opens reads outside its file.
TEST_F(TranslitAux, FlippedHeaderOrSectionBytesNeverCrash) {
  const Content content;
  save(path(), kFingerprint, content.view());
  const Bytes good = testing::read_bytes(path());
  int absent = 0;
  int flips = 0;
  for (std::size_t at = 0; at < good.size(); ++at) {
    for (int bit = 0; bit < 8; ++bit) {
      Bytes bytes = good;
      bytes[at] ^= static_cast<std::uint8_t>(1 << bit);
      // A new file each time: rewriting one file in place makes some file
      // systems flush on every truncation.
      const auto variant = dir_ / ("v" + std::to_string(flips++) + ".aux");
      testing::write_bytes(variant, bytes);
      const auto map = or_null(open(variant, kFingerprint, kWords));
      // Removing the name does not disturb an open mapping on POSIX systems, so the map can still
      // be read below.
      std::filesystem::remove(variant);
      if (map == nullptr) {
        ++absent;
        continue;
      }
      // A flip after the header can be harmless: the prefix id 3 becomes 7 with bit 2 flipped,
      // still below 10, but 11 with bit 3 flipped, which is refused.
      EXPECT_GE(at, kHeaderSize) << "magic, version, fingerprint and reserved word are exact";
      read_everything(*map);
    }
  }
  EXPECT_GT(absent, flips * 3 / 4);
}

}  // namespace
}  // namespace ime::aux_cache
