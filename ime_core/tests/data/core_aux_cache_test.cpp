/*
 * Saves the indexes of a tiny language to a cache file, opens it with the counts of the lexicon it
 * belongs to, and checks that the mapped views answer like the in-memory ones. Data flows from
 * Indexes, which builds the views, through Arrays, which copies their storage into plain vectors a
 * test can damage, to content(), which hands those to save. The fixture's round_trip then writes
 * and reopens the file, giving null for a refusal. Word and phrase ids and the numbers of context
 * sums have to agree with kWords, kPhrases and the counts passed to open, so a change to the
 * sample data may need a change there too.
 */
#include "data/core_aux_cache.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/engine/flat_abbrev.h"
#include "engine/engine/flat_str_id_map.h"
#include "engine/engine/flat_str_pairs_map.h"
#include "engine/engine/fvs_view.h"
#include "engine/engine/record_view.h"
#include "temp_dir.h"

namespace ime::core_aux {
namespace {

using aux_cache::Pair;
using aux_cache::Triple;
using aux_cache::Triple16;
using namespace ime::engine;

std::shared_ptr<const aux_cache::AuxMap> or_null(const aux_cache::OpenedMap& map) {
  return map ? *map : nullptr;
}

constexpr std::uint64_t kFingerprint = 0xC0DE;
constexpr std::uint32_t kWords = 4;
constexpr std::uint32_t kPhrases = 1;

// The indexes of a small traditional Mongolian language, built in memory.
struct Indexes {
  // Stored in key order this becomes the 6 key bytes "aabᠠ" with starts 0, 1 and 3, and the five
  // ids 0, 1, 1, 2, 3 with starts 0, 2 and 3. The structure cases below patch these positions.
  FlatStrIdMap prefix_idx = FlatStrIdMap::from_hash({{"a", {0, 1}}, {"ab", {1}}, {"ᠠ", {2, 3}}});
  // Each text takes 6 bytes, so the stored starts are 0 and 6. The case that moves the first start
  // to 12 therefore makes the second one go back.
  FvsView fvs_pairs = FvsView::from_list({{"ᠠᠢ", 2}, {"ᠠᠣ", 3}});
  // The ids 3, 2 are deliberately not ascending: the order inside a key's list has to survive the
  // round trip.
  FlatStrIdMap fvs_idx = FlatStrIdMap::from_hash({{"ᠠ", {3, 2}}, {"ᠠᠢ", {2}}});
  FlatStrIdMap phrase_head_idx = FlatStrIdMap::from_hash({{"a", {0}}});
  FlatStrIdMap phrase_idx = FlatStrIdMap::from_hash({{"a", {0}}, {"a b", {0}}});
  // The second sum needs more than 32 bits, so a store or read that narrowed it would be noticed.
  U64View bigram_sums{std::vector<std::uint64_t>{5, 1ULL << 40}};
  U64View trigram_sums{std::vector<std::uint64_t>{3}};
  PairView predict_fb{std::vector<Pair>{{1, 100}, {0, 50}}};
  U32View mvf_suffix_ids{std::vector<std::uint32_t>{3}};
  // The keys are "ᠠ" and "ᠪ", 3 bytes each. The first owns values 0 and 1, which are "ᠤ" with 9
  // and "x" with 2; the second owns value 2, which points at "ᠤ" again with 4. The value texts are
  // 4 bytes long in all.
  FlatStrPairsMap stem_bigram{"ᠠᠪ", {{0, 0}, {3, 2}}, "ᠤx", {{0, 3, 9}, {3, 1, 2}, {0, 3, 4}}};
  FlatAbbrev abbrev_map = [] {
    auto text = [](const char* t) { return std::make_shared<const std::string>(t); };
    // from_sorted is given its keys already in byte order, "ka" before "kh"; a key added here has
    // to keep that order.
    return FlatAbbrev::from_sorted({{"ka", {{text("ཀ"), 1}, {text("ཁ"), 2}}}, {"kh", {{text("ཁ"), 3}}}});
  }();
};

// The arrays the cache stores, copied so that a test can break one.
struct Arrays {
  explicit Arrays(const Indexes& x) {
    auto copy = [](const FlatStrIdMap& map, std::string& keys, std::vector<Pair>& pairs,
                   std::vector<std::uint32_t>& ids) {
      // The group is dereferenced without a test, so the maps passed in must own their arrays, as
      // those built by from_hash do here.
      const auto group = *map.owned_group();
      keys = group.keys;
      pairs.assign(group.pairs.begin(), group.pairs.end());
      ids.assign(group.values.begin(), group.values.end());
    };
    // The slot numbers are used throughout the tests: 0 is the prefix index, 1 the variant index,
    // 2 the phrase heads and 3 the phrases.
    copy(x.prefix_idx, keys[0], pairs[0], ids[0]);
    copy(x.fvs_idx, keys[1], pairs[1], ids[1]);
    copy(x.phrase_head_idx, keys[2], pairs[2], ids[2]);
    copy(x.phrase_idx, keys[3], pairs[3], ids[3]);
    fvs_texts = x.fvs_pairs.owned_texts();
    fvs_pairs.assign(x.fvs_pairs.owned_pairs().begin(), x.fvs_pairs.owned_pairs().end());
    bigram_sums.assign(x.bigram_sums.owned().begin(), x.bigram_sums.owned().end());
    trigram_sums.assign(x.trigram_sums.owned().begin(), x.trigram_sums.owned().end());
    predict_fb.assign(x.predict_fb.owned().begin(), x.predict_fb.owned().end());
    mvf_suffix_ids.assign(x.mvf_suffix_ids.owned().begin(), x.mvf_suffix_ids.owned().end());
    stem_keys = x.stem_bigram.owned_keys();
    stem_pairs.assign(x.stem_bigram.owned_pairs().begin(), x.stem_bigram.owned_pairs().end());
    stem_texts = x.stem_bigram.owned_value_texts();
    stem_values.assign(x.stem_bigram.owned_values().begin(), x.stem_bigram.owned_values().end());
    abbrev_keys = x.abbrev_map.owned_keys();
    abbrev_pairs.assign(x.abbrev_map.owned_pairs().begin(), x.abbrev_map.owned_pairs().end());
    // Equal value texts share one copy.
    std::unordered_map<std::string, Triple> pooled;
    for (const auto& [text, value] : x.abbrev_map.owned_values()) {
      // The current size of abbrev_texts is the offset the text will get if it is new, so the
      // append must come after this line. "ཀ" gets offset 0 and "ཁ" offset 3; the second "ཁ" finds
      // its entry and reuses offset 3, leaving 6 bytes of text for three values.
      auto [it, added] = pooled.try_emplace(*text, Triple{static_cast<std::uint32_t>(abbrev_texts.size()),
                                                          static_cast<std::uint32_t>(text->size()), 0});
      if (added) abbrev_texts += *text;
      // Only the place of the text is shared. The number belongs to the single value, so it comes
      // from the loop and not from the pooled entry, whose third field stays 0.
      abbrev_values.push_back({it->second.offset, it->second.length, value});
    }
    // Suffixes "a" (back) and "ab" (neutral), "a" followed by "ab"; a
    // crowded prefix "a" with two ids, the second capitalised.
    suffix_texts = "aab";
    // Offset, length and a number: "a" is byte 0 and "ab" is bytes 1 to 2 of the 3 text bytes. A
    // length of 3 for the second would end at 4 and is refused.
    suffix_entries = {{0, 1, 5}, {1, 2, 3}};
    // There must be one detail for each entry, and value carries the harmony as a character code;
    // a code outside the known set, such as 'x', is refused.
    suffix_details = {{0, 0, 'a'}, {0, 0, 'n'}};
    // Lists suffix indexes in the order of their texts. {1, 0} would put "ab" before "a" and is
    // refused.
    suffix_by_text = {0, 1};
    suffix_completions = {1};
    chain_keys = "a";
    chain_pairs = {{0, 0}};
    // Chain values are suffix indexes like those in suffix_completions, so with two suffixes 1 is
    // the highest one allowed.
    chain_values = {1};
    suffix_sources = {41, 0};
    folded_keys = "a";
    folded_pairs = {{0, 0}};
    folded_ids = {0, 1};
    // One start for each folded key, marking where the capitalised ids begin in its list. In {0,
    // 1} a start of 1 picks out the second id, 2 means there are none, and 3 is beyond the list.
    folded_capital_starts = {1};
    // Stored in 64 bits but limited to what fits in 32, so 1ULL << 32 is the smallest value
    // refused.
    folded_top_unigram = {7};
  }
  Arrays() = default;

  CoreAuxContent content() const {
    // The list is positional, and neighbours such as bigram_sums and trigram_sums have the same
    // type, so swapping them would still compile. Note that the variant index, slot 1, comes after
    // the variant texts and pairs.
    return {{keys[0], pairs[0], ids[0]},
            fvs_texts,
            fvs_pairs,
            {keys[1], pairs[1], ids[1]},
            {keys[2], pairs[2], ids[2]},
            {keys[3], pairs[3], ids[3]},
            bigram_sums,
            trigram_sums,
            predict_fb,
            mvf_suffix_ids,
            stem_keys,
            stem_pairs,
            stem_texts,
            stem_values,
            abbrev_keys,
            abbrev_pairs,
            abbrev_values,
            abbrev_texts,
            suffix_texts,
            suffix_entries,
            suffix_details,
            suffix_by_text,
            suffix_completions,
            {chain_keys, chain_pairs, chain_values},
            suffix_sources,
            {folded_keys, folded_pairs, folded_ids},
            folded_capital_starts,
            folded_top_unigram};
  }

  std::string keys[4];
  std::vector<Pair> pairs[4];
  std::vector<std::uint32_t> ids[4];
  std::string fvs_texts;
  std::vector<Pair> fvs_pairs;
  std::vector<std::uint64_t> bigram_sums;
  std::vector<std::uint64_t> trigram_sums;
  std::vector<Pair> predict_fb;
  std::vector<std::uint32_t> mvf_suffix_ids;
  std::string stem_keys;
  std::vector<Pair> stem_pairs;
  std::string stem_texts;
  std::vector<Triple16> stem_values;
  std::string abbrev_keys;
  std::vector<Pair> abbrev_pairs;
  std::vector<Triple> abbrev_values;
  std::string abbrev_texts;
  std::string suffix_texts;
  std::vector<Triple16> suffix_entries;
  std::vector<Triple> suffix_details;
  std::vector<std::uint32_t> suffix_by_text;
  std::vector<std::uint32_t> suffix_completions;
  std::string chain_keys;
  std::vector<Pair> chain_pairs;
  std::vector<std::uint32_t> chain_values;
  // Both are fixed in size: a cache without suffixes or crowded prefixes
  // still holds them.
  std::vector<std::uint64_t> suffix_sources = {0, 0};
  std::string folded_keys;
  std::vector<Pair> folded_pairs;
  std::vector<std::uint32_t> folded_ids;
  std::vector<std::uint32_t> folded_capital_starts;
  std::vector<std::uint64_t> folded_top_unigram = {0};
};

class CoreAuxCache : public ::testing::Test {
 protected:
  // The default counts describe the sample from Indexes: four words, one phrase, two bigram sums
  // and one trigram sum. A test passes others to play a lexicon the cache does not fit.
  std::shared_ptr<const aux_cache::AuxMap> round_trip(const Arrays& arrays, std::uint32_t words = kWords,
                                                      std::uint32_t phrases = kPhrases,
                                                      std::uint64_t bigrams = 2, std::uint64_t trigrams = 1) {
    // A new name for each call keeps a later save from touching a file that an earlier map in the
    // same test came from.
    const auto path = dir_ / ("mvf_core" + std::to_string(++files_) + ".aux");
    save(path, kFingerprint, arrays.content());
    return or_null(open(path, kFingerprint, words, phrases, bigrams, trigrams));
  }

  testing::TempDir dir_;
  int files_ = 0;
};

void expect_same(const FlatStrIdMap& owned, const FlatStrIdMap& mapped) {
  // A fatal assertion leaves only this helper, which is enough to keep the loop from indexing past
  // the shorter map.
  ASSERT_EQ(owned.size(), mapped.size());
  for (std::size_t i = 0; i < owned.size(); ++i) {
    EXPECT_EQ(owned.key_at(i), mapped.key_at(i));
    // The key for each lookup is taken from the map being asked, so this exercises the mapped
    // search as well as the stored ids.
    EXPECT_EQ(owned.get(owned.key_at(i)), mapped.get(mapped.key_at(i)));
  }
  // No sample map has this key, so it covers the search that ends without a match.
  EXPECT_EQ(mapped.get("zz"), std::nullopt);
}

TEST_F(CoreAuxCache, MappedIndexesAnswerLikeTheOwnedOnes) {
  const Indexes x;
  const auto map = round_trip(Arrays(x));
  ASSERT_NE(map, nullptr);
  expect_same(x.prefix_idx, FlatStrIdMap::mapped(map, kPrefixIdx));
  expect_same(x.fvs_idx, FlatStrIdMap::mapped(map, kFvsIdx));
  expect_same(x.phrase_head_idx, FlatStrIdMap::mapped(map, kPhraseHeadIdx));
  expect_same(x.phrase_idx, FlatStrIdMap::mapped(map, kPhraseIdx));

  const FvsView fvs = FvsView::mapped(map);
  ASSERT_EQ(fvs.size(), 2u);
  EXPECT_EQ(fvs.key_at(1), "ᠠᠣ");
  EXPECT_EQ(fvs.word_at(1), 3u);

  const U64View bigram_sums(map, kBigramSums);
  EXPECT_EQ(bigram_sums.size(), 2u);
  EXPECT_EQ(bigram_sums.at(1), 1ULL << 40);
  EXPECT_EQ(U64View(map, kTrigramSums).at(0), 3u);
  EXPECT_EQ(PairView(map, kPredictFb).at(0), (Pair{1, 100}));
  EXPECT_EQ(U32View(map, kMvfSuffixIds).at(0), 3u);

  const FlatStrPairsMap stems = FlatStrPairsMap::mapped(map, kStemBigram);
  ASSERT_EQ(stems.size(), 2u);
  EXPECT_EQ(stems.key_at(1), "ᠪ");
  // The last key has no successor to end its range, so the end is the value count, 3.
  EXPECT_EQ(stems.val_range(1), (std::pair<std::uint32_t, std::uint32_t>{2, 3}));
  EXPECT_EQ(stems.val_at(1), x.stem_bigram.val_at(1));

  const FlatAbbrev abbrev = FlatAbbrev::mapped(map, kAbbrevMap);
  // Comparing the whole search result checks the position found as well as the fact that the key
  // exists.
  EXPECT_EQ(abbrev.find("kh"), x.abbrev_map.find("kh"));
  EXPECT_EQ(abbrev.val_range(0), x.abbrev_map.val_range(0));
  for (std::size_t j = 0; j < 3; ++j) EXPECT_EQ(abbrev.val_at(j), x.abbrev_map.val_at(j));
  // "ཁ" is stored once.
  EXPECT_EQ(map->str_section(kAbbrevMap + 3), "ཀཁ");

  EXPECT_EQ(map->str_section(kSuffixTexts), "aab");
  EXPECT_EQ(map->triple16_at(kSuffixEntries, 1), (Triple16{1, 2, 3}));
  EXPECT_EQ(map->triple_at(kSuffixDetails, 0).value, std::uint32_t{'a'});
  EXPECT_EQ(map->u32_at(kSuffixCompletions, 0), 1u);
  // The id in the list is a suffix index: "a" may be followed by suffix 1, "ab".
  EXPECT_EQ(FlatStrIdMap::mapped(map, kSuffixChains).get("a"), (std::vector<std::uint32_t>{1}));
  EXPECT_EQ(map->u64_at(kSuffixSources, 0), 41u);
  EXPECT_EQ(map->u32_at(kFoldedCapitalStarts, 0), 1u);
  EXPECT_EQ(map->u64_at(kFoldedTopUnigram, 0), 7u);
}

TEST_F(CoreAuxCache, EachStructureCheckDecidesAcceptance) {
  struct Case {
    const char* name;
    std::function<void(Arrays&)> change;
    bool accepted;
  };
  // A start may equal the size of what it indexes: 5 is accepted for the last prefix key, which
  // then owns no ids, and 6 is refused. Ids must be below their count. Text ranges have to fit as
  // well: the third abbreviation value starts at 3, so a length of 4 would end at 7 in 6 bytes.
  // Start 4 in the prefix keys falls inside "ᠠ", which covers bytes 3 to 5.
  const std::vector<Case> cases = {
      {"unchanged", [](Arrays&) {}, true},
      {"one bigram sum too many", [](Arrays& a) { a.bigram_sums.push_back(0); }, false},
      {"one trigram sum too few", [](Arrays& a) { a.trigram_sums.clear(); }, false},
      {"triplet's last value start at the count", [](Arrays& a) { a.pairs[0].back().second = 5; }, true},
      {"triplet's last value start past the count", [](Arrays& a) { a.pairs[0].back().second = 6; }, false},
      {"triplet value starts going back",
       [](Arrays& a) {
         a.pairs[0][1].second = 0;
         a.pairs[0][0].second = 1;
       },
       false},
      {"triplet key start beyond the keys", [](Arrays& a) { a.pairs[0].back().first = 9; }, false},
      {"word id at the word count", [](Arrays& a) { a.ids[1][0] = kWords; }, false},
      {"phrase id at the phrase count", [](Arrays& a) { a.ids[3][0] = kPhrases; }, false},
      {"fvs word id at the word count", [](Arrays& a) { a.fvs_pairs[1].second = kWords; }, false},
      {"fvs text start going back", [](Arrays& a) { a.fvs_pairs[0].first = 12; }, false},
      {"any unigram value in the fallback", [](Arrays& a) { a.predict_fb[0].second = 0xFFFFFFFF; }, true},
      {"fallback word id at the word count", [](Arrays& a) { a.predict_fb[1].first = kWords; }, false},
      {"suffix id at the word count", [](Arrays& a) { a.mvf_suffix_ids[0] = kWords; }, false},
      {"stem value start past the count", [](Arrays& a) { a.stem_pairs[1].second = 4; }, false},
      {"stem text beyond the texts", [](Arrays& a) { a.stem_values[1].length = 2; }, false},
      {"abbreviation text beyond the texts", [](Arrays& a) { a.abbrev_values[2].length = 4; }, false},
      {"abbreviation key start beyond the keys", [](Arrays& a) { a.abbrev_pairs[1].first = 5; }, false},
      // Views hand these out as text and search them, so the open refuses them.
      {"key range ends inside a character", [](Arrays& a) { a.pairs[0].back().first = 4; }, false},
      {"keys out of order", [](Arrays& a) { a.keys[0] = "baabᠠ"; }, false},  // "b", "aa", "bᠠ"
      {"stem value text inside a character", [](Arrays& a) { a.stem_values[0].length = 2; }, false},
      {"abbreviation text inside a character", [](Arrays& a) { a.abbrev_values[0].offset = 1; }, false},
      {"string section not UTF-8", [](Arrays& a) { a.fvs_texts[0] = '\xff'; }, false},
      {"suffix text beyond the texts", [](Arrays& a) { a.suffix_entries[1].length = 3; }, false},
      {"unknown harmony byte", [](Arrays& a) { a.suffix_details[0].value = 'x'; }, false},
      {"one suffix detail too few", [](Arrays& a) { a.suffix_details.pop_back(); }, false},
      {"suffixes out of text order",
       [](Arrays& a) {
         a.suffix_by_text = {1, 0};
       },
       false},
      {"completion naming no suffix", [](Arrays& a) { a.suffix_completions[0] = 2; }, false},
      {"chain naming no suffix", [](Arrays& a) { a.chain_values[0] = 2; }, false},
      {"one suffix source size", [](Arrays& a) { a.suffix_sources.pop_back(); }, false},
      {"capitalised ids at the end of their list", [](Arrays& a) { a.folded_capital_starts[0] = 2; }, true},
      {"capitalised ids beyond their list", [](Arrays& a) { a.folded_capital_starts[0] = 3; }, false},
      {"no capitalised start for a key", [](Arrays& a) { a.folded_capital_starts.clear(); }, false},
      {"folded key start beyond the keys", [](Arrays& a) { a.folded_pairs[0].first = 2; }, false},
      {"top unigram beyond 32 bits", [](Arrays& a) { a.folded_top_unigram[0] = 1ULL << 32; }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Rebuilt for every case, so one change cannot hide or cause the result of the next.
    Arrays arrays{Indexes{}};
    c.change(arrays);
    EXPECT_EQ(round_trip(arrays) != nullptr, c.accepted);
  }
}

TEST_F(CoreAuxCache, LexiconCountsBoundTheCache) {
  const Arrays arrays{Indexes{}};
  EXPECT_NE(round_trip(arrays), nullptr);
  EXPECT_EQ(round_trip(arrays, kWords, 0), nullptr) << "phrase ids need phrases";
  // The sample holds two bigram sums, and the number must match exactly, so a lexicon with three
  // does not fit.
  EXPECT_EQ(round_trip(arrays, kWords, kPhrases, 3, 1), nullptr);
  // With three words the highest valid id is 2, but the sample uses word 3.
  EXPECT_EQ(round_trip(arrays, 3), nullptr);

  Arrays no_phrases = arrays;
  // Both phrase groups have to be emptied, since any id left in either would be at or above a
  // phrase count of 0.
  for (int g : {2, 3}) {
    no_phrases.keys[g].clear();
    no_phrases.pairs[g].clear();
    no_phrases.ids[g].clear();
  }
  EXPECT_NE(round_trip(no_phrases, kWords, 0), nullptr);
  // Keys without values are fine too.
  no_phrases.keys[2] = "a";
  // The single key has the empty range [0, 0) of an empty id list, so there is no phrase id to
  // check.
  no_phrases.pairs[2] = {{0, 0}};
  EXPECT_NE(round_trip(no_phrases, kWords, 0), nullptr);
}

TEST_F(CoreAuxCache, AllSectionsEmptyFitALexiconWithoutContexts) {
  // Default arrays are not wholly empty: the two suffix sources and the top unigram are there as
  // zeros, because their sections have a fixed size.
  EXPECT_NE(round_trip(Arrays{}, 0, 0, 0, 0), nullptr);
  // A lexicon with one bigram context needs one sum, and the empty cache has none.
  EXPECT_EQ(round_trip(Arrays{}, 0, 0, 1, 0), nullptr);
}

TEST_F(CoreAuxCache, OtherKindsAndFingerprintsAreAbsent) {
  const Arrays arrays{Indexes{}};
  const auto path = dir_ / "mvf_core.aux";
  save(path, kFingerprint, arrays.content());
  EXPECT_EQ(open(path, kFingerprint + 1, kWords, kPhrases, 2, 1).error(), aux_cache::Refusal::kFingerprint);
  // Version, fingerprint and section count all match the file, so the magic alone causes the
  // refusal.
  EXPECT_EQ(
      aux_cache::open_generic(path, aux_cache::magic_of("SVAX"), kVersion, kFingerprint, kSectionCount, {})
          .error(),
      aux_cache::Refusal::kHeader);
  EXPECT_EQ(open(dir_ / "missing.aux", kFingerprint, kWords, kPhrases, 2, 1).error(),
            aux_cache::Refusal::kMissing);
}

void read_everything(const std::shared_ptr<const aux_cache::AuxMap>& map) {
  // Looking up each key by its own text walks the search and the id range, both of which depend on
  // starts read from the file.
  for (const std::size_t s : {kPrefixIdx, kFvsIdx, kPhraseHeadIdx, kPhraseIdx}) {
    const auto ids = FlatStrIdMap::mapped(map, s);
    for (std::size_t i = 0; i < ids.size(); ++i) (void)ids.get(ids.key_at(i));
  }
  const auto fvs = FvsView::mapped(map);
  for (std::size_t i = 0; i < fvs.size(); ++i) (void)fvs.key_at(i);
  const auto stems = FlatStrPairsMap::mapped(map, kStemBigram);
  for (std::size_t i = 0; i < stems.size(); ++i) {
    // A start and end that disagreed with the value count would lead this loop outside the
    // section, which is what the checks on opening have to rule out.
    const auto [start, end] = stems.val_range(i);
    for (std::uint32_t j = start; j < end; ++j) (void)stems.val_at(j);
  }
  const auto abbrev = FlatAbbrev::mapped(map, kAbbrevMap);
  for (std::size_t i = 0; i < abbrev.size(); ++i) {
    const auto [start, end] = abbrev.val_range(i);
    for (std::uint32_t j = start; j < end; ++j) (void)abbrev.val_at(j);
  }
  const U64View sums(map, kBigramSums);
  for (std::size_t i = 0; i < sums.size(); ++i) (void)sums.at(i);
}

// Without a checksum a flipped length can still describe a consistent file;
// whatever opens must read only inside it.
TEST_F(CoreAuxCache, FlippedBytesReadAsAbsentOrStayInBounds) {
  const auto path = dir_ / "mvf_core.aux";
  // The temporary Arrays lives until the end of this statement, so what content() returns can be
  // used throughout the save.
  save(path, kFingerprint, Arrays(Indexes{}).content());
  const auto good = testing::read_bytes(path);
  int absent = 0;
  int flips = 0;
  for (std::size_t at = 0; at < good.size(); ++at) {
    for (int bit = 0; bit < 8; ++bit) {
      auto bytes = good;
      bytes[at] ^= static_cast<std::uint8_t>(1 << bit);
      const auto variant = dir_ / ("v" + std::to_string(flips++) + ".aux");
      testing::write_bytes(variant, bytes);
      // The counts stay those of the good file, so a flip that changes the number of sums is
      // refused even if the layout still adds up.
      const auto map = or_null(open(variant, kFingerprint, kWords, kPhrases, 2, 1));
      std::filesystem::remove(variant);
      if (map == nullptr) {
        ++absent;
        continue;
      }
      // The three sums alone take 24 bytes, so 192 flips there change a number without making the
      // file invalid; a flip in the header has no such freedom.
      EXPECT_GE(at, aux_cache::kHeaderSize) << "magic, version, fingerprint and reserved word are exact";
      read_everything(map);
    }
  }
  // Sums and fallback values are free numbers; nearly everything else is checked.
  EXPECT_GT(absent, flips * 2 / 3);
}

}  // namespace
}  // namespace ime::core_aux
