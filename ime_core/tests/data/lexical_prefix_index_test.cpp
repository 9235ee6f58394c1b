/*
 * Builds prefix indexes over sorted readings and checks their answers, both for an index built in
 * memory and for one read back from its serialised blocks in a cache file. Queries start at a root
 * cursor. A step by a syllable id gives a new cursor and two half-open entry ranges, one for
 * readings that end there and one for readings that go on after an apostrophe. Fixed readings pin
 * exact numbers, and random ones are compared with a plain scan. The last tests cover
 * cancellation, the block layout and the refusal of altered blocks.
 */
#include "data/lexical_prefix_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "base/little_endian.h"
#include "data/aux_cache/translit_aux.h"
#include "temp_dir.h"

namespace ime::lexical_prefix_index {
namespace {

using pinyin::SyllableTable;

// Created on first use and shared by the whole test program. Indexes are given a reference or
// pointer to it, and being static it outlives the indexes that tests hold as locals.
const SyllableTable& table() {
  static const SyllableTable instance;
  return instance;
}

// ADD_FAILURE records the failure without returning, so it works in a function that returns a
// value, where an ASSERT macro would not compile. After an unknown spelling the test runs on with
// id 0, so later mismatches may only follow from this one.
Sid sid(std::string_view spelling) {
  const auto id = table().sid_of(spelling);
  if (!id) ADD_FAILURE() << spelling << " is no syllable";
  return id.value_or(0);
}

// Entry i is readings[i], and answers are ranges of entry numbers, so callers pass the readings in
// byte order with duplicates side by side. The callback hands out views into the caller's strings,
// which must live through the call.
Result<Index, QueryCancelled> build(const std::vector<std::string>& readings,
                                    const ImeQueryToken* token = nullptr) {
  return Index::build(
      static_cast<std::uint32_t>(readings.size()),
      [&](std::uint32_t i) { return std::string_view(readings[i]); }, table(), token);
}

// A transliteration cache whose entries are the readings (all of word 0) and
// whose prefix index blocks are `blocks`.
class CacheFile {
 public:
  // Writes the cache and maps it again. A failed save or open is recorded as a test failure, and a
  // failed open returns null instead of ending the test.
  std::shared_ptr<const aux_cache::AuxMap> write(const std::vector<std::string>& readings,
                                                 const Blocks& blocks) {
    std::string codes;
    std::vector<aux_cache::Pair> entries;
    for (const std::string& reading : readings) {
      // Each entry stores the offset at which its reading starts in the joined codes: "an" and
      // "xi" give codes "anxi" and offsets 0 and 2. The offset must be taken before the reading is
      // appended.
      entries.push_back({static_cast<std::uint32_t>(codes.size()), 0});
      codes += reading;
    }
    aux_cache::TranslitAuxContent content;
    content.codes = codes;
    content.code_entries = entries;
    for (std::size_t i = 0; i < kBlockCount; ++i) content.prefix_index_blocks[i] = blocks[i];
    // The counter gives every write its own file, so a map that is still open from an earlier call
    // is not written over.
    const auto path = dir_ / ("zh" + std::to_string(++files_) + ".aux");
    EXPECT_TRUE(aux_cache::save(path, 1, content));
    auto map = aux_cache::open(path, 1, 1);
    EXPECT_TRUE(map.ok());
    return map ? *map : nullptr;
  }

 private:
  testing::TempDir dir_;
  int files_ = 0;
};

// The payload of a live cursor is a node number; that of a dead one is an entry position.
Cursor node(std::uint32_t n) { return {CursorTag::kNode, n}; }
Cursor dead(std::uint32_t p) { return {CursorTag::kDead, p}; }

// Sorted readings: two one-syllable words, a reading that ends with an
// apostrophe, one with a doubled apostrophe and one that is not pinyin.
// The apostrophe sorts below the letters.
const std::vector<std::string> kReadings = {"an",     "xi",   "xi''an",   "xi'an", "xi'an",
                                            "xi'an'", "xian", "xian'ren", "zz"};

// Both forms of one index answer alike.
enum class Form { kBuilt, kMapped };

class LexicalPrefixIndex : public ::testing::TestWithParam<Form> {
 protected:
  // Both forms start from the same build. The mapped form also sends the blocks through a cache
  // file, so one set of expected numbers checks the builder, the serialiser and the reader.
  Index index_of(const std::vector<std::string>& readings) {
    auto built = build(readings);
    EXPECT_TRUE(built.ok());
    if (GetParam() == Form::kBuilt) return std::move(built).value();
    auto mapped = Index::from_mapped(cache_.write(readings, *built->sections()), &table());
    EXPECT_TRUE(mapped.ok() && mapped->has_value());
    EXPECT_TRUE((*mapped)->is_mapped());
    // The first star opens the result, the second the optional inside it. A result without an
    // error can still hold no index.
    return std::move(**mapped);
  }

  CacheFile cache_;
};

TEST_P(LexicalPrefixIndex, StepsFollowReadingsSyllableBySyllable) {
  const Index index = index_of(kReadings);
  EXPECT_EQ(index.entry_count(), kReadings.size());
  // A node holds exact start and end, continuing start and end, and an edge position. No reading
  // ends at the root, so its exact range is empty, and all 9 entries continue from it.
  EXPECT_EQ(index.node(0), (Node{0, 0, 0, 9, 0}));
  // The sentinel stands for no entries. Its edge position is the total edge count, which closes
  // the edge list of the last real node.
  EXPECT_EQ(index.node(index.node_count() - 1), (Node{0, 0, 0, 0, index.edge_count()}));
  // Each edge leads to a node of its own; the root and the sentinel are the two that no edge
  // reaches.
  EXPECT_EQ(index.node_count(), index.edge_count() + 2);

  const auto xi = index.step_sid({}, sid("xi"), nullptr);
  ASSERT_TRUE(xi.ok());
  EXPECT_EQ(xi->cursor.tag, CursorTag::kNode);
  EXPECT_EQ(xi->exact, (EntryRange{1, 2}));
  EXPECT_EQ(xi->continuing, (EntryRange{2, 6})) << "xi''an, xi'an twice and xi'an'";

  const auto xi_an = index.step_sid(xi->cursor, sid("an"), nullptr);
  // Equal readings keep separate entries, so the two copies of xi'an make an exact range of length
  // 2.
  EXPECT_EQ(xi_an->exact, (EntryRange{3, 5}));
  EXPECT_EQ(xi_an->continuing, (EntryRange{5, 6})) << "xi'an' goes on with the empty label";
  EXPECT_EQ(index.mask_sids(xi_an->cursor, nullptr).value(), SidMask{}) << "only the empty label follows";

  const auto xian = index.step_sid({}, sid("xian"), nullptr);
  EXPECT_EQ(xian->exact, (EntryRange{6, 7}));
  EXPECT_EQ(xian->continuing, (EntryRange{7, 8}));
  const auto ren = index.step_sid(xian->cursor, sid("ren"), nullptr);
  EXPECT_EQ(ren->exact, (EntryRange{7, 8}));
  EXPECT_TRUE(ren->continuing.empty());

  // "an" is only a root label: after xian there is no such child.
  const auto missing = index.step_sid(xian->cursor, sid("an"), nullptr);
  EXPECT_EQ(missing->cursor.tag, CursorTag::kDead);
  EXPECT_TRUE(missing->exact.empty());
  EXPECT_TRUE(missing->continuing.empty());
  // A dead cursor stays where it is, with nothing under it.
  const auto still = index.step_sid(dead(5), sid("xi"), nullptr);
  EXPECT_EQ(still.value(), (SidStep{dead(5), {5, 5}, {5, 5}}));
  EXPECT_EQ(index.mask_sids(dead(5), nullptr).value(), SidMask{});
}

TEST_P(LexicalPrefixIndex, MissingSyllablesGiveDeadCursorsWhereTheirEntriesWouldBe) {
  const Index index = index_of(kReadings);
  // No label "ba": dead at the entry start of the first label not below it.
  const auto ba = index.step_sid({}, sid("ba"), nullptr);
  // The root labels are an, xi, xian and zz. The first one not below "ba" is xi, whose entries
  // start at 1, directly after "an" at entry 0.
  EXPECT_EQ(ba.value(), (SidStep{dead(1), {1, 1}, {1, 1}}));
  const auto zuo = index.step_sid({}, sid("zuo"), nullptr);
  EXPECT_EQ(zuo.value(), (SidStep{dead(8), {8, 8}, {8, 8}})) << "before zz";
  // Past the last label of a node: the node's continuing end.
  const auto xi = index.step_sid({}, sid("xi"), nullptr)->cursor;
  // Under xi there are only the empty label and "an", which together cover entries 2 to 6. "xian"
  // sorts after both, so the step dies at 6, even though xian is a label of the root.
  EXPECT_EQ(index.step_sid(xi, sid("xian"), nullptr).value(), (SidStep{dead(6), {6, 6}, {6, 6}}));
  // "xia" is no label, but "xian" extends it by a byte above the apostrophe:
  // only labels that extend with a byte below it fall in its range.
  const auto xia = index.step_sid({}, sid("xia"), nullptr);
  EXPECT_EQ(xia->cursor.tag, CursorTag::kDead);
  // "xia" sorts after xi'an' (entry 5) and before xian (entry 6), which puts the empty range at 6.
  EXPECT_EQ(xia->exact, (EntryRange{6, 6}));
}

TEST_P(LexicalPrefixIndex, MasksAndReadingStepsListTheSyllablesThatFollow) {
  const Index index = index_of(kReadings);
  const SidMask root = index.mask_sids({}, nullptr).value();
  std::set<Sid> in_root;
  for (Sid s = 0; s < kMaxSyllables; ++s) {
    // The mask is an array of 64-bit words with one bit per sid: sid 70 is bit 6 of word 1.
    if (root[s / 64] >> (s % 64) & 1) in_root.insert(s);
  }
  std::set<Sid> expected;
  for (const char* label : {"an", "xi", "xian"}) {
    // One spelling may stand for a set of ids, so the ids the table returns for each label are
    // collected rather than a single sid per label.
    for (const Sid s : table().ids_by_keys(label, pinyin::kLayoutFull)) expected.insert(s);
  }
  EXPECT_EQ(in_root, expected) << "the label zz is no syllable";

  const auto xi = index.step_sid({}, sid("xi"), nullptr)->cursor;
  // The default cursor and node(0) both mean the root, and xi is listed twice. The dead cursor
  // contributes nothing, so five cursors come down to two nodes.
  const Cursor cursors[] = {xi, {}, node(0), dead(3), xi};
  const auto steps = index.reading_steps(cursors, nullptr).value();
  ASSERT_FALSE(steps.empty());
  EXPECT_TRUE(
      std::is_sorted(steps.begin(), steps.end(), [](const auto& a, const auto& b) { return a.sid < b.sid; }));
  const auto an = std::find_if(steps.begin(), steps.end(), [](const auto& s) { return s.sid == sid("an"); });
  ASSERT_NE(an, steps.end());
  // "an" follows the root and xi: two nodes, each visited once.
  ASSERT_EQ(an->cursors.size(), 2u);
  EXPECT_LT(an->cursors[0].payload, an->cursors[1].payload);
  // Ranges are in the order of the cursors: entry 0 is "an" under the root, and entries 3 and 4
  // are the two xi'an under xi.
  EXPECT_EQ(an->exact_ranges, (std::vector<EntryRange>{{0, 1}, {3, 5}}));
  EXPECT_TRUE(index.reading_steps({}, nullptr)->empty());
}

TEST_P(LexicalPrefixIndex, EmptyIndexIsRootAndSentinel) {
  const Index index = index_of({});
  EXPECT_EQ(index.node_count(), 2u);
  EXPECT_EQ(index.node(0), (Node{0, 0, 0, 0, 0}));
  EXPECT_EQ(index.node(1), (Node{0, 0, 0, 0, 0}));
  EXPECT_EQ(index.label_count(), 0u);
  // A syllable that occurs in no label still has a range, an empty one with the exact flag off.
  EXPECT_EQ(index.label_range(sid("a")), (SyllableLabelRange{0, 0, false}));
  EXPECT_EQ(index.step_sid({}, sid("a"), nullptr).value(), (SidStep{dead(0), {0, 0}, {0, 0}}));
}

// Every TEST_P above runs once per form, and the suffix Built or Mapped in the test name tells
// which form failed.
INSTANTIATE_TEST_SUITE_P(Forms, LexicalPrefixIndex, ::testing::Values(Form::kBuilt, Form::kMapped),
                         [](const auto& info) { return info.param == Form::kBuilt ? "Built" : "Mapped"; });

// The entries a node stands for, found by comparing whole readings.
struct Expected {
  EntryRange exact;
  EntryRange continuing;
};

// Needs sorted readings, since each range is found as the first match and the run after it. For
// kReadings and "xi", the exact range is {1, 2}; the first reading not below "xi'" is entry 2 and
// the run of that prefix ends at 6. A prefix that is absent gives two empty ranges.
Expected brute_force(const std::vector<std::string>& readings, const std::string& prefix) {
  const auto first = [&](auto pred) {
    return static_cast<std::uint64_t>(std::find_if(readings.begin(), readings.end(), pred) -
                                      readings.begin());
  };
  const auto after = [&](std::uint64_t from, auto pred) {
    std::uint64_t i = from;
    while (i < readings.size() && pred(readings[i])) ++i;
    return i;
  };
  const std::uint64_t exact_start = first([&](const std::string& r) { return r >= prefix; });
  const std::uint64_t exact_end = after(exact_start, [&](const std::string& r) { return r == prefix; });
  const std::string deeper = prefix + "'";
  const std::uint64_t cont_start = first([&](const std::string& r) { return r >= deeper; });
  const std::uint64_t cont_end =
      after(cont_start, [&](const std::string& r) { return r.starts_with(deeper); });
  return {{exact_start, exact_end}, {cont_start, cont_end}};
}

// Random readings over a few syllables whose spellings extend each other
// (xi, xian, xiang, ...) and odd apostrophes, checked walk by walk against
// whole-reading comparisons, in both forms.
TEST(LexicalPrefixIndexWalks, AgreeWithWholeReadingComparisons) {
  const std::vector<std::string> syllables = {"a",     "an", "ang", "xi",  "xian",
                                              "xiang", "er", "e",   "ren", "li"};
  // The fixed seed and the direct use of the generator, without a distribution, make each run
  // produce the same readings and walks, so a failure can be repeated.
  std::mt19937 random(7);
  std::vector<std::string> readings;
  for (int i = 0; i < 600; ++i) {
    std::string reading;
    const int count = 1 + static_cast<int>(random() % 4);
    for (int k = 0; k < count; ++k) {
      // A doubled apostrophe puts an empty label between two syllables, and the one added at the
      // end of some readings makes an empty last label. No walk steps into these, but they must
      // still be counted in the continuing ranges.
      if (k > 0) reading += random() % 23 == 0 ? "''" : "'";
      reading += syllables[random() % syllables.size()];
    }
    if (random() % 31 == 0) reading += "'";
    readings.push_back(reading);
  }
  std::sort(readings.begin(), readings.end());
  auto built = build(readings);
  ASSERT_TRUE(built.ok());
  CacheFile cache;
  auto mapped = Index::from_mapped(cache.write(readings, *built->sections()), &table());
  ASSERT_TRUE(mapped.ok() && mapped->has_value());

  for (const Index* index : {&*built, &**mapped}) {
    for (int walk = 0; walk < 400; ++walk) {
      Cursor cursor;
      std::string prefix;
      for (int depth = 0; depth < 4; ++depth) {
        const std::string& next = syllables[random() % syllables.size()];
        prefix = prefix.empty() ? next : prefix + "'" + next;
        const SidStep step = index->step_sid(cursor, sid(next), nullptr).value();
        const Expected expected = brute_force(readings, prefix);
        // A node exists as soon as some reading passes through it. With "xi'an" alone, "xi" is a
        // node with an empty exact range.
        const bool exists = !expected.exact.empty() || !expected.continuing.empty();
        SCOPED_TRACE(prefix);
        if (!exists) {
          EXPECT_EQ(step.cursor.tag, CursorTag::kDead);
          EXPECT_TRUE(step.exact.empty() && step.continuing.empty());
          // Below a dead cursor there is nothing left to compare, so the walk ends here.
          break;
        }
        ASSERT_EQ(step.cursor.tag, CursorTag::kNode);
        EXPECT_EQ(step.exact, expected.exact);
        EXPECT_EQ(step.continuing, expected.continuing);
        cursor = step.cursor;
      }
    }
  }
}

TEST(LexicalPrefixIndexCancel, SetTokenCancelsEveryOperation) {
  ImeQueryToken token;
  token.cancel();
  EXPECT_FALSE(build(kReadings, &token).ok());
  const Index index = build(kReadings).value();
  EXPECT_FALSE(index.step_sid({}, sid("xi"), &token).ok());
  // A dead cursor, like the empty cursor list below, has an answer that needs no search. The token
  // must be honoured even then.
  EXPECT_FALSE(index.step_sid(dead(1), sid("xi"), &token).ok());
  EXPECT_FALSE(index.mask_sids(dead(1), &token).ok());
  EXPECT_FALSE(index.reading_steps({}, &token).ok());
}

// Here i counts 4-byte words, not bytes: i = 3 reads bytes 12 to 15.
std::uint32_t u32_at(const std::vector<std::uint8_t>& block, std::size_t i) {
  return load_le<std::uint32_t>(block.data() + 4 * i);
}

TEST(LexicalPrefixIndexBlocks, SerialiseHeaderAndSizes) {
  const Index empty = build({}).value();
  const Blocks blocks = *empty.sections();
  const std::uint32_t syllables = static_cast<std::uint32_t>(table().syllables().size());
  ASSERT_EQ(blocks[0].size(), kHeaderSize);
  EXPECT_EQ(u32_at(blocks[0], 0), 1u) << "format version";
  EXPECT_EQ(u32_at(blocks[0], 1), 1u) << "kind: index present";
  EXPECT_EQ(u32_at(blocks[0], 2), 0u);
  EXPECT_EQ(u32_at(blocks[0], 3), syllables);
  const Sha256Digest identity = table().lexical_mapping_identity();
  // The identity follows the four header words, which fill bytes 0 to 15.
  EXPECT_TRUE(std::equal(identity.begin(), identity.end(), blocks[0].begin() + 16));
  // A node is five 4-byte words, 20 bytes, and the empty index has two nodes.
  EXPECT_EQ(blocks[1].size(), 40u) << "root and sentinel";
  EXPECT_TRUE(blocks[2].empty());
  // Three words per syllable, whether it is used or not: two for its label range and one for the
  // exact flag.
  EXPECT_EQ(blocks[3].size(), 12u * syllables);
  // The offsets hold one more item than there are labels, so an index without labels still stores
  // a single offset.
  EXPECT_EQ(blocks[4].size(), 4u);
  EXPECT_TRUE(blocks[5].empty());

  const Blocks none = Index::non_chinese_sections(7);
  EXPECT_EQ(u32_at(none[0], 1), 0u);
  EXPECT_EQ(u32_at(none[0], 2), 7u);
  EXPECT_EQ(u32_at(none[0], 3), 0u);
  EXPECT_TRUE(std::all_of(none[0].begin() + 16, none[0].end(), [](auto b) { return b == 0; }));
  for (std::size_t i = 1; i < kBlockCount; ++i) EXPECT_TRUE(none[i].empty());
}

// Every damaged, foreign or stale block set is invalid; a kind-0 set is the
// absence of an index for a language without syllables.
TEST(LexicalPrefixIndexBlocks, MappedBlocksAreCheckedAgainstCacheAndTable) {
  CacheFile cache;
  const std::vector<std::string> readings = {"an", "xi", "xi'an"};
  const Blocks good = *build(readings).value().sections();
  // The unchanged blocks must be accepted first; otherwise the refusals below could have a cause
  // other than the change under test.
  ASSERT_TRUE(Index::from_mapped(cache.write(readings, good), &table()).value().has_value());

  const auto put = [](std::vector<std::uint8_t>& block, std::size_t i, std::uint32_t value) {
    std::memcpy(block.data() + 4 * i, &value, 4);
  };
  struct Case {
    const char* name;
    std::function<void(Blocks&)> change;
  };
  // Each change breaks one rule of the good set, whose three edges are an and xi under the root
  // and an under xi. Nodes take five words, so word 5 + 1 of the node block is the exact end of
  // node 1. The rising-label case copies the root's first edge label over its second, so equal
  // labels count as not rising.
  const std::vector<Case> cases = {
      {"format version", [&](Blocks& b) { put(b[0], 0, 2); }},
      {"kind 0 with a syllable table", [&](Blocks& b) { put(b[0], 1, 0); }},
      {"entry count of another table", [&](Blocks& b) { put(b[0], 2, 4); }},
      {"syllable count of another table", [&](Blocks& b) { put(b[0], 3, 100); }},
      {"identity of another mapping", [](Blocks& b) { b[0][20] ^= 1; }},
      {"short header", [](Blocks& b) { b[0].pop_back(); }},
      {"node cut", [](Blocks& b) { b[1].resize(b[1].size() - 4); }},
      {"node count not edges + 2", [](Blocks& b) { b[2].resize(b[2].size() + 4); }},
      {"root not over every entry", [&](Blocks& b) { put(b[1], 3, 2); }},
      {"sentinel edge count", [&](Blocks& b) { put(b[1], b[1].size() / 4 - 1, 0); }},
      {"exact range past continuing range", [&](Blocks& b) { put(b[1], 5 + 1, 3); }},
      {"edge label outside the labels", [&](Blocks& b) { put(b[2], 0, 99); }},
      {"edge labels not rising", [&](Blocks& b) { put(b[2], 1, u32_at(b[2], 0)); }},
      {"label range past the labels", [&](Blocks& b) { put(b[3], 1, 99); }},
      {"exact flag not 0 or 1", [&](Blocks& b) { put(b[3], 2, 2); }},
      {"offsets not starting at 0", [&](Blocks& b) { put(b[4], 0, 1); }},
      {"offsets not ending at the sid count", [&](Blocks& b) { put(b[4], b[4].size() / 4 - 1, 0); }},
      {"sid outside the table", [](Blocks& b) { b[5][0] = 0xff, b[5][1] = 0xff; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Blocks blocks = good;
    c.change(blocks);
    EXPECT_FALSE(Index::from_mapped(cache.write(readings, blocks), &table()).ok());
  }

  // A language without syllables reads a kind-0 set as no index, and refuses
  // a real index.
  const auto none = Index::from_mapped(cache.write(readings, Index::non_chinese_sections(3)), nullptr);
  // Absence is a success with an empty optional, distinct from the error given for blocks that do
  // not fit.
  ASSERT_TRUE(none.ok());
  EXPECT_FALSE(none->has_value());
  EXPECT_FALSE(Index::from_mapped(cache.write(readings, good), nullptr).ok());
  // The entry count of 3 matches the cache, so it is the kind that clashes with the syllable table
  // here.
  EXPECT_FALSE(Index::from_mapped(cache.write(readings, Index::non_chinese_sections(3)), &table()).ok());
  Blocks stray = Index::non_chinese_sections(3);
  // A kind-0 set must have empty blocks after the header; four zero bytes are enough to have it
  // refused.
  stray[2] = {0, 0, 0, 0};
  EXPECT_FALSE(Index::from_mapped(cache.write(readings, stray), nullptr).ok());
}

}  // namespace
}  // namespace ime::lexical_prefix_index
