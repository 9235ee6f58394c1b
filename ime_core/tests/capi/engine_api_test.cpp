// The engine functions of the C interface: opening, settings, table loaders,
// learning and user models, driven as the host drives them, with the engine
// behind a handle inspected where C cannot see.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "capi/engine_handle.h"
#include "capi/last_error.h"
#include "data/format/lexicon_layout.h"
#include "data/model_storage/model_storage.h"
#include "engine/engine/engine_fixture.h"
#include "ime_core.h"

namespace ime::capi {
namespace {

using testing::LanguageFolder;

// The message each table loader records when another engine view holds the same assets.
constexpr const char* kShared = "engine assets are shared; finish asset loading before sharing";

// Ends an engine through the C interface instead of delete, also when a failed ASSERT leaves the
// test early.
struct EngineFree {
  void operator()(ImeEngine* engine) const { ime_engine_free(engine); }
};
using EnginePtr = std::unique_ptr<ImeEngine, EngineFree>;

// A returned text, freed after reading.
std::string take(char* text) {
  // Null gets a text of its own, so a test that expects "" fails when the function returns null.
  if (text == nullptr) return "(null)";
  std::string copy(text);
  ime_free_string(text);
  return copy;
}

// Reads the last error as a string; "(none)" stands for no recorded message and compares like any
// other text.
std::string last() {
  const char* message = ime_last_error();
  return message == nullptr ? "(none)" : message;
}

// Leaves a message that no call of the test would record.
void mark() { set_error("marker"); }

// Uses EXPECT because ASSERT cannot leave a function that returns a value. After a failed open the
// caller therefore receives a null pointer.
EnginePtr open(const std::filesystem::path& lexicon, std::uint32_t flags = 0) {
  EnginePtr engine(ime_engine_new_ex(lexicon.c_str(), flags));
  EXPECT_NE(engine, nullptr) << last();
  return engine;
}

// A Cyrillic Mongolian folder with a block list.
EnginePtr mn_cyrl_engine(LanguageFolder& folder) {
  // The words are given out of order, but their ids follow the sorted order: нар 0, сайн 1, сар 2.
  folder.lexicon("mn_cyrl", {{"сар", 5}, {"сайн", 3}, {"нар", 2}});
  folder.write("mn_cyrl_block.tsv", "нар\tblock_word\n");
  return open(folder.lexicon_path("mn_cyrl"));
}

TEST(EngineOpenFromC, FailuresGiveTheirTexts) {
  LanguageFolder folder;
  EXPECT_EQ(ime_engine_new(nullptr), nullptr);
  EXPECT_EQ(last(), "lexicon path is NULL");
  EXPECT_EQ(ime_engine_new("bad\xFF/mn.imlx"), nullptr);
  EXPECT_EQ(last(), "路径不是合法 UTF-8");

  const auto missing = folder.path("none.imlx");
  EXPECT_EQ(ime_engine_new(missing.c_str()), nullptr);
  // The expected text comes from opening the same path directly, so the C interface must pass the
  // reason on unchanged, whatever its wording.
  EXPECT_EQ(last(), format::Lexicon::open(missing).error().message());

  folder.lexicon("mn_cyrl", {{"сар", 5}});
  auto bytes = testing::read_bytes(folder.lexicon_path("mn_cyrl"));
  // Only a byte of the stored checksum changes, and XOR with 0xFF always changes it. The words
  // stay intact, which is why the open that skips the checksum succeeds below.
  bytes[format::kChecksumAt] ^= 0xFF;
  testing::write_bytes(folder.lexicon_path("mn_cyrl"), bytes);
  EXPECT_EQ(ime_engine_new(folder.lexicon_path("mn_cyrl").c_str()), nullptr);
  EXPECT_TRUE(last().starts_with("词库损坏(校验和 ")) << last();
  mark();
  EXPECT_NE(open(folder.lexicon_path("mn_cyrl"), IME_OPEN_SKIP_CHECKSUM), nullptr);
  EXPECT_EQ(last(), "marker") << "a successful open leaves the last error";
}

TEST(EngineOpenFromC, ABareFileNameReadsItsTablesFromTheCurrentFolder) {
  LanguageFolder folder;
  folder.lexicon("mn_cyrl", {{"сар", 5}, {"нар", 2}});
  folder.write("mn_cyrl_block.tsv", "нар\tblock_word\n");
  // The current folder belongs to the whole process. It is put back right after the open and
  // before the ASSERT, which could otherwise leave later tests in a deleted folder.
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(folder.path(""));
  EnginePtr engine(ime_engine_new("mn_cyrl.imlx"));
  std::filesystem::current_path(before);
  ASSERT_NE(engine, nullptr) << last();
  // The blocked word can only come from the table beside the lexicon, so finding it proves that
  // the bare name led to the current folder.
  EXPECT_TRUE(engine->engine.assets().side.block_words.contains("нар"));
}

TEST(EngineOpenFromC, ALexiconWithoutLanguageCodeBuildsItsIndexesAndReadsNoTable) {
  LanguageFolder folder;
  folder.lexicon("", {{"сар", 5}, {"нар", 2}});
  // With an empty code, a table name built as code plus "_block.tsv" would match this file. It is
  // there to show that it is not read.
  folder.write("_block.tsv", "нар\tblock_word\n");
  EnginePtr engine = open(folder.lexicon_path(""));
  ASSERT_NE(engine, nullptr);
  EXPECT_TRUE(engine->engine.assets().side.block_words.empty());
  EXPECT_GT(engine->engine.assets().indexes.prefix_idx.size(), 0u);
}

TEST(EngineSettingsFromC, ANewEngineHasEveryRecallSwitchOnAndIgnoresHigherBits) {
  LanguageFolder folder;
  EnginePtr engine = mn_cyrl_engine(folder);
  EXPECT_EQ(ime_engine_get_recall_flags(engine.get()), IME_RECALL_ALL);
  // 0x400 is the first bit above the ten known switches. The given value 0x405 is cut with 0x3FF
  // and leaves 0x5.
  ime_engine_set_recall_flags(engine.get(), IME_RECALL_FUZZY | IME_RECALL_MORPH | 0x400u);
  EXPECT_EQ(ime_engine_get_recall_flags(engine.get()), 0x5u);
  ime_engine_set_recall_flags(engine.get(), 0xFFFFFFFFu);
  EXPECT_EQ(ime_engine_get_recall_flags(engine.get()), 0x3FFu);
  EXPECT_FALSE(engine->engine.phrase_in_complete());
  // Any value other than 0 turns the switch on, not just 1.
  ime_engine_set_phrase_in_complete(engine.get(), 7);
  EXPECT_TRUE(engine->engine.phrase_in_complete());
  ime_engine_set_phrase_in_complete(engine.get(), 0);
  EXPECT_FALSE(engine->engine.phrase_in_complete());
}

TEST(EngineSettingsFromC, CacheGammaKeepsOnlyFiniteValuesFromZeroBelowOne) {
  LanguageFolder folder;
  EnginePtr engine = mn_cyrl_engine(folder);
  struct Case {
    double given;
    double stored;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {{0.5, 0.5},  {0.999, 0.999}, {0.0, 0.0},  {1.0, 0.0},
                        {-0.1, 0.0}, {inf, 0.0},     {-inf, 0.0}, {std::nan(""), 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    // A valid value is set first, so a refused one is seen to store 0.0 and not to leave the
    // earlier setting: 1.0 after 0.25 gives 0.0, not 0.25.
    ime_engine_set_cache_gamma(engine.get(), 0.25);
    ime_engine_set_cache_gamma(engine.get(), c.given);
    EXPECT_EQ(engine->engine.cache_gamma(), c.stored);
  }
  ime_engine_set_cache_gamma(engine.get(), -0.0);
  // The sign bit is tested because -0.0 == 0.0 holds, so a comparison could not tell the two
  // apart.
  EXPECT_TRUE(std::signbit(engine->engine.cache_gamma())) << "-0.0 lies in [0, 1) and is kept as given";
}

TEST(EngineIdentityFromC, VersionAndBuildIdentity) {
  EXPECT_STREQ(ime_version(), "ime_core 0.10.0");
  // The ordered parser keeps the keys as they stand in the text; the plain one would sort them and
  // hide a change of order.
  const auto identity = nlohmann::ordered_json::parse(ime_build_identity());
  std::vector<std::string> keys;
  for (const auto& [key, value] : identity.items()) {
    keys.push_back(key);
    EXPECT_TRUE(value.is_string()) << key;
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"version", "source_sha256", "build_sha256", "target", "profile",
                                            "features", "toolchain_sha256"}));
  EXPECT_EQ(identity["version"], "0.10.0");
  for (const char* key : {"source_sha256", "build_sha256", "toolchain_sha256"}) {
    const std::string digest = identity[key];
    // A SHA-256 has 32 bytes, written as 64 hex digits, here in lower case only.
    EXPECT_EQ(digest.size(), 64u) << key;
    EXPECT_EQ(digest.find_first_not_of("0123456789abcdef"), std::string::npos) << key;
  }
  EXPECT_NE(identity["target"].get<std::string>().find("linux"), std::string::npos);
  EXPECT_EQ(std::string(ime_build_identity()).find(' '), std::string::npos) << "compact";
}

TEST(EngineLoadersFromC, LoadATableClearingTheLastErrorFirst) {
  LanguageFolder folder;
  EnginePtr engine = mn_cyrl_engine(folder);
  // Two words with a space between them block the pair, not either word, so the check below asks
  // about the pair.
  const auto blocks = folder.write("more_block.tsv", "сар сайн\tblock_assoc\n");
  mark();
  ime_engine_load_blocklist(engine.get(), blocks.c_str());
  EXPECT_EQ(last(), "(none)");
  EXPECT_TRUE(engine->engine.pair_blocked("сар", "сайн"));
  const auto codes = folder.write("more_translit.tsv", "сар\tsar\nсайн\tsain\n");
  ime_engine_load_translit(engine.get(), codes.c_str());
  EXPECT_EQ(last(), "(none)");
  // The id is the place in the sorted lexicon, so сайн is 1 although it was also the second word
  // given to the fixture.
  EXPECT_EQ(engine->engine.translit_exact_ids_pub("sain"), std::vector<std::uint32_t>{1}) << "нар, сайн, сар";

  // An empty, NULL or invalid path and a missing file change nothing.
  const std::size_t before = engine->engine.assets().side.block_entries.size();
  // The cast gives all elements one type; a plain nullptr among string literals would keep the
  // list type from being deduced. "\xC0\xAF" is an overlong slash and so invalid UTF-8.
  for (const char* path : {"", static_cast<const char*>(nullptr), "\xC0\xAF", "/nowhere/mn_cyrl_block.tsv"}) {
    // Set again for each path, so "(none)" shows that this very call cleared the error even though
    // it loaded nothing.
    mark();
    ime_engine_load_blocklist(engine.get(), path);
    EXPECT_EQ(last(), "(none)");
  }
  EXPECT_EQ(engine->engine.assets().side.block_entries.size(), before);
}

TEST(EngineLoadersFromC, EveryLoaderRefusesAssetsThatAViewShares) {
  LanguageFolder folder;
  EnginePtr engine = mn_cyrl_engine(folder);
  // Copying the engine makes a second view that shares the assets. It has to live until the end of
  // the test, since the refusals depend on it.
  const engine::Engine view = engine->engine;
  const auto file = folder.write("table.tsv", "сар\t1\n");
  using Loader = void (*)(ImeEngine*, const char*);
  // One table file serves all of them, although their formats differ, because each loader is
  // expected to refuse before the content matters.
  const Loader loaders[] = {
      ime_engine_load_blocklist,    ime_engine_load_keymap,      ime_engine_load_suffix_table,
      ime_engine_load_translit,     ime_engine_load_phrase_code, ime_engine_load_suffix_translit,
      ime_engine_load_suffix_chain, ime_engine_load_phrase_wl,   ime_engine_load_merge,
      ime_engine_load_stem_bigram,  ime_engine_load_num_bigram};
  for (const Loader load : loaders) {
    load(engine.get(), file.c_str());
    EXPECT_EQ(last(), kShared);
    // The path is judged before the sharing: with the assets still shared, an empty path clears
    // the error and records no refusal.
    load(engine.get(), "");
    EXPECT_EQ(last(), "(none)") << "an ignored path is no failure";
  }
}

// Overlay texts of one, three and five entries.
constexpr std::string_view kOneWord = "сар\tsar\t900\n";
// Five lines but three entries: the line that starts with # and the "broken" line are not counted.
// The code and the number may be left out, as in the lines for сайн and нар.
constexpr std::string_view kThreeWords = "#\tname=three\nсар\tsar\nсайн\tsain\nнар\tnar\t5\nbroken\t\t0\n";
// A word alone on its line is an entry too, so this text counts 5.
constexpr std::string_view kFiveWords = "а\nб\nв\nг\nд\n";

TEST(OverlaysFromC, InstallingAnIdAgainReplacesItAndCountsAddUpOverOverlays) {
  LanguageFolder folder;
  EnginePtr engine = mn_cyrl_engine(folder);
  mark();
  EXPECT_EQ(ime_engine_load_overlay(engine.get(), "wp1", kThreeWords.data(), kThreeWords.size()), 3);
  EXPECT_EQ(ime_engine_load_overlay(engine.get(), "wp1", kThreeWords.data(), kThreeWords.size()), 3);
  // Still 3 and not 6, because the second load under "wp1" took the place of the first.
  EXPECT_EQ(ime_engine_overlay_count(engine.get()), 3);
  EXPECT_EQ(ime_engine_load_overlay(engine.get(), "wp2", kFiveWords.data(), kFiveWords.size()), 5);
  EXPECT_EQ(ime_engine_overlay_count(engine.get()), 8);
  EXPECT_EQ(engine->engine.overlay_ids(), (std::vector<std::string>{"wp1", "wp2"}));

  // Unloading an id that was never installed returns 0 and leaves the count at 3 + 5 = 8.
  EXPECT_EQ(ime_engine_unload_overlay(engine.get(), "hotwords"), 0);
  EXPECT_EQ(ime_engine_overlay_count(engine.get()), 8);
  EXPECT_EQ(ime_engine_unload_overlay(engine.get(), "wp1"), 1);
  EXPECT_EQ(ime_engine_overlay_count(engine.get()), 5);

  // A NULL id is the empty id; the length given bounds the text.
  EXPECT_EQ(ime_engine_load_overlay(engine.get(), nullptr, kOneWord.data(), kOneWord.size() - 1), 1);
  // The overlay loaded under a NULL id is found again under "".
  EXPECT_EQ(ime_engine_unload_overlay(engine.get(), ""), 1);
  EXPECT_EQ(last(), "marker") << "overlay calls record nothing";
}

TEST(OverlaysFromC, APreparedOverlayIsInstalledLaterOrReleased) {
  LanguageFolder folder;
  EnginePtr engine = mn_cyrl_engine(folder);
  // This view is copied before the overlay goes in. The installation must not reach it, so its
  // count is read afterwards.
  const engine::Engine before = engine->engine;
  ImePreparedOverlay* prepared =
      ime_overlay_prepare("hotwords", "mn_cyrl", kThreeWords.data(), kThreeWords.size(), nullptr);
  ASSERT_NE(prepared, nullptr);
  // Taking the overlay passes its ownership to the engine, so no ime_overlay_free follows for it.
  EXPECT_EQ(ime_engine_take_overlay(engine.get(), prepared), 3);
  EXPECT_EQ(ime_engine_overlay_count(engine.get()), 3);
  EXPECT_EQ(before.overlay_entry_count(), 0u) << "a view made before keeps its overlays";

  // Taking into no engine still consumes the overlay (the sanitizer build
  // would report it leaked); releasing one that was never taken is fine.
  EXPECT_EQ(ime_engine_take_overlay(nullptr, ime_overlay_prepare("x", "", "a\n", 2, nullptr)), -1);
  ime_overlay_free(ime_overlay_prepare("x", "", "a\n", 2, nullptr));
  ime_overlay_free(nullptr);
  EXPECT_EQ(ime_engine_take_overlay(engine.get(), nullptr), -1);
}

TEST(OverlaysFromC, RefusedTextsAndACancelFlagGiveNothing) {
  LanguageFolder folder;
  EnginePtr engine = mn_cyrl_engine(folder);
  // \xC3 opens a two-byte sequence, but \x28 is a plain "(" and cannot continue it. The calls pass
  // sizeof minus 1 to leave out the closing NUL.
  const char invalid[] = "\xC3\x28\tx\n";
  mark();
  EXPECT_EQ(ime_engine_load_overlay(nullptr, "a", "x\n", 2), -1);
  EXPECT_EQ(ime_engine_load_overlay(engine.get(), "a", nullptr, 0), -1);
  EXPECT_EQ(ime_engine_load_overlay(engine.get(), "a", invalid, sizeof invalid - 1), -1);
  EXPECT_EQ(ime_overlay_prepare("a", "mn_cyrl", nullptr, 0, nullptr), nullptr);
  EXPECT_EQ(ime_overlay_prepare("a", "mn_cyrl", invalid, sizeof invalid - 1, nullptr), nullptr);
  // The flag is passed by address: a value of 1 there stops the preparation and gives null, while
  // 0 lets it finish.
  const std::uint8_t raised = 1;
  EXPECT_EQ(ime_overlay_prepare("a", "mn_cyrl", kOneWord.data(), kOneWord.size(), &raised), nullptr);
  const std::uint8_t lowered = 0;
  ImePreparedOverlay* prepared =
      ime_overlay_prepare("a", "mn_cyrl", kOneWord.data(), kOneWord.size(), &lowered);
  EXPECT_NE(prepared, nullptr);
  ime_overlay_free(prepared);
  EXPECT_EQ(ime_engine_unload_overlay(nullptr, "a"), 0);
  EXPECT_EQ(ime_engine_overlay_count(nullptr), 0);
  EXPECT_EQ(ime_engine_overlay_count(engine.get()), 0);
  // One check covers every call above, since any of them that recorded or cleared an error would
  // have replaced the marker.
  EXPECT_EQ(last(), "marker");
}

// Calls that return a status give -1 or 0 here and record "null Engine" where the test reads it.
// Setters and learners simply do nothing.
TEST(EngineFunctionsFromC, ANullEngineNeverCrashes) {
  ime_engine_free(nullptr);
  ime_engine_set_phrase_in_complete(nullptr, 1);
  ime_engine_set_cache_gamma(nullptr, 0.5);
  ime_engine_set_recall_flags(nullptr, 1);
  EXPECT_EQ(ime_engine_get_recall_flags(nullptr), 0u);
  ime_engine_load_merge(nullptr, "x.tsv");
  EXPECT_EQ(last(), "null Engine");
  ime_learn(nullptr, "a");
  ime_learn_incremental(nullptr, "a", "b");
  // The loader above already left "null Engine", so the marker is needed to show that the next
  // call records the message itself.
  mark();
  EXPECT_EQ(ime_learn_committed(nullptr, "a", "", nullptr, nullptr), -1);
  EXPECT_EQ(last(), "null Engine");
  EXPECT_EQ(ime_zh_learn_composition(nullptr, "你好", "ni'hao"), 0);
  mark();
  EXPECT_EQ(ime_user_attach(nullptr, "mn_cyrl", nullptr, nullptr, 0), -1);
  EXPECT_EQ(last(), "null Engine");
  mark();
  EXPECT_EQ(ime_user_save(nullptr), -1);
  EXPECT_EQ(last(), "null Engine");
  ime_user_unlearn(nullptr, "a");
  ime_user_reset(nullptr);
  EXPECT_EQ(last(), "null Engine");
  ime_user_set_incognito(nullptr, 1);
  // The text functions return an allocated empty string and not null, which take() would show as
  // "(null)".
  EXPECT_EQ(take(ime_user_snapshot(nullptr)), "");
  EXPECT_EQ(take(ime_user_export(nullptr)), "");
  EXPECT_EQ(ime_user_restore_snapshot(nullptr, "{}"), -1);
  EXPECT_EQ(ime_user_import(nullptr, "{}", 0), -1);
  EXPECT_EQ(last(), "null Engine");
}

TEST(LearningFromC, WordListsAreSplitAtTheUnitSeparatorAndNormalised) {
  LanguageFolder folder;
  EnginePtr engine = mn_cyrl_engine(folder);
  ime_engine_set_cache_gamma(engine.get(), 0.5);
  ime_learn(engine.get(), "САР\x1Fсайн");
  // The second argument is the newly committed word and the third is the context before it. Only
  // the last context word, сайн, forms the pair checked below.
  ime_learn_incremental(engine.get(), "сар",
                        "нар\x1F"
                        "сайн");
  ime_learn(engine.get(), nullptr);
  const engine::EngineRuntime& runtime = engine->engine.runtime();
  // One count comes from "САР", lowered by normalising, and one from the incremental call. The
  // NULL list adds nothing.
  EXPECT_EQ(runtime.personal.words.at("сар"), 2.0);
  // A pair key is the earlier word, \x1F and the later word, so the two directions are separate
  // entries with a count of 1 each.
  EXPECT_EQ(runtime.personal.pairs.flat().at("сар\x1Fсайн"), 1.0);
  EXPECT_EQ(runtime.personal.pairs.flat().at("сайн\x1Fсар"), 1.0);
  EXPECT_EQ(runtime.cache.words.at("сар"), 2.0);
}

TEST(LearningFromC, LearnCommittedLearnsACompositionOnlyWithTextAndReading) {
  LanguageFolder folder;
  // The handle is built in place around an engine and lives on the stack, so it must never be
  // passed to ime_engine_free.
  ImeEngine zh(folder.shell("zh", {{"你好", 3}}));
  // 0 means success with no composition learned, 1 that one was learned. -1 is kept for errors.
  EXPECT_EQ(ime_learn_committed(&zh, "你好", "", "你好", nullptr), 0);
  EXPECT_EQ(ime_learn_committed(&zh, "你好", "", "", "ni'hao"), 0);
  EXPECT_EQ(ime_learn_committed(&zh, "你好", "", "你好", "ni'hao"), 1);
  EXPECT_EQ(ime_zh_learn_composition(&zh, "你好", "ni'hao"), 1) << "1 for a known reading or a new one";
  // The reading needs its syllable separator: "nihao" is turned down where "ni'hao" is learned.
  EXPECT_EQ(ime_zh_learn_composition(&zh, "你好", "nihao"), 0);
  EXPECT_EQ(ime_zh_learn_composition(&zh, nullptr, "\xFF"), 0);
  // Two calls returned 1, so the single reading has a count of 2; the calls that returned 0 left
  // no trace.
  EXPECT_EQ(zh.engine.runtime().zh_words.entries().at(0).codes.at(0).second, 2.0);
}

// An engine with a user model attached from a file in its own folder.
class UserModelFromC : public ::testing::Test {
 protected:
  void SetUp() override {
    engine = mn_cyrl_engine(folder);
    std::filesystem::create_directory(models);
    // No model file exists yet, and the attach still succeeds with an empty model. The block list
    // passed here is what keeps нар from being learned later.
    ASSERT_EQ(ime_user_attach(engine.get(), "mn_cyrl", model_file.c_str(),
                              folder.path("mn_cyrl_block.tsv").c_str(), 1),
              0)
        << last();
  }

  std::string snapshot() { return take(ime_user_snapshot(engine.get())); }
  std::string exported() { return take(ime_user_export(engine.get())); }

  // The model's folder becomes a file, so no write can succeed.
  void break_folder() {
    std::filesystem::remove_all(models);
    std::ofstream(models) << "not a folder";
  }

  // The order of the members matters: the paths are built from the folder, and destruction in
  // reverse order frees the engine before the folder goes away.
  LanguageFolder folder;
  EnginePtr engine;
  std::filesystem::path models = folder.path("models");
  std::filesystem::path model_file = models / "mn_cyrl_user.json";
};

TEST_F(UserModelFromC, LearnsSavesAndReadsTheModelBack) {
  // Unlike ime_learn, this call also writes the model, so the file must exist right after it
  // without a save.
  ASSERT_EQ(ime_learn_committed(engine.get(), "Сар\x1Fсайн", "", nullptr, nullptr), 0) << last();
  ASSERT_TRUE(std::filesystem::exists(model_file));
  // A second engine attached to the same file shows what was really written, apart from what the
  // first holds in memory.
  EnginePtr other = open(folder.lexicon_path("mn_cyrl"));
  ASSERT_EQ(ime_user_attach(other.get(), "mn_cyrl", model_file.c_str(), nullptr, 1), 0);
  const auto written = nlohmann::json::parse(take(ime_user_snapshot(other.get())));
  const auto held = nlohmann::json::parse(snapshot());
  // Only these keys are compared, not the whole snapshots.
  for (const char* key : {"n", "uni", "bi", "display"}) EXPECT_EQ(written[key], held[key]) << key;
  const auto words = nlohmann::json::parse(exported());
  EXPECT_EQ(words["lang"], "mn_cyrl");
  EXPECT_EQ(words["words"]["сар"], 1.0) << "learned as normalised";

  // Blocked words are not learned, and incognito learns nothing.
  ime_learn(engine.get(), "нар");
  ime_user_set_incognito(engine.get(), 1);
  ime_learn(engine.get(), "сайн");
  // The words are сар and сайн, each learned once, so n is 2. Had нар or the incognito сайн been
  // counted, n would be higher.
  EXPECT_EQ(nlohmann::json::parse(exported())["words"].size(), 2u);
  EXPECT_EQ(nlohmann::json::parse(exported())["n"], 2.0);
  ime_user_unlearn(engine.get(), "сар");
  EXPECT_FALSE(nlohmann::json::parse(exported())["words"].contains("сар"))
      << "unlearning works while incognito";
}

TEST_F(UserModelFromC, AFailedAttachKeepsTheModelThatWasAttached) {
  ime_learn(engine.get(), "сар");
  const std::string before = snapshot();
  // Valid JSON, but not an acceptable model, so the attach fails on the content and not on the
  // parsing.
  const auto broken = folder.write("broken_user.json", "{\"v\": 3}");
  EXPECT_EQ(ime_user_attach(engine.get(), "mn_cyrl", broken.c_str(), nullptr, 0), -1);
  EXPECT_TRUE(last().starts_with("用户模型挂载失败，原模型保持不变: ")) << last();
  // The message must go on after the fixed opening, that is, give the reason.
  EXPECT_GT(last().size(), std::strlen("用户模型挂载失败，原模型保持不变: "));
  EXPECT_EQ(snapshot(), before);
}

TEST_F(UserModelFromC, SaveFailuresAndTheirAbsence) {
  EnginePtr bare = open(folder.lexicon_path("mn_cyrl"));
  mark();
  EXPECT_EQ(ime_user_save(bare.get()), -1);
  EXPECT_EQ(last(), "marker") << "no model: -1 without a message";
  EXPECT_EQ(take(ime_user_snapshot(bare.get())), "");
  EXPECT_EQ(take(ime_user_export(bare.get())), "");

  // Without a file path the model lives in memory only, and saving it counts as a success.
  EXPECT_EQ(ime_user_attach(bare.get(), "mn_cyrl", nullptr, nullptr, 0), 0);
  EXPECT_EQ(ime_user_save(bare.get()), 0) << "a model without a file is never written";

  ime_learn(engine.get(), "сар");
  break_folder();
  EXPECT_EQ(ime_user_save(engine.get()), -1);
  EXPECT_TRUE(last().starts_with("用户模型保存失败: ")) << last();
  // The result tells of the write alone: -1 here, although the word has been learned, as the last
  // check shows. A caller that repeats the call would learn it twice.
  EXPECT_EQ(ime_learn_committed(engine.get(), "сайн", "", nullptr, nullptr), -1);
  EXPECT_TRUE(last().starts_with("用户模型保存失败: ")) << last();
  EXPECT_TRUE(nlohmann::json::parse(exported())["words"].contains("сайн"))
      << "learned in memory all the same";
}

TEST_F(UserModelFromC, ResetEmptiesTheModelOrKeepsItWhenTheWriteFails) {
  ime_learn(engine.get(), "сар");
  break_folder();
  ime_user_reset(engine.get());
  EXPECT_TRUE(last().starts_with("用户模型清空失败，原模型保持不变: ")) << last();
  // The word is still there because the reset takes effect only when the emptied model could be
  // written.
  EXPECT_EQ(nlohmann::json::parse(exported())["words"].size(), 1u);

  // The path holds a plain file since break_folder, so it is removed before the folder can be made
  // again.
  std::filesystem::remove(models);
  std::filesystem::create_directory(models);
  ime_user_reset(engine.get());
  EXPECT_EQ(last(), "(none)");
  EXPECT_EQ(nlohmann::json::parse(exported())["words"].size(), 0u);
  // Nothing was saved before, so the file comes from the reset, which writes the empty model.
  EXPECT_TRUE(std::filesystem::exists(model_file));
}

TEST_F(UserModelFromC, RestoreTakesASnapshotOfTheSameLanguageAndWritesNothing) {
  ime_learn(engine.get(), "сар");
  const std::string learned = snapshot();
  // The word is removed first, so finding it afterwards can only be the work of the restore.
  ime_user_unlearn(engine.get(), "сар");
  EXPECT_EQ(ime_user_restore_snapshot(engine.get(), learned.c_str()), 0) << last();
  EXPECT_EQ(nlohmann::json::parse(snapshot())["uni"], nlohmann::json::parse(learned)["uni"]);
  // Learning, unlearning and restoring all stay in memory; none of them creates the file.
  EXPECT_FALSE(std::filesystem::exists(model_file));

  EnginePtr latin = open(folder.lexicon_path("mn_cyrl"));
  // The language of a model comes from this argument and not from the lexicon, so one lexicon can
  // serve to make a foreign snapshot.
  EXPECT_EQ(ime_user_attach(latin.get(), "latin", nullptr, nullptr, 0), 0);
  const std::string other_language = take(ime_user_snapshot(latin.get()));
  for (const char* text : {"", "{", other_language.c_str()}) {
    mark();
    EXPECT_EQ(ime_user_restore_snapshot(engine.get(), text), -1);
    EXPECT_EQ(last(), "本地用户模型快照非法(版本或语种不符)");
  }
  EnginePtr bare = open(folder.lexicon_path("mn_cyrl"));
  EXPECT_EQ(ime_user_restore_snapshot(bare.get(), learned.c_str()), -1);
  EXPECT_EQ(last(), "未挂载用户模型");
}

TEST_F(UserModelFromC, ValidateAndImportSnapshots) {
  // The same word twice is one distinct word. That gives the sizes below: сар and сайн after
  // merging, сар alone after replacing.
  ime_learn(engine.get(), "сар\x1Fсар");
  const std::string two = snapshot();
  EXPECT_EQ(ime_user_validate_snapshot("mn_cyrl", two.c_str()), 0) << last();
  EXPECT_EQ(ime_user_validate_snapshot("latin", two.c_str()), -1);
  EXPECT_EQ(last(), "用户模型快照校验失败: model language mismatch");

  ime_user_reset(engine.get());
  ime_learn(engine.get(), "сайн");
  // A last argument of 1 merges the snapshot into the model, 0 puts it in the model's place.
  ASSERT_EQ(ime_user_import(engine.get(), two.c_str(), 1), 0) << last();
  EXPECT_EQ(nlohmann::json::parse(exported())["words"].size(), 2u) << "merged";
  ASSERT_EQ(ime_user_import(engine.get(), two.c_str(), 0), 0) << last();
  EXPECT_EQ(nlohmann::json::parse(exported())["words"].size(), 1u) << "replaced";
  EXPECT_TRUE(std::filesystem::exists(model_file));

  EXPECT_EQ(ime_user_import(engine.get(), "{", 0), -1);
  EXPECT_TRUE(last().starts_with("用户模型导入失败，原模型保持不变: ")) << last();
  EnginePtr bare = open(folder.lexicon_path("mn_cyrl"));
  EXPECT_EQ(ime_user_import(bare.get(), two.c_str(), 0), -1);
  EXPECT_EQ(last(), "未挂载用户模型");
}

// The folder that the write hook moves away once a staged file has replaced
// the model: the change is in place, but the folder can no longer be synced.
std::filesystem::path folder_to_move;

// The hook receives nothing but the step, so the folder reaches it through the variable above. It
// acts on the rename alone; at an earlier step the move would make the write itself fail.
void move_folder_once_renamed(model_storage::WriteStep step) {
  if (step == model_storage::WriteStep::kRenamed)
    std::filesystem::rename(folder_to_move, folder_to_move.string() + ".moved");
}

TEST_F(UserModelFromC, AChangeWhoseFolderCannotBeSyncedSucceedsWithAWarning) {
  constexpr std::string_view kWarning = "用户模型已提交，目录耐久性未确认: ";
  ime_learn(engine.get(), "сар");
  const std::string learned = snapshot();
  struct Case {
    const char* name;
    std::function<int()> call;
    bool warns;
  };
  // Each case runs on the state the one before it left: the import brings сар back after the
  // reset, and the last case adds сайн, which is checked at the end.
  const Case cases[] = {
      {"save", [&] { return ime_user_save(engine.get()); }, true},
      {"reset",
       [&] {
         ime_user_reset(engine.get());
         return 0;
       },
       true},
      {"import", [&] { return ime_user_import(engine.get(), learned.c_str(), 0); }, true},
      {"learn committed", [&] { return ime_learn_committed(engine.get(), "сайн", "", nullptr, nullptr); },
       false},
  };
  folder_to_move = models;
  model_storage::write_step_hook = move_folder_once_renamed;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mark();
    EXPECT_EQ(c.call(), 0) << last();
    // The file moved along with its folder, so it is looked for under the new name.
    EXPECT_TRUE(std::filesystem::exists(models.string() + ".moved/mn_cyrl_user.json")) << "written in place";
    if (c.warns) {
      EXPECT_TRUE(last().starts_with(kWarning)) << last();
      EXPECT_GT(last().size(), kWarning.size()) << "followed by the reason";
    } else {
      EXPECT_EQ(last(), "marker") << "learning drops the warning";
    }
    // The folder goes back to its place, or the next case would have nowhere to write and would
    // fail outright.
    std::filesystem::rename(models.string() + ".moved", models);
  }
  // The hook is shared by the whole process and would move folders in later tests too. The EXPECT
  // checks above do not leave the test, so a failed one still reaches this line.
  model_storage::write_step_hook = nullptr;
  EXPECT_TRUE(nlohmann::json::parse(exported())["words"].contains("сайн"));
}

TEST_F(UserModelFromC, SnapshotsAbove64MiBAreRefusedBeforeDecoding) {
  // The spaces alone fill 64 MiB, and the 9 other characters push the text over the limit. The
  // comma before the brace also makes it invalid JSON, so a message about the size shows that the
  // size is checked first.
  const std::string huge = "{\"v\": 2," + std::string(std::size_t{64} << 20, ' ') + "}";
  EXPECT_EQ(ime_user_validate_snapshot("mn_cyrl", huge.c_str()), -1);
  EXPECT_EQ(last(), "用户模型快照校验失败: 快照超过 64 MiB");
  EXPECT_EQ(ime_user_import(engine.get(), huge.c_str(), 1), -1);
  EXPECT_EQ(last(), "用户模型导入失败，原模型保持不变: 快照超过 64 MiB");
}

}  // namespace
}  // namespace ime::capi
