/*
 * Runs the same checks on flat lookup tables held in memory and on the same tables read from a
 * cache file. The fixture builds the owned form first; for the mapped form it writes the owned
 * arrays out as file sections and opens a view on them. Keys lie end to end in one text, and each
 * key's pair gives where its bytes and its values start, so an entry ends where the next begins.
 * The tests then compare lookups, insertion points and value ranges, whichever form is in use.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/aux_cache/aux_file.h"
#include "engine/engine/flat_abbrev.h"
#include "engine/engine/flat_str_id_map.h"
#include "engine/engine/flat_str_pairs_map.h"
#include "engine/engine/record_view.h"
#include "temp_dir.h"

namespace ime::engine {
namespace {

using aux_cache::Pair;
using aux_cache::Triple;
using aux_cache::Triple16;
using Ids = std::vector<std::uint32_t>;

// The test parameter: whether a table keeps its own arrays or reads them from a cache file.
enum class Form { owned, mapped };

// Writes the owned arrays as cache sections and opens them, as the caches do.
std::shared_ptr<const aux_cache::AuxMap> map_of(const testing::TempDir& dir,
                                                const std::vector<std::vector<std::uint8_t>>& sections) {
  // The counter gives each call a new file name, since one test may open several maps in the same
  // folder.
  static int files = 0;
  const auto path = dir / ("views" + std::to_string(++files) + ".aux");
  // The spans only borrow the section bytes, so the sections must stay alive until the save is
  // done.
  std::vector<std::span<const std::uint8_t>> spans(sections.begin(), sections.end());
  aux_cache::save_generic(path, aux_cache::magic_of("VIEW"), 1, 0, spans);
  auto map = aux_cache::open_generic(path, aux_cache::magic_of("VIEW"), 1, 0, sections.size(), {});
  // A fatal assertion cannot be used in a function that returns a value, so a failed open is
  // recorded here and a null map goes back to the caller.
  EXPECT_TRUE(map.ok());
  return map ? *map : nullptr;
}

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

class FlatViews : public ::testing::TestWithParam<Form> {
 protected:
  FlatStrIdMap id_map(const std::unordered_map<std::string, Ids>& hash) {
    FlatStrIdMap owned = FlatStrIdMap::from_hash(hash);
    if (GetParam() == Form::owned) return owned;
    const auto group = *owned.owned_group();
    // The empty section in front makes the table start at section 1, so a view that ignored its
    // base section would read the wrong arrays.
    return FlatStrIdMap::mapped(map_of(dir_, {{},
                                              bytes_of(group.keys),
                                              aux_cache::pairs_bytes(group.pairs),
                                              aux_cache::u32s_bytes(group.values)}),
                                1);
  }

  FlatAbbrev abbrev(const std::vector<FlatAbbrev::Entry>& entries) {
    FlatAbbrev owned = FlatAbbrev::from_sorted(entries);
    if (GetParam() == Form::owned) return owned;
    std::string texts;
    std::vector<Triple> triples;
    for (const auto& [text, value] : owned.owned_values()) {
      // Each triple holds the text's offset, its byte length and the value. The offset is the size
      // before the append, so this must come first: "zero" gives {0, 4, 0} and a three-byte text
      // after it starts at 4.
      triples.push_back(
          {static_cast<std::uint32_t>(texts.size()), static_cast<std::uint32_t>(text->size()), value});
      texts += *text;
    }
    return FlatAbbrev::mapped(
        map_of(dir_, {bytes_of(owned.owned_keys()), aux_cache::pairs_bytes(owned.owned_pairs()),
                      aux_cache::triples_bytes(triples), bytes_of(texts)}),
        0);
  }

  testing::TempDir dir_;
};

TEST_P(FlatViews, StrIdMapLaysOutKeysInByteOrderAndFindsThem) {
  const FlatStrIdMap map = id_map({{"b", {7}}, {"a", {1, 2}}, {"ab", {}}, {"", {4}}, {"é", {5, 6, 9}}});
  ASSERT_EQ(map.size(), 5u);
  EXPECT_EQ(map.key_at(0), "");
  EXPECT_EQ(map.key_at(1), "a");
  EXPECT_EQ(map.key_at(2), "ab");
  EXPECT_EQ(map.key_at(3), "b");
  // Order goes by bytes, not by alphabet: the first UTF-8 byte of "é" is 0xC3, above any ASCII
  // letter.
  EXPECT_EQ(map.key_at(4), "é");
  EXPECT_EQ(map.is_mapped(), GetParam() == Form::mapped);

  struct Case {
    const char* name;
    std::string key;
    std::optional<Ids> ids;
  };
  // A key without values gives an empty list, while an absent key gives no list at all; callers
  // can tell the two apart.
  const std::vector<Case> cases = {
      {"empty key sorts first", "", Ids{4}},
      {"several values", "a", Ids{1, 2}},
      {"key with no values is present", "ab", Ids{}},
      {"longer query than a key", "abc", std::nullopt},
      {"between keys", "aa", std::nullopt},
      {"last key runs to the end of the values", "é", Ids{5, 6, 9}},
      {"beyond every key", "z", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(map.get(c.key), c.ids);
  }
}

TEST_P(FlatViews, StrIdMapOfThreeKeysHasTheDocumentedStarts) {
  const FlatStrIdMap map = id_map({{"b", {}}, {"a", {}}, {"ab", {}}});
  EXPECT_EQ(map.key_at(0), "a");
  EXPECT_EQ(map.key_at(1), "ab");
  EXPECT_EQ(map.key_at(2), "b");
  const FlatStrIdMap owned = FlatStrIdMap::from_hash({{"b", {}}, {"a", {}}, {"ab", {}}});
  const auto pairs = owned.owned_group()->pairs;
  // The sorted keys join to "aabb", so they start at 0, 1 and 3. No key has values, so each value
  // start stays 0.
  EXPECT_EQ((std::vector<Pair>(pairs.begin(), pairs.end())), (std::vector<Pair>{{0, 0}, {1, 0}, {3, 0}}));
}

TEST_P(FlatViews, EmptyMapsFindNothing) {
  EXPECT_EQ(id_map({}).get("a"), std::nullopt);
  EXPECT_EQ(id_map({}).get(""), std::nullopt);
  EXPECT_EQ(abbrev({}).find("a"), (KeySearch{false, 0}));
}

TEST_P(FlatViews, AbbrevFindsInsertionPointsAndValues) {
  auto text = [](const char* t) { return std::make_shared<const std::string>(t); };
  // The same string object is stored under two keys, so the last check can compare pointers and
  // not just text.
  const auto shared = text("ཀ");
  const FlatAbbrev map = abbrev({{"", {{text("zero"), 0}}},
                                 {"ka", {{shared, 1}, {text("kha"), 2}}},
                                 {"kb", {}},
                                 {"la", {{shared, 3}}}});
  struct Case {
    const char* name;
    std::string key;
    KeySearch at;
  };
  // For a miss, the number is where the key would be inserted: "kaa" falls after "ka" and before
  // "kb", so it gives 2, and "m" gives 4, the number of keys.
  const std::vector<Case> cases = {
      {"empty key at 0", "", {true, 0}},
      {"exact", "ka", {true, 1}},
      {"longer than a stored key", "kaa", {false, 2}},
      {"before the first non-empty key", "a", {false, 1}},
      {"past the end", "m", {false, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(map.find(c.key), c.at);
  }
  // Values are numbered across all keys. The empty key takes 0, "ka" takes 1 and 2, "kb" has none
  // and so starts and ends at 3, and "la" runs to the end at 4.
  EXPECT_EQ(map.val_range(1), (std::pair<std::uint32_t, std::uint32_t>{1, 3}));
  EXPECT_EQ(map.val_range(2), (std::pair<std::uint32_t, std::uint32_t>{3, 3}));
  EXPECT_EQ(map.val_range(3), (std::pair<std::uint32_t, std::uint32_t>{3, 4}));
  EXPECT_EQ(map.val_at(2).first, "kha");
  EXPECT_EQ(map.val_at(3), (std::pair<std::string_view, std::uint32_t>{"ཀ", 3}));
  const auto arc = map.val_arc_at(1);
  EXPECT_EQ(*arc.first, "ཀ");
  EXPECT_EQ(arc.second, 1u);
  // The owned form hands out its own string; the mapped form a copy.
  EXPECT_EQ(arc.first == shared, GetParam() == Form::owned);
}

TEST_P(FlatViews, StrPairsMapAndNumberViewsReadTheSameValues) {
  // Key "a" starts at byte 0 with values from 0, and "bc" at byte 1 with values from 2. Each value
  // names an offset and length in the second text: {1, 2} selects "yz", and {3, 2} selects "é",
  // which takes two bytes.
  FlatStrPairsMap owned("abc", {{0, 0}, {1, 2}}, "xyzé", {{0, 1, 10}, {1, 2, 1ULL << 40}, {3, 2, 7}});
  // This sum and the value 1 << 40 do not fit in 32 bits, so a view that cut numbers short would
  // fail.
  const std::vector<std::uint64_t> sums = {1, 1ULL << 63};
  const std::vector<std::uint32_t> ids = {5, 6, 7};
  const std::vector<Pair> pairs = {{8, 9}};
  FlatStrPairsMap map = owned;
  U64View u64s(sums);
  U32View u32s(ids);
  PairView pair_view(pairs);
  if (GetParam() == Form::mapped) {
    const auto file =
        map_of(dir_, {bytes_of("abc"), aux_cache::pairs_bytes(owned.owned_pairs()), bytes_of("xyzé"),
                      aux_cache::triple16_bytes(owned.owned_values()), aux_cache::u64s_bytes(sums),
                      aux_cache::u32s_bytes(ids), aux_cache::pairs_bytes(pairs)});
    // The map takes sections 0 to 3 of the file, so the number views begin at section 4.
    map = FlatStrPairsMap::mapped(file, 0);
    u64s = U64View(file, 4);
    u32s = U32View(file, 5);
    pair_view = PairView(file, 6);
  }
  ASSERT_EQ(map.size(), 2u);
  EXPECT_EQ(map.key_at(0), "a");
  EXPECT_EQ(map.key_at(1), "bc");
  EXPECT_EQ(map.find("bc"), (KeySearch{true, 1}));
  EXPECT_EQ(map.val_range(0), (std::pair<std::uint32_t, std::uint32_t>{0, 2}));
  EXPECT_EQ(map.val_range(1), (std::pair<std::uint32_t, std::uint32_t>{2, 3}));
  EXPECT_EQ(map.val_at(1), (std::pair<std::string_view, std::uint64_t>{"yz", 1ULL << 40}));
  EXPECT_EQ(map.val_at(2).first, "é");
  ASSERT_EQ(u64s.size(), 2u);
  EXPECT_EQ(u64s.at(1), 1ULL << 63);
  ASSERT_EQ(u32s.size(), 3u);
  EXPECT_EQ(u32s.at(2), 7u);
  ASSERT_EQ(pair_view.size(), 1u);
  EXPECT_EQ(pair_view.at(0), (Pair{8, 9}));
  // Index 3 is the first one past the three records; reading it must end the process with this
  // message in both forms.
  EXPECT_DEATH(u32s.at(3), "record index out of range");
}

// Each test of the fixture runs once per form, and the suffix in its name tells which form failed.
INSTANTIATE_TEST_SUITE_P(BothForms, FlatViews, ::testing::Values(Form::owned, Form::mapped),
                         [](const auto& info) { return info.param == Form::owned ? "Owned" : "Mapped"; });

}  // namespace
}  // namespace ime::engine
