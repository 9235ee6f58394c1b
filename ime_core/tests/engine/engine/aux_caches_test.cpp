/*
 * Tests the cache files that an engine writes beside its lexicon and maps at a later open in place
 * of building its tables again. A cache is accepted when its header, fingerprint, section sizes
 * and structure hold; otherwise it is refused with a reason, the tables are built from text and,
 * if the open allows writes, the file is replaced. The fixtures write a language folder, open it
 * cold and then warm, and compare the engines' answers as text. Most damage tests first need an
 * open that writes the caches, then overwrite the file and open again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "base/fnv1a.h"
#include "base/keyed_block.h"
#include "base/little_endian.h"
#include "base/sha256.h"
#include "chinese/pinyin/syllable_list.h"
#include "chinese/zh_lattice/rank_order.h"
#include "data/aux_cache/lattice_aux.h"
#include "data/aux_cache/translit_aux.h"
#include "data/core_aux_cache.h"
#include "engine/engine/engine_fixture.h"
#include "engine/engine/open_engine.h"
#include "temp_dir.h"

namespace ime::engine {
namespace {

using aux_cache::Refusal;
using testing::LanguageFolder;
using tolv::tools::WordValue;
using Bytes = std::vector<std::uint8_t>;

// Appends eight bytes, lowest first: 0x0102 becomes 02 01 and six zero bytes.
void append_u64(Bytes& out, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The fingerprints hash exactly these bytes: a cache written by another
// build of the engine is only used when they agree.
TEST(CacheFingerprints, HashLanguageCountsAndBuilderLimits) {
  LanguageFolder folder;
  const format::Lexicon lexicon = folder.lexicon("mvf", {{"a", 2}, {"b", 3}}, {{"a b", 1}});
  // The same lexicon is written and opened a second time: the shell takes this one, while the
  // first stays here to supply the checksum.
  const Engine engine = Engine::shell(folder.lexicon("mvf", {{"a", 2}, {"b", 3}}, {{"a b", 1}}), true);
  Bytes head = {'m', 'v', 'f'};
  append_u64(head, lexicon.checksum());
  Bytes core = head;
  // Each number is hashed as eight bytes in this order, so a changed limit or a changed order
  // gives another fingerprint and refuses the existing caches. The 5 is the sum of the word
  // counts, 2 + 3; the Chinese list below has uni_total() in the same place.
  for (const std::uint64_t v : {2, 2, 1, 0, 0, 5, 4, 40, 16, 400000, 20, 16, 16, 64}) append_u64(core, v);
  EXPECT_EQ(engine.assets().core_aux_fingerprint(), fnv1a64(core));
  // Starts again from the same language and checksum bytes but has its own list of numbers, so the
  // two caches of one folder have separate fingerprints.
  Bytes translit = head;
  for (const std::uint64_t v : {3, 2, 1, 5, 4, 40, 20, 16, 400000}) append_u64(translit, v);
  EXPECT_EQ(engine.assets().translit_aux_fingerprint(), fnv1a64(translit));

  // Chinese adds the identity of its syllable mapping; a probability lexicon
  // its evidence tag, scale and source identity before the checksum.
  tolv::tools::LexiconSource source;
  source.version = 5;
  source.lang = "zh";
  source.words = {{"中", 7}};
  source.source_identity.fill(0xab);
  ASSERT_TRUE(tolv::tools::write_lexicon_file(folder.lexicon_path("zh"), source).ok());
  const Engine zh = Engine::shell(format::Lexicon::open(folder.lexicon_path("zh")).value(), true);
  const format::Lexicon& zh_lexicon = zh.assets().lexicon;
  head = {'z', 'h'};
  const std::string tag = "SourceDiscountedObserved";
  // The tag goes in as bare characters, with no length and no terminating zero.
  head.insert(head.end(), tag.begin(), tag.end());
  const std::uint32_t scale = zh_lexicon.prob_scale().value();
  // The scale takes four bytes, not eight like the other numbers, so append_u64 cannot be used for
  // it.
  for (int i = 0; i < 4; ++i) head.push_back(static_cast<std::uint8_t>(scale >> (8 * i)));
  head.insert(head.end(), source.source_identity.begin(), source.source_identity.end());
  // A checksum of 0 would add only zero bytes, and the test could not tell it from one that was
  // never filled in.
  ASSERT_NE(zh_lexicon.checksum(), 0u);
  append_u64(head, zh_lexicon.checksum());
  Bytes zh_core = head;
  // The values are spelt as uint64_t because a braced list in a for loop needs one common type,
  // and uni_total() stands among the literals.
  for (const std::uint64_t v :
       {std::uint64_t{2}, std::uint64_t{1}, std::uint64_t{0}, std::uint64_t{0}, std::uint64_t{0},
        zh_lexicon.uni_total(), std::uint64_t{4}, std::uint64_t{40}, std::uint64_t{16}, std::uint64_t{400000},
        std::uint64_t{20}, std::uint64_t{16}, std::uint64_t{16}, std::uint64_t{64}})
    append_u64(zh_core, v);
  EXPECT_EQ(zh.assets().core_aux_fingerprint(), fnv1a64(zh_core));
  Bytes zh_translit = head;
  const Sha256Digest identity = zh.assets().zh->table->lexical_mapping_identity();
  // The mapping's identity comes after the lexicon's bytes and before the numbers; the core
  // fingerprint above does without it.
  zh_translit.insert(zh_translit.end(), identity.begin(), identity.end());
  for (const std::uint64_t v :
       {std::uint64_t{3}, std::uint64_t{1}, std::uint64_t{0}, zh_lexicon.uni_total(), std::uint64_t{4},
        std::uint64_t{40}, std::uint64_t{20}, std::uint64_t{16}, std::uint64_t{400000}})
    append_u64(zh_translit, v);
  EXPECT_EQ(zh.assets().translit_aux_fingerprint(), fnv1a64(zh_translit));
  // The Chinese tables cache adds the syllable list and the syllable table's
  // edition.
  Bytes zh_lattice = head;
  for (const std::string_view syllable : pinyin::kSyllables) {
    // The length goes before the text, so that the boundaries count: xi followed by an hashes
    // differently from xian.
    append_u64(zh_lattice, syllable.size());
    zh_lattice.insert(zh_lattice.end(), syllable.begin(), syllable.end());
  }
  for (const std::uint64_t v : {std::uint64_t{2}, std::uint64_t{1}, std::uint64_t{0}, zh_lexicon.uni_total(),
                                std::uint64_t{414}, pinyin::SyllableTable::kIndexEdition})
    append_u64(zh_lattice, v);
  EXPECT_EQ(zh.assets().lattice_aux_fingerprint(), fnv1a64(zh_lattice));
}

// A traditional Mongolian folder with every table that feeds a cache.
class CachedFolder : public ::testing::Test {
 protected:
  void SetUp() override { write_folder(folder_, 40); }

  // Needs at least two words, because phrases[0] and words[1] are used below. Different word
  // counts give different lexicons, which is how a test gets caches that belong to another folder.
  static void write_folder(LanguageFolder& folder, int word_count) {
    std::vector<WordValue> words;
    std::vector<WordValue> phrases;
    std::string table;
    for (int i = 0; i < word_count; ++i) {
      const std::string word =
          "\xE1\xA0\xA0"
          "w" +
          std::to_string(i);  // ᠠw0, ᠠw1, ...
      words.push_back({word, static_cast<std::uint32_t>(i % 9 + 1)});
      // Every word gets a shared code and one of its own. With 40 words, code0 stands for words 0,
      // 13, 26 and 39, so an exact lookup has several ids to order, while x0 to x39 have one each.
      table += word + "\tcode" + std::to_string(i % 13) + "\n" + word + "\tx" + std::to_string(i) + "\n";
      // Phrase i joins word i-1 and word i with the count i, so phrases[0] is the pair of the
      // first two words.
      if (i > 0) phrases.push_back({words[i - 1].text + " " + word, static_cast<std::uint32_t>(i)});
    }
    folder.lexicon("mvf", words, phrases);
    folder.write("mvf_translit.tsv", table);
    folder.write("mvf_phrase_code.tsv", "pq\t" + phrases[0].text + "\n");
    folder.write("mvf_stem_bigram.tsv", words[0].text + "\t" + words[1].text + "\t4\n");
  }

  std::filesystem::path lexicon() const { return folder_.lexicon_path("mvf"); }
  std::filesystem::path path(const std::string& name) const { return folder_.path(name); }

  static OpenedEngine open(const std::filesystem::path& lexicon, std::uint32_t flags = kOpenWriteCaches) {
    auto opened = open_engine(lexicon, flags);
    if (!opened.ok()) ADD_FAILURE() << opened.error().message;
    return std::move(opened).value();
  }

  // A load can be listed without its file having been read, so the read flag decides what counts
  // here.
  static std::vector<std::string> files_read(const OpenedEngine& opened) {
    std::vector<std::string> files;
    for (const TableLoad& load : opened.loads) {
      if (load.count.read) files.push_back(load.file);
    }
    return files;
  }

  // Everything the cached indexes answer, as text.
  static std::string answers(const Engine& engine) {
    const EngineAssets& a = engine.assets();
    std::ostringstream out;
    const auto ids = [&](const std::vector<std::uint32_t>& list) {
      for (const std::uint32_t id : list) out << id << ' ';
      out << '\n';
    };
    for (std::size_t i = 0; i < a.translit.size(); ++i) {
      const std::string code(a.translit.code_at(i));
      out << code << ':' << a.translit.word_at(i) << ' ';
      ids(engine.translit_exact_ids_pub(code));
      // Asks for each prefix of the code, from one byte up to the whole: c, co, cod and so on.
      for (std::size_t n = 1; n <= code.size(); ++n) ids(engine.translit_bucket(code.substr(0, n)));
      ids(engine.translit_prefix_top_controlled(code, 5, 400, nullptr).value());
    }
    const FlatAbbrev& abbrev = a.indexes.abbrev_map;
    for (std::size_t k = 0; k < abbrev.size(); ++k) {
      out << abbrev.key_at(k) << ':';
      const auto [begin, end] = abbrev.val_range(k);
      for (std::uint32_t j = begin; j < end; ++j)
        out << abbrev.val_at(j).first << '=' << abbrev.val_at(j).second << ' ';
      out << '\n';
    }
    // Writes the keys in the map's own order with the ids behind them, so a difference in either
    // shows up in the text.
    const auto map_text = [&](const FlatStrIdMap& map) {
      for (std::size_t k = 0; k < map.size(); ++k) {
        out << map.key_at(k) << ':';
        ids(map.get(map.key_at(k)).value());
      }
    };
    map_text(a.indexes.prefix_idx);
    map_text(a.indexes.phrase_idx);
    map_text(a.indexes.phrase_head_idx);
    map_text(a.translit_prefix);
    for (std::size_t i = 0; i < a.indexes.predict_fb.size(); ++i)
      out << a.indexes.predict_fb.at(i).first << ' ';
    out << '\n' << a.side.stem_bigram.size() << ' ' << a.side.stem_bigram.value_count() << '\n';
    return out.str();
  }

  LanguageFolder folder_;
};

TEST_F(CachedFolder, FirstOpenWritesBothCachesTheSecondMapsThemAndAnswersAlike) {
  // Taken before the first open, so that it can show at the end that neither open touched the
  // lexicon.
  const Sha256Digest lexicon_digest = sha256(testing::read_bytes(lexicon()));
  const OpenedEngine cold = open(lexicon());
  EXPECT_FALSE(cold.core_cache.installed);
  EXPECT_EQ(cold.core_cache.refusal, Refusal::kMissing);
  EXPECT_TRUE(cold.core_cache.written);
  EXPECT_EQ(cold.translit_cache.refusal, Refusal::kMissing);
  EXPECT_TRUE(cold.translit_cache.written);
  EXPECT_TRUE(std::filesystem::exists(path("mvf_core.aux")));
  EXPECT_TRUE(std::filesystem::exists(path("mvf_translit.aux")));

  // The same folder again: this open finds the files that the first one wrote.
  const OpenedEngine warm = open(lexicon());
  EXPECT_TRUE(warm.core_cache.installed);
  EXPECT_TRUE(warm.translit_cache.installed);
  EXPECT_FALSE(warm.core_cache.written || warm.translit_cache.written)
      << "nothing was built, nothing to write";
  const EngineAssets& a = warm.engine.assets();
  EXPECT_TRUE(a.translit.is_mapped());
  EXPECT_TRUE(a.translit_prefix.is_mapped());
  EXPECT_TRUE(a.indexes.abbrev_map.is_mapped());
  EXPECT_TRUE(a.indexes.prefix_idx.is_mapped());
  EXPECT_TRUE(a.side.stem_bigram.is_mapped());
  const auto read = files_read(warm);
  for (const char* file : {"mvf_translit.tsv", "mvf_phrase_code.tsv", "mvf_stem_bigram.tsv"}) {
    EXPECT_EQ(std::count(read.begin(), read.end(), file), 0) << file << " comes from a cache";
  }
  // The text from the mapped tables must equal the text from the built ones. The size check that
  // follows makes sure the abbreviation part was not an empty match.
  EXPECT_EQ(answers(warm.engine), answers(cold.engine));
  EXPECT_GT(a.indexes.abbrev_map.size(), 0u);
  EXPECT_FALSE(warm.engine.save_core_aux(folder_.path(""))) << "mapped indexes are not written back";
  EXPECT_FALSE(warm.engine.save_translit_aux(folder_.path("")));
  EXPECT_EQ(sha256(testing::read_bytes(lexicon())), lexicon_digest) << "opening never writes the lexicon";
}

// A cache that does not fit is never trusted: the open rebuilds from the
// tables, answers as before and writes a fitting cache again.
TEST_F(CachedFolder, DamagedOrForeignCachesAreRefusedAndRebuilt) {
  // This open also writes the two caches that the next lines read as the good copies, so it has to
  // come first.
  const std::string expected = answers(open(lexicon()).engine);
  const Bytes core = testing::read_bytes(path("mvf_core.aux"));
  const Bytes translit = testing::read_bytes(path("mvf_translit.aux"));
  LanguageFolder other;
  // One word more than the fixture's 40 gives another lexicon, and its caches are well formed but
  // carry another fingerprint.
  write_folder(other, 41);
  open(other.lexicon_path("mvf"));
  const Bytes other_core = testing::read_bytes(other.path("mvf_core.aux"));
  const Bytes other_translit = testing::read_bytes(other.path("mvf_translit.aux"));

  struct Case {
    const char* name;
    std::function<void(Bytes& core, Bytes& translit)> damage;
    Refusal refusal;
  };
  const std::vector<Case> cases = {
      {"another lexicon's caches",
       [&](Bytes& c, Bytes& t) {
         c = other_core;
         t = other_translit;
       },
       Refusal::kFingerprint},
      {"a flipped byte in the header",
       [](Bytes& c, Bytes& t) {
         // Byte 1 lies at the start of the header, ahead of the version at byte 4 and the
         // fingerprint at byte 8.
         c[1] ^= 0x20;
         t[1] ^= 0x20;
       },
       Refusal::kHeader},
      {"a truncated section",
       [](Bytes& c, Bytes& t) {
         // The lengths in the header stay as they were, so the last section now reaches past the
         // end of the file.
         c.resize(c.size() - 3);
         t.resize(t.size() - 3);
       },
       Refusal::kSections},
      {"codes out of order",
       [](Bytes& c, Bytes& t) {
         // The first code of the transliteration cache ("code0") made
         // greater than the next; the core cache's first key likewise.
         t[24 + 8 * 15] = 'z';
         c[24 + 8 * core_aux::kSectionCount] = 0xE2;
       },
       Refusal::kStructure},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh copies in each round, so the damage of one case does not carry over to the next.
    Bytes damaged_core = core;
    Bytes damaged_translit = translit;
    c.damage(damaged_core, damaged_translit);
    testing::write_bytes(path("mvf_core.aux"), damaged_core);
    testing::write_bytes(path("mvf_translit.aux"), damaged_translit);
    const OpenedEngine rebuilt = open(lexicon());
    EXPECT_FALSE(rebuilt.core_cache.installed);
    EXPECT_FALSE(rebuilt.translit_cache.installed);
    EXPECT_EQ(rebuilt.translit_cache.refusal, c.refusal);
    // Only the transliteration cache is held to the exact reason; for the core cache it is enough
    // that it was refused.
    EXPECT_TRUE(rebuilt.core_cache.refusal.has_value());
    EXPECT_TRUE(rebuilt.core_cache.written && rebuilt.translit_cache.written);
    const auto read = files_read(rebuilt);
    EXPECT_EQ(std::count(read.begin(), read.end(), "mvf_translit.tsv"), 1);
    EXPECT_EQ(answers(rebuilt.engine), expected);
    // The rebuilt files equal the first ones byte for byte, so writing must not depend on anything
    // that varies between runs, such as hash order.
    EXPECT_EQ(testing::read_bytes(path("mvf_core.aux")), core);
    EXPECT_EQ(testing::read_bytes(path("mvf_translit.aux")), translit);
    EXPECT_TRUE(open(lexicon()).translit_cache.installed);
  }
}

TEST_F(CachedFolder, WithoutTheTableARefusedCacheOrTheMissingTableEndsTheOpen) {
  std::filesystem::remove(path("mvf_translit.tsv"));
  // Opened without the write flag in a folder that was never opened before, so there is no cache
  // to fall back on and the error names the text table.
  const auto missing = open_engine(lexicon(), 0);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message,
            "explicit transliteration source is missing or unreadable: " + path("mvf_translit.tsv").string());
  // Now a cache file exists but does not pass its checks. With no table to rebuild from, the open
  // fails with a message about the cache instead of the table.
  testing::write_bytes(path("mvf_translit.aux"), Bytes(100, 0));
  const auto refused = open_engine(lexicon(), 0);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message,
            "required transliteration aux is missing, invalid or has an unsupported format: " +
                path("mvf_translit.aux").string());
}

TEST_F(CachedFolder, CachedStemBigramsOutliveTheirTableAndWritingIsOptional) {
  open(lexicon(), 0);
  EXPECT_FALSE(std::filesystem::exists(path("mvf_core.aux"))) << "writing was not asked for";
  open(lexicon());
  // Emptying the table does not refuse the core cache, so the pair read earlier remains. The
  // suffix tables further down behave differently: a change in their size does refuse it.
  folder_.write("mvf_stem_bigram.tsv", "");
  const OpenedEngine warm = open(lexicon());
  EXPECT_EQ(warm.engine.assets().side.stem_bigram.size(), 1u) << "the table is not read while the cache fits";
}

// Written while the abbreviation map came from the transliteration cache,
// the core cache holds none; the transliteration cache brings it back.
TEST_F(CachedFolder, CoreCacheWrittenBesideAMappedAbbreviationMapLeavesItOut) {
  const std::string expected = answers(open(lexicon()).engine);
  // Only the core cache is removed. The next open therefore maps the abbreviation map from the
  // transliteration cache and builds just what the core cache would have held.
  std::filesystem::remove(path("mvf_core.aux"));
  const OpenedEngine partial = open(lexicon());
  EXPECT_TRUE(partial.translit_cache.installed);
  EXPECT_TRUE(partial.core_cache.written);
  const auto core =
      aux_cache::open_generic(path("mvf_core.aux"), core_aux::kMagic, core_aux::kVersion,
                              partial.engine.assets().core_aux_fingerprint(), core_aux::kSectionCount, {});
  ASSERT_TRUE(core.ok());
  for (std::size_t s = core_aux::kAbbrevMap; s < core_aux::kSuffixTexts; ++s)
    EXPECT_EQ((*core)->sec_len(s), 0u);
  // Here both files are mapped, and the answers must equal those of the open that built everything
  // itself.
  EXPECT_EQ(answers(open(lexicon()).engine), expected);
}

TEST(CacheLanguages, OtherLanguagesWriteButNeverReadATransliterationCache) {
  LanguageFolder folder;
  folder.lexicon("latin", {{"a", 1}, {"b", 2}});
  folder.write("latin_translit.tsv", "a\tx\n");
  const auto first = open_engine(folder.lexicon_path("latin"), kOpenWriteCaches);
  ASSERT_TRUE(first.ok());
  EXPECT_TRUE(first->translit_cache.written);
  const auto second = open_engine(folder.lexicon_path("latin"), kOpenWriteCaches);
  ASSERT_TRUE(second.ok());
  EXPECT_TRUE(second->core_cache.installed);
  // The file exists and was written from this very lexicon, yet it is neither installed nor
  // refused. The codes come from the text table, which the lookup of x confirms with word 0, a.
  EXPECT_FALSE(second->translit_cache.installed);
  EXPECT_FALSE(second->translit_cache.refusal) << "not tried";
  EXPECT_EQ(second->engine.translit_exact_ids_pub("x"), std::vector<std::uint32_t>{0});
  // A language without a table opens without one.
  std::filesystem::remove(folder.path("latin_translit.tsv"));
  EXPECT_TRUE(open_engine(folder.lexicon_path("latin"), 0).ok());
}

// Lexicons before version 5 are trusted and may hold texts that are not
// UTF-8; a cache of their keys would be refused at every open and rewritten
// after it, so none is written.
TEST(CacheLanguages, NoCacheIsWrittenThatItsReaderWouldRefuse) {
  for (const std::string lang : {"mvf", "bo"}) {
    SCOPED_TRACE(lang);
    LanguageFolder folder;
    // The word ends in a three-byte sequence without its last byte, and the phrase starts with a
    // continuation byte, so both the word keys and the phrase keys contain invalid UTF-8.
    folder.lexicon(lang, {{"a", 1}, {"b\xE1\xA0", 2}}, {{"\xA0\xE1 b", 1}});
    folder.write(lang + "_translit.tsv", "a\tx\n");
    const auto first = open_engine(folder.lexicon_path(lang), kOpenWriteCaches);
    ASSERT_TRUE(first.ok()) << first.error().message;
    EXPECT_FALSE(first->core_cache.written);
    EXPECT_FALSE(std::filesystem::exists(folder.path(lang + "_core.aux")));
    const auto second = open_engine(folder.lexicon_path(lang), kOpenWriteCaches);
    ASSERT_TRUE(second.ok());
    // Missing rather than refused: the first open left no core file behind.
    EXPECT_EQ(second->core_cache.refusal, Refusal::kMissing);
    // Only these two languages read the transliteration cache back.
    if (lang == "mvf") {
      // This cache is still usable, because its one code, x, is plain text; the broken word is not
      // in the table.
      EXPECT_TRUE(second->translit_cache.installed);
    }
  }
}

TEST(CacheChinese, ReadingsAreMappedWithTheirPrefixIndex) {
  LanguageFolder folder;
  // Word ids follow the byte order of the texts, not this list: 中 0, 中国 1, 先 2, 国 3, 种 4, 西安 5.
  // The ids expected below rely on it.
  std::vector<WordValue> words = {{"中", 9}, {"中国", 8}, {"种", 3}, {"国", 5}, {"西安", 2}, {"先", 4}};
  folder.lexicon("zh", words);
  folder.write("zh_translit.tsv", "中\tzhong\n中国\tzhong'guo\n种\tzhong\n国\tguo\n西安\txi'an\n先\txian\n");
  const auto cold = open_engine(folder.lexicon_path("zh"), kOpenWriteCaches);
  ASSERT_TRUE(cold.ok()) << cold.error().message;
  const auto warm = open_engine(folder.lexicon_path("zh"), kOpenWriteCaches);
  ASSERT_TRUE(warm.ok());
  ASSERT_TRUE(warm->translit_cache.installed);
  const auto* index = warm->engine.assets().translit.prefix_index();
  ASSERT_NE(index, nullptr);
  EXPECT_TRUE(index->is_mapped());
  EXPECT_EQ(index->node_count(), cold->engine.assets().translit.prefix_index()->node_count());

  const auto& table = *warm->engine.assets().zh->table;
  for (const Engine* engine : {&cold->engine, &warm->engine}) {
    // Starts from an empty cursor and takes the step for one syllable; the result holds the words
    // read exactly so far and a cursor for the next step.
    const auto zhong = engine->indexed_translit_step_controlled({}, *table.sid_of("zhong"), nullptr).value();
    const auto& translit = engine->assets().translit;
    const auto words_of = [&](lexical_prefix_index::EntryRange range) {
      std::vector<std::uint32_t> words;
      for (std::uint64_t i = range.start; i < range.end; ++i) words.push_back(translit.word_at(i));
      return words;
    };
    EXPECT_EQ(words_of(zhong.words), (std::vector<std::uint32_t>{0, 4})) << "中 and 种";
    // Goes on from the cursor behind zhong, so it finds zhong'guo and not the single word read
    // guo.
    const auto guo =
        engine->indexed_translit_step_controlled(zhong.cursor, *table.sid_of("guo"), nullptr).value();
    EXPECT_EQ(words_of(guo.words), (std::vector<std::uint32_t>{1})) << "中国";
    // The range covers all six entries. The result is the logarithm of the largest share in it: 中
    // has 9 of 9+8+3+5+2+4 = 31.
    EXPECT_EQ(engine->translit_range_prior_controlled(0, 6, nullptr).value(), std::log(9.0 / 31.0));
  }
}

// A Cyrillic Mongolian folder whose suffix table and chains the core cache
// carries once it is written.
class CachedSuffixes : public ::testing::Test {
 protected:
  // Five suffix rows, with ын listed twice under different counts, so entries and distinct texts
  // differ in number. Rows may end before the last columns. The chain file has three links, and
  // its г comes from the row without harmony.
  void SetUp() override {
    folder_.lexicon("mn_cyrl", {{"ном", 50}, {"номын", 3}, {"гэр", 40}, {"сар", 30}});
    folder_.write("mn_cyrl_suffix_table.tsv",
                  "# suffix\tclasses\tharmony\trules\tentries\tcompletes\tcondition\n"
                  "ын\t\tback\t\t9\t1\t[^ы]\n"
                  "ийн\t\tfront\t\t7\t1\n"
                  "аа\t\tback\t\t5\t0\n"
                  "ын\t\tback\t\t2\n"
                  "г\t\tnone\t\t4\n");
    folder_.write("mn_cyrl_suffix_chain.tsv", "ын\tаа\nын\tг\nаа\tг\n");
  }

  OpenedEngine open() const {
    auto opened = open_engine(folder_.lexicon_path("mn_cyrl"), kOpenWriteCaches);
    if (!opened.ok()) ADD_FAILURE() << opened.error().message;
    return std::move(opened).value();
  }

  // Every table the suffixes answer with, as text.
  static std::string tables(const Engine& engine) {
    const SuffixTables& t = engine.assets().suffixes;
    std::ostringstream out;
    out << t.suffix_total << ' ' << t.longest_suffix << ' ' << t.suffix_map.size() << '\n';
    for (const SuffixEntry& e : t.suffix_entries)
      out << e.text << '/' << static_cast<char>(e.harmony) << '/' << e.count << '/' << e.condition << ' ';
    out << '\n';
    for (const std::uint32_t i : t.entries_by_text) out << i << ' ';
    out << '\n';
    for (const std::string_view text : t.suffix_completions) out << text << ' ';
    out << '\n';
    // Each entry's text has to be found again in the map; for ын, which is listed twice, the same
    // lookup is made twice.
    for (const SuffixEntry& e : t.suffix_entries) out << *t.suffix_map.entry_of(e.text) << ' ';
    out << '\n';
    const FlatStrIdMap& heads = t.suffix_chains.heads();
    for (std::size_t i = 0; i < heads.size(); ++i) {
      out << heads.key_at(i) << ':';
      const std::vector<std::uint32_t> followers = heads.get(heads.key_at(i)).value();
      // The chains store ids, which are positions in suffix_entries, and the texts are looked up
      // through them.
      for (const std::uint32_t id : followers) out << t.suffix_entries[id].text << ' ';
    }
    for (const char* typed : {"номаа", "номынг", "гэрийн", "сарын"}) {
      for (const auto& [word, score] : engine.complete(typed, {}, 9)) out << word << '=' << score << ' ';
    }
    return out.str();
  }

  LanguageFolder folder_;
};

TEST_F(CachedSuffixes, AreMappedFromTheCoreCacheAndAnswerAsTheTextTables) {
  const OpenedEngine cold = open();
  ASSERT_TRUE(cold.core_cache.written);
  EXPECT_FALSE(cold.engine.assets().suffixes.is_mapped());
  const OpenedEngine warm = open();
  ASSERT_TRUE(warm.core_cache.installed);
  EXPECT_TRUE(warm.engine.assets().suffixes.is_mapped());
  // The warm open must not even list the two text tables among its loads, which is stricter than
  // not having read them.
  for (const TableLoad& load : warm.loads) {
    EXPECT_NE(load.file, "mn_cyrl_suffix_table.tsv");
    EXPECT_NE(load.file, "mn_cyrl_suffix_chain.tsv");
  }
  EXPECT_EQ(tables(warm.engine), tables(cold.engine));
  EXPECT_EQ(warm.engine.assets().suffixes.suffix_entries.size(), 5u);
  EXPECT_EQ(warm.engine.assets().suffixes.suffix_chains.value_count(), 3u);
}

// The cache stands for the text tables only while they keep the sizes it
// was written from: a table that grew, or one that appeared, refuses it.
TEST_F(CachedSuffixes, AChangedOrNewTableRefusesTheCache) {
  // Writes the cache from the three-link chain table, so that the next write of that table finds
  // something to contradict.
  open();
  folder_.write("mn_cyrl_suffix_chain.tsv", "ын\tаа\nын\tг\nаа\tг\nг\tаа\n");
  const OpenedEngine grown = open();
  EXPECT_FALSE(grown.core_cache.installed);
  EXPECT_EQ(grown.core_cache.refusal, Refusal::kFingerprint);
  EXPECT_TRUE(grown.core_cache.written);
  EXPECT_EQ(grown.engine.assets().suffixes.suffix_chains.value_count(), 4u);
  // The refused cache was replaced during the open before, so this one fits the longer table.
  EXPECT_TRUE(open().core_cache.installed);

  std::filesystem::remove(folder_.path("mn_cyrl_suffix_chain.tsv"));
  const OpenedEngine without = open();
  EXPECT_EQ(without.core_cache.refusal, Refusal::kFingerprint);
  // The chains must be gone with their file; had the cache been accepted, the four old links would
  // still answer.
  EXPECT_TRUE(without.engine.assets().suffixes.suffix_chains.empty());
  folder_.write("mn_cyrl_suffix_raw.tsv", "ном\t4\n");
  EXPECT_TRUE(open().core_cache.installed) << "the raw counts are read from their text";
}

// The byte offset of each section of a cache file.
std::vector<std::size_t> section_offsets(const Bytes& file, std::size_t sections) {
  std::vector<std::size_t> offsets;
  std::size_t at = aux_cache::kHeaderSize + 8 * sections;
  for (std::size_t s = 0; s < sections; ++s) {
    std::uint64_t length = 0;
    for (int i = 0; i < 8; ++i) length |= std::uint64_t{file[aux_cache::kHeaderSize + 8 * s + i]} << (8 * i);
    offsets.push_back(at);
    at += (length + 7) / 8 * 8;
  }
  return offsets;
}

TEST_F(CachedSuffixes, DamagedSuffixRecordsAreRefused) {
  open();
  const Bytes good = testing::read_bytes(folder_.path("mn_cyrl_core.aux"));
  const std::vector<std::size_t> at = section_offsets(good, core_aux::kSectionCount);
  struct Case {
    const char* name;
    std::size_t offset;
    std::uint8_t byte;
  };
  // The table has five suffixes with the ids 0 to 4. A 5 or a 9 therefore points past the last
  // one, while the 4 written into the text order is a valid id in the wrong place.
  const Case cases[] = {
      {"a harmony byte no class has", at[core_aux::kSuffixDetails] + 8, 'x'},
      {"a text order out of order", at[core_aux::kSuffixByText], 4},
      {"a follower past the last suffix", at[core_aux::kSuffixChains + 2], 5},
      {"a completion past the last suffix", at[core_aux::kSuffixCompletions], 9},
      {"a suffix text past its section", at[core_aux::kSuffixEntries] + 4, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes damaged = good;
    // One byte in a section changes and the header stays good, so the fingerprint and length
    // checks pass and the check of the records has to find it.
    damaged[c.offset] = c.byte;
    testing::write_bytes(folder_.path("mn_cyrl_core.aux"), damaged);
    const OpenedEngine rebuilt = open();
    EXPECT_EQ(rebuilt.core_cache.refusal, Refusal::kStructure);
    EXPECT_EQ(rebuilt.engine.assets().suffixes.suffix_entries.size(), 5u);
    EXPECT_EQ(testing::read_bytes(folder_.path("mn_cyrl_core.aux")), good) << "written again whole";
  }
}

// A Chinese folder of a probability lexicon with every table: its Chinese
// tables come from "zh_lattice.aux" once an open has written it. Beside 做,
// the single characters are rare (a share below 1e-6).
class ChineseTablesCache : public ::testing::Test {
 protected:
  // The counts add up to 9,000,031, so 中 with 9 has a share just below 1e-6, and a count of 10
  // would already lie above it. The transliteration table has eight entries for seven words,
  // because 种 has two readings; the tests below rely on the order of those entries.
  void SetUp() override {
    tolv::tools::LexiconSource source;
    source.version = 5;
    source.lang = "zh";
    source.words = {{"中", 9}, {"中国", 8}, {"种", 3}, {"国", 5}, {"西安", 2}, {"先", 4}, {"做", 9'000'000}};
    source.source_identity.fill(0x3c);
    ASSERT_TRUE(tolv::tools::write_lexicon_file(folder_.lexicon_path("zh"), source).ok());
    folder_.write("zh_translit.tsv",
                  "中\tzhong\n中国\tzhong'guo\n种\tzhong\n种\tchong\n国\tguo\n西安\txi'an\n先\txian\n"
                  "做\tzuo\n");
    folder_.write("zh_reading.tsv",
                  "中\tzhong\t9\n中国\tzhong'guo\t8\n种\tzhong\t2\n种\tchong\t1\n国\tguo\t5\n西安\txi'an\t2\n"
                  "先\txian\t4\n");
    folder_.write("zh_s2t.tsv", "中国\t中國\n国\t國\n种\t種\n");
    folder_.write("zh_segmentation.tsv", "中国\t8\n国\t5\n先\t4\n");
  }

  std::filesystem::path lexicon() const { return folder_.lexicon_path("zh"); }
  std::filesystem::path cache() const { return folder_.path("zh_lattice.aux"); }

  // Writes caches unless told otherwise; pass 0 to leave the folder as it is.
  static OpenedEngine open(const std::filesystem::path& lexicon, std::uint32_t flags = kOpenWriteCaches) {
    auto opened = open_engine(lexicon, flags);
    if (!opened.ok()) ADD_FAILURE() << opened.error().message;
    return std::move(opened).value();
  }

  // What the Chinese tables answer, as text, the values to the bit.
  static std::string answers(const Engine& engine) {
    const EngineAssets& a = engine.assets();
    std::ostringstream out;
    for (std::uint32_t id = 0; id < a.lexicon.word_count(); ++id) {
      // Asks every word for all seven readings, also ones it does not have, and xi, which is no
      // word's reading here. The values given for missing pairs must therefore match too.
      for (const char* reading : {"zhong", "zhong'guo", "chong", "guo", "xi'an", "xian", "xi"})
        out << std::bit_cast<std::uint64_t>(engine.zh_reading_ln(id, reading)) << ' ';
      out << a.segmentation->count(a.lexicon, a.lexicon.word(id)) << '\n';
    }
    // Each trie node's entries as the rank order lists them, and how many
    // of them read a rare word.
    const lexical_prefix_index::Index& index = *a.translit.prefix_index();
    for (std::uint32_t node = 0; node < index.node_count(); ++node) {
      const lexical_prefix_index::Node at = index.node(node);
      // Asks for the rank order over the entries that end exactly at this node; entries further
      // down the trie belong to their own nodes.
      const zh_lattice::RankedRange ranked = engine.zh_rank_order({at.exact_start, at.exact_end});
      for (std::size_t i = 0; i < ranked.size(); ++i)
        out << ranked[i].position << ':' << std::bit_cast<std::uint64_t>(ranked[i].value) << ' ';
      out << a.zh_rare_entries(at.exact_start, at.exact_end) << ' ';
    }
    for (std::uint32_t id = 0; id < a.lexicon.word_count(); ++id) out << a.zh_rare_character(id);
    out << a.zh->readings.syllable_entries("zhong") << ' ' << a.zh->s2t->convert("中国种国") << ' '
        << a.zh->s2t->to_simplified("種國") << ' ' << std::bit_cast<std::uint64_t>(a.segmentation->log_total()) << ' '
        << to_hex(a.zh->table->lexical_mapping_identity());
    return out.str();
  }

  static std::vector<std::string> files_read(const OpenedEngine& opened) {
    std::vector<std::string> files;
    for (const TableLoad& load : opened.loads) {
      if (load.count.read) files.push_back(load.file);
    }
    return files;
  }

  LanguageFolder folder_;
};

TEST_F(ChineseTablesCache, TheFirstOpenWritesThemTheNextMapsThemInsteadOfReadingTheTables) {
  const OpenedEngine first = open(lexicon());
  EXPECT_EQ(first.lattice_cache.refusal, Refusal::kMissing);
  EXPECT_TRUE(first.lattice_cache.written);
  const std::string expected = answers(first.engine);

  const OpenedEngine second = open(lexicon());
  EXPECT_TRUE(second.lattice_cache.installed);
  EXPECT_FALSE(second.lattice_cache.written);
  const auto read = files_read(second);
  for (const char* table : {"zh_reading.tsv", "zh_s2t.tsv"})
    EXPECT_EQ(std::count(read.begin(), read.end(), table), 0) << table << " is not read";
  EXPECT_EQ(answers(second.engine), expected);
  EXPECT_TRUE(second.translit_cache.installed) << "the mapped syllable table fits the mapped prefix index";

  // The text tables are not read at all: the cache alone answers.
  for (const char* table : {"zh_reading.tsv", "zh_s2t.tsv", "zh_segmentation.tsv"})
    std::filesystem::remove(folder_.path(table));
  // Opened without the write flag and without the three tables, so the answers, which include
  // conversions and segmentation counts, can only come from the cache.
  EXPECT_EQ(answers(open(lexicon(), 0).engine), expected);
}

TEST_F(ChineseTablesCache, ADamagedOrForeignCacheIsRefusedAndTheTablesAreReadAgain) {
  const OpenedEngine built = open(lexicon());
  const std::string expected = answers(built.engine);
  const Bytes good = testing::read_bytes(cache());
  // The sections' offsets and lengths, from the header.
  std::vector<std::size_t> starts;
  std::vector<std::size_t> lengths;
  // Walks the header: 24 bytes, then one length of 8 bytes per section, then the data. Adding 7
  // and clearing the low three bits rounds a start up to a multiple of 8, so 45 becomes 48.
  for (std::size_t at = 24 + 8 * aux_cache::kLatticeSections, i = 0; i < aux_cache::kLatticeSections; ++i) {
    starts.push_back(at);
    lengths.push_back(load_le<std::uint64_t>(good.data() + 24 + 8 * i));
    at = (at + lengths.back() + 7) & ~std::size_t{7};
  }
  // Finds where a named part of a section's block begins in the file. The views point into good,
  // so subtracting its start gives an offset that also fits the damaged copies.
  const auto part_at = [&](std::size_t section, const char* part) {
    const auto block = KeyedBlock::view(std::span(good).subspan(starts[section], lengths[section]));
    const auto bytes = block->get(part);
    return static_cast<std::size_t>(bytes.data() - good.data());
  };

  // The rank order as written, and files that hold another one beside the
  // same other tables. Entries 4 and 5 are the two words read zhong: the
  // only exact range of two entries.
  const std::uint64_t fingerprint = built.engine.assets().lattice_aux_fingerprint();
  const format::Lexicon& words = built.engine.assets().lexicon;
  auto tables = aux_cache::open_lattice(cache(), fingerprint, words);
  ASSERT_TRUE(tables.ok());
  // The entries are sorted by reading: chong, guo, xi'an and xian take 0 to 3, the two zhong
  // entries 4 and 5, then come zhong'guo and zuo.
  constexpr std::size_t kZhongStart = 4;
  ASSERT_EQ(built.engine.zh_rank_order({kZhongStart, kZhongStart + 2}).size(), 2u);
  std::vector<std::uint32_t> order;
  std::vector<double> values;
  for (std::size_t i = 0; i < tables->rank_order.size(); ++i) {
    order.push_back(tables->rank_order.position(i));
    values.push_back(tables->rank_order.value(i));
  }
  ASSERT_EQ(order.size(), 8u);
  // Takes its argument by value, so the caller's list keeps its last element.
  const auto first = [](auto all) {
    all.pop_back();
    return all;
  };
  // Saves a complete cache under the right fingerprint with another rank order. Header and section
  // lengths are consistent, so only the check of the order itself can refuse it. It goes to a file
  // of its own, and the case puts the bytes in place of the good ones.
  const auto with_rank_order = [&](const std::vector<std::uint32_t>& o, const std::vector<double>& v) {
    const auto path = folder_.path("other_lattice.aux");
    EXPECT_TRUE(aux_cache::save_lattice(path, fingerprint, *tables->table, tables->readings, &*tables->s2t,
                                        tables->segmentation, zh_lattice::RankOrder::of(o, v),
                                        tables->rare_words));
    return testing::read_bytes(path);
  };
  const std::size_t value_at = part_at(4, "value");
  // The seven words' bits lie in the first byte of the first u64.
  const std::size_t words_at = part_at(5, "words");
  // Overwrites the eight bytes of one double in place, without changing any length.
  const auto store_le = [](Bytes& b, std::size_t at, double value) {
    Bytes bits;
    append_le(bits, value);
    std::copy(bits.begin(), bits.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
  };
  struct Case {
    const char* name;
    std::function<void(Bytes&)> damage;
    Refusal refusal;
  };
  const std::vector<Case> cases = {
      {"another lexicon's", [](Bytes& b) { b[8] ^= 1; }, Refusal::kFingerprint},
      {"the first version, without a rank order", [](Bytes& b) { b[4] = 1; }, Refusal::kHeader},
      {"the previous version, without rare words", [](Bytes& b) { b[4] = 2; }, Refusal::kHeader},
      {"cut short", [](Bytes& b) { b.erase(b.end() - 5, b.end()); }, Refusal::kSections},
      // A block's first words are its sizes: each flip makes them not add up.
      {"a damaged syllable table", [&](Bytes& b) { b[starts[0]] ^= 1; }, Refusal::kStructure},
      {"damaged readings", [&](Bytes& b) { b[starts[1] + 4] ^= 1; }, Refusal::kStructure},
      {"a damaged conversion table", [&](Bytes& b) { b[starts[2]] ^= 1; }, Refusal::kStructure},
      {"a damaged segmentation table", [&](Bytes& b) { b[starts[3] + 8] ^= 4; }, Refusal::kStructure},
      {"a rank order of another size", [&](Bytes& b) { b = with_rank_order(first(order), first(values)); },
       Refusal::kStructure},
      {"a rank order that leaves a node's range",
       [&](Bytes& b) {
         // Swaps an entry of the xian range with one of the zhong range. Every entry still occurs
         // once, so a check for a complete permutation would pass; the order is wrong only because
         // the entries lie outside their node's range.
         std::vector<std::uint32_t> moved = order;
         std::swap(moved[kZhongStart - 1], moved[kZhongStart]);
         b = with_rank_order(moved, values);
       },
       Refusal::kStructure},
      {"a rank order that lists an entry twice",
       [&](Bytes& b) {
         // Both entries now lie within the right range, but one of the two is missing and the
         // other appears twice.
         std::vector<std::uint32_t> repeated = order;
         repeated[kZhongStart + 1] = repeated[kZhongStart];
         b = with_rank_order(repeated, values);
       },
       Refusal::kStructure},
      {"a rank value that is not a number", [&](Bytes& b) { store_le(b, value_at, std::nan("")); },
       Refusal::kStructure},
      {"an infinite rank value", [&](Bytes& b) { store_le(b, value_at + 8, -HUGE_VAL); }, Refusal::kStructure},
      {"a rare word past the words", [&](Bytes& b) { b[words_at] |= 0x80; }, Refusal::kStructure},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts again from the good file, so its refusal belongs to its own damage.
    Bytes damaged = good;
    c.damage(damaged);
    testing::write_bytes(cache(), damaged);
    const OpenedEngine rebuilt = open(lexicon());
    EXPECT_FALSE(rebuilt.lattice_cache.installed);
    // The reason has to match exactly, which also fixes the order of the checks: a wrong version
    // is reported as a header fault before any section is looked at.
    EXPECT_EQ(rebuilt.lattice_cache.refusal, c.refusal);
    const auto read = files_read(rebuilt);
    EXPECT_EQ(std::count(read.begin(), read.end(), "zh_reading.tsv"), 1);
    EXPECT_EQ(answers(rebuilt.engine), expected);
    EXPECT_TRUE(rebuilt.lattice_cache.written);
    EXPECT_EQ(testing::read_bytes(cache()), good) << "rewritten as it was";
  }
  // Without writes a refused cache stays as it is.
  testing::write_bytes(cache(), Bytes(good.begin(), good.begin() + 30));
  // The first 30 bytes hold the header and a part of the lengths. The open still succeeds from the
  // text tables, but without the write flag the short file must remain.
  EXPECT_FALSE(open(lexicon(), 0).lattice_cache.written);
  EXPECT_EQ(testing::read_bytes(cache()).size(), 30u);
}

// A lexicon written again with the same words, counts and source identity
// but other weights (as when its pair rows change) has a new checksum, and
// no cache built on the old one is opened with it.
TEST_F(ChineseTablesCache, ALexiconWithANewChecksumRefusesEveryCacheOfTheOld) {
  const OpenedEngine old = open(lexicon());
  // All three caches must exist first, or the refusals below would read as missing files.
  ASSERT_TRUE(old.lattice_cache.written && old.core_cache.written && old.translit_cache.written);
  tolv::tools::LexiconSource source;
  source.version = 5;
  source.lang = "zh";
  // The weights of 中 and 种 change places; the total stays.
  source.words = {{"中", 3}, {"中国", 8}, {"种", 9}, {"国", 5}, {"西安", 2}, {"先", 4}, {"做", 9'000'000}};
  // The same identity as in SetUp, so it cannot be what tells the two lexicons apart.
  source.source_identity.fill(0x3c);
  ASSERT_TRUE(tolv::tools::write_lexicon_file(lexicon(), source).ok());
  const format::Lexicon& before = old.engine.assets().lexicon;
  const format::Lexicon after = format::Lexicon::open(lexicon()).value();
  // These checks make sure that word count and total agree and the checksum differs; otherwise the
  // refusals could have another cause.
  ASSERT_EQ(after.word_count(), before.word_count());
  ASSERT_EQ(after.uni_total(), before.uni_total());
  ASSERT_NE(after.checksum(), before.checksum());

  const OpenedEngine reopened = open(lexicon());
  for (const auto* cache : {&reopened.core_cache, &reopened.translit_cache, &reopened.lattice_cache}) {
    EXPECT_FALSE(cache->installed);
    EXPECT_EQ(cache->refusal, Refusal::kFingerprint);
    EXPECT_TRUE(cache->written);
  }
  // The answers must change with the weights. Equal text would mean that ranks from the old
  // lexicon were still in use.
  EXPECT_NE(answers(reopened.engine), answers(old.engine));
  // The caches written by the reopening belong to the new checksum, so all three are mapped now.
  const OpenedEngine next = open(lexicon());
  EXPECT_TRUE(next.core_cache.installed && next.translit_cache.installed && next.lattice_cache.installed);
  EXPECT_EQ(answers(next.engine), answers(reopened.engine));
}

TEST_F(ChineseTablesCache, TheRankOrderFollowsReadingsReadAfterTheOpen) {
  open(lexicon());
  // Not const, because the readings are loaded into this engine after it was opened.
  OpenedEngine opened = open(lexicon());
  ASSERT_TRUE(opened.lattice_cache.installed);
  Engine& engine = opened.engine;
  const auto& translit = engine.assets().translit;
  // Returns the word ranked first among the entries 4 and 5, the two read zhong.
  const auto best_zhong = [&] {
    const zh_lattice::RankedRange zhong = engine.zh_rank_order({4, 6});
    return engine.assets().lexicon.word(translit.word_at(zhong[0].position));
  };
  EXPECT_EQ(best_zhong(), "中") << "the likelier word";
  // Read as chong nearly always, 中 falls below 种 under zhong.
  folder_.write("zh_reading_again.tsv", "中\tzhong\t1\n中\tchong\t1000\n种\tzhong\t2\n种\tchong\t1\n");
  // The rank order in use came from the cache and was made from the old readings, so loading new
  // ones has to replace it. By plain shares 中 now has 9 * 1/1001, about 0.009, under zhong, and 种
  // has 3 * 2/3 = 2.
  ASSERT_TRUE(engine.load_zh_readings(folder_.path("zh_reading_again.tsv")).ok());
  EXPECT_EQ(best_zhong(), "种");
}

TEST(CacheChinese, ACountLexiconReadsItsTablesEveryTime) {
  LanguageFolder folder;
  folder.lexicon("zh", {{"中", 9}, {"国", 5}});
  folder.write("zh_translit.tsv", "中\tzhong\n国\tguo\n");
  folder.write("zh_reading.tsv", "中\tzhong\t9\n国\tguo\t5\n");
  const auto opened = open_engine(folder.lexicon_path("zh"), kOpenWriteCaches);
  ASSERT_TRUE(opened.ok()) << opened.error().message;
  // An empty refusal differs from kMissing: the open did not look for the file at all, and it
  // writes none either, although writing was asked for.
  EXPECT_EQ(opened->lattice_cache.refusal, std::nullopt) << "not tried";
  EXPECT_FALSE(opened->lattice_cache.written);
  EXPECT_FALSE(std::filesystem::exists(folder.path("zh_lattice.aux")));
}

}  // namespace
}  // namespace ime::engine
