/*
 * Tests the store of user phrases: first the pure rules for normalizing, ordering and merging,
 * then the store over a real file. The store tests change phrases through the public methods and
 * check three things: the phrases held, the notifications posted with their "local" flag, and the
 * file, often by reopening it. Later tests feed it old, damaged and half-written files and make
 * its writes fail.
 */
#include "TolvCore/Phrases/phrase_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "TolvCore/tests/Phrases/phrase_fixture.h"
#include "TolvCore/tests/killed_writer.h"

namespace tolv::core {
namespace {

using testing::PhraseStoreTest;
using Json = nlohmann::json;

// Arguments follow the order of UserPhrase. By default a phrase is unpinned and has the stamp 0,
// that of one never used.
UserPhrase phrase(std::string id, std::string text, std::string shortcut, std::int64_t sortOrder,
                  bool pinned = false, std::int64_t lastUsedAt = 0) {
  return UserPhrase{std::move(id), std::move(text), std::move(shortcut), sortOrder, pinned, lastUsedAt};
}

// Keeps the order of its input, so a comparison checks order and content together.
std::vector<std::string> ids(const std::vector<UserPhrase>& phrases) {
  std::vector<std::string> result;
  for (const auto& p : phrases) result.push_back(p.id);
  return result;
}

std::string repeated(std::string_view unit, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += unit;
  return text;
}

TEST(PhraseRules, NormalizeShortcutTrimsLowerCasesAndRefusesOthers) {
  struct Case {
    const char* name;
    std::string input;
    std::optional<std::string> expected;
  };
  // An empty result and a missing one differ: blanks trim to "", a valid phrase without a
  // shortcut, while nullopt means the input is refused. Only ASCII letters and digits pass, at
  // most 16 of them.
  const Case cases[] = {
      {"empty", "", ""},
      {"blanks_only", " \t\u3000", ""},
      {"upper_with_blanks", "  AB1\t", "ab1"},
      {"hyphen", "a-b", std::nullopt},
      {"inner_space", "a b", std::nullopt},
      {"sixteen", repeated("a", 16), repeated("a", 16)},
      {"seventeen", repeated("a", 17), std::nullopt},
      {"non_ascii_letter", "é", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PhraseStore::normalizeShortcut(c.input), c.expected);
  }
}

TEST(PhraseRules, NormalizeChecksIdTextAndShortcut) {
  struct Case {
    const char* name;
    std::string id;
    std::string text;
    bool valid;
  };
  // An id is at most 40 ASCII characters without inner blanks, and a text at most 500 characters.
  // One family emoji is five code points in 18 bytes, so the 500 of them are 9,000 bytes long and
  // still pass, while 501 plain letters do not.
  const Case cases[] = {
      {"plain", "p_1", "hello", true},
      {"id_forty", repeated("x", 40), "hello", true},
      {"id_forty_one", repeated("x", 41), "hello", false},
      {"id_inner_space", "a b", "hello", false},
      {"id_non_ascii", "c:中", "hello", false},
      {"id_blank", " \n", "hello", false},
      {"text_blank", "p", " \u3000\n", false},
      // Characters, not bytes: a family emoji is one character of many bytes.
      {"text_500_graphemes", "p", repeated("👨‍👩‍👧", 500), true},
      {"text_501", "p", repeated("a", 501), false},
      {"text_not_utf8", "p", "\xff\xfe", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PhraseStore::normalize(c.id, c.text, "", 0).has_value(), c.valid);
  }
  const auto trimmed = PhraseStore::normalize(" id\n", "\u3000 two\tlines\nhere \r\n", " AB ", 7);
  ASSERT_TRUE(trimmed);
  // Only the ends are trimmed; the tab and the newline inside the text stay. The shortcut is
  // trimmed and lower-cased in the same call.
  EXPECT_EQ(*trimmed, phrase("id", "two\tlines\nhere", "ab", 7));
}

TEST(PhraseRules, OrderedPutsPinnedFirstAndOptionallyRecentNext) {
  const std::vector<UserPhrase> phrases = {
      phrase("d", "D", "", 3, false, 50), phrase("a", "A", "", 0),    phrase("c", "C", "", 2, true),
      phrase("b", "B", "", 1, false, 90), phrase("a", "dup", "", -5), phrase("e", "E", "", 3, false, 50)};
  // The second "a" is dropped, as the first of each id wins. The pinned c leads despite its order
  // of 2, and d and e, both at 3, stay in input order.
  EXPECT_EQ(ids(PhraseStore::ordered(phrases, false)), (std::vector<std::string>{"c", "a", "b", "d", "e"}));
  // Equal stamps keep stored order.
  EXPECT_EQ(ids(PhraseStore::ordered(phrases, true)), (std::vector<std::string>{"c", "b", "d", "e", "a"}));
}

TEST_F(PhraseStoreTest, MatchesTheTypedCodeWithPinnedBeforeRecent) {
  ASSERT_TRUE(store->upsert("old", "pinned one", "ab", 0, true));
  ASSERT_TRUE(store->upsert("new", "recent one", "ab", 1, false));
  ASSERT_TRUE(store->upsert("other", "other", "cd", 2, false));
  ASSERT_TRUE(store->upsert("third", "third", "ab", 3, false));
  ASSERT_TRUE(store->markUsed("new"));
  // The typed code is normalized like a stored shortcut, so "  AB " finds "ab". "old" was never
  // used but is pinned, so it precedes "new", which in turn passes "third" by its use stamp.
  EXPECT_EQ(ids(store->matches("  AB ", 3)), (std::vector<std::string>{"old", "new", "third"}));
  EXPECT_EQ(ids(store->matches("ab", 2)), (std::vector<std::string>{"old", "new"}));
  EXPECT_TRUE(store->matches("a b", 3).empty());
  EXPECT_TRUE(store->matches("", 3).empty());
  EXPECT_TRUE(store->matches("a\n", 3).empty());
}

TEST_F(PhraseStoreTest, AddPutsANewStampedPhraseFirst) {
  const auto first = store->add("  first ", "AB");
  ASSERT_TRUE(first);
  // A new phrase gets one less than the lowest order, hence -1 in an empty store and -2 for the
  // next. It lands in front without renumbering the others.
  EXPECT_EQ(first->sortOrder, -1);
  // "p_" and twelve characters of a 32-letter alphabet.
  EXPECT_EQ(first->id.size(), 14u);
  EXPECT_EQ(first->id.substr(0, 2), "p_");
  EXPECT_EQ(first->id.find_first_not_of("abcdefghijklmnopqrstuvwxyz234567", 2), std::string::npos);
  EXPECT_EQ(first->text, "first");
  EXPECT_EQ(first->lastUsedAt, now);
  // The clock stands still: stamps still increase.
  const auto second = store->add("second", "");
  ASSERT_TRUE(second);
  EXPECT_EQ(second->sortOrder, -2);
  // A stamp is the clock's time or one more than the newest stamp, whichever is greater. With the
  // clock fixed this gives now, now + 1 and now + 2, so recent order has no ties.
  EXPECT_EQ(second->lastUsedAt, now + 1);
  ASSERT_TRUE(store->markUsed(first->id));
  EXPECT_EQ(store->get(first->id)->lastUsedAt, now + 2);
  EXPECT_EQ(ids(store->all()), (std::vector<std::string>{second->id, first->id}));

  EXPECT_FALSE(store->add(" ", "ab"));
  EXPECT_FALSE(store->add("text", "a-b"));
  // The two adds are local changes and the use stamp is not; the refused adds post nothing.
  EXPECT_EQ(postedLocal(), (std::vector<std::string>{"true", "true", "false"}));
}

TEST_F(PhraseStoreTest, EachChangeIsWrittenAndAnnouncedWithItsLocalFlag) {
  ASSERT_TRUE(store->upsert("a", "A", "", 0, false));
  ASSERT_TRUE(store->upsert("b", "B", "", 1, false));
  ASSERT_TRUE(store->upsert("c", "C", "", 2, false));
  posted.clear();

  // True means that the request did not fail, not that something changed. Removing an unknown id
  // or moving out of range therefore succeeds without effect, while updating a missing phrase or
  // giving a bad shortcut fails.
  EXPECT_TRUE(store->update("a", "A", ""));  // unchanged: no write
  EXPECT_FALSE(store->update("missing", "x", ""));
  EXPECT_FALSE(store->update("a", "x", "a b"));
  EXPECT_TRUE(store->setPinned("b", false));  // unchanged
  EXPECT_TRUE(store->move(0, 3));             // out of range
  EXPECT_TRUE(store->remove("missing"));
  EXPECT_TRUE(store->upsert("a", "A", "", 0, false));  // equal
  EXPECT_TRUE(posted.empty());

  EXPECT_TRUE(store->update("a", "A2", "x"));
  EXPECT_TRUE(store->setPinned("b", true));
  EXPECT_TRUE(store->move(2, 0));
  // all() goes by sort order alone, so the pinned b does not come first here. Moving index 2 to
  // the front turns a, b, c into c, a, b, and the move renumbers them from 0.
  EXPECT_EQ(ids(store->all()), (std::vector<std::string>{"c", "a", "b"}));
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(store->all()[i].sortOrder, static_cast<std::int64_t>(i));
  EXPECT_TRUE(store->markUsed("a"));
  EXPECT_TRUE(store->remove("c"));
  // In turn: update, pin, move, use and removal. Only the use stamp is not a local change.
  EXPECT_EQ(postedLocal(), (std::vector<std::string>{"true", "true", "true", "false", "true"}));

  reopen();
  // Removing c left the others' numbers alone: a keeps 1 and b keeps 2, with a gap at 0.
  EXPECT_EQ(store->get("a"), phrase("a", "A2", "x", 1, false, now));
  EXPECT_EQ(store->get("b"), phrase("b", "B", "", 2, true));
  EXPECT_TRUE(store->clear());
  reopen();
  EXPECT_EQ(store->count(), 0u);
}

// A restore stores thousands of phrases at once: as one change, with the
// result of one upsert after another.
TEST_F(PhraseStoreTest, UpsertAllIsOneChangeWithTheOutcomeOfUpsertsInTurn) {
  // This store has a file of its own but posts to the same center, so its notifications reach
  // posted as well. That is why the single announcement of upsertAll is checked before the upserts
  // in turn are made.
  PhraseStore oneByOne(folder / "one_by_one.json", &center, [this] { return now; });
  for (PhraseStore* target : {store.get(), &oneByOne}) {
    ASSERT_TRUE(target->upsert("a", "A", "", 0, false));
    ASSERT_TRUE(target->markUsed("a"));
  }
  // The third id contains a space and the last text is blank, so both are refused. The two entries
  // for b both count, which gives 3 accepted out of 5, and the later one wins with its order of
  // -1.
  const std::vector<UserPhrase> phrases = {phrase("b", "B", "bb", 2), phrase("a", "A2", "", 1, true),
                                           phrase("no spaces", "X", "", 3), phrase("b", "B2", "bb", -1),
                                           phrase("c", " ", "", 4)};
  posted.clear();
  EXPECT_EQ(store->upsertAll(phrases), 3u);
  EXPECT_EQ(postedLocal(), std::vector<std::string>{"true"});
  for (const auto& p : phrases) (void)oneByOne.upsert(p.id, p.text, p.shortcut, p.sortOrder, p.pinned);
  EXPECT_EQ(store->all(), oneByOne.all());
  EXPECT_EQ(ids(store->all()), (std::vector<std::string>{"b", "a"}));
  // The use stamp set before the restore survives, as the incoming phrase had none.
  EXPECT_GT(store->get("a")->lastUsedAt, 0);

  posted.clear();
  // The result counts accepted phrases, not changed ones, so it is 1 even though nothing is
  // written.
  EXPECT_EQ(store->upsertAll({phrase("a", "A2", "", 1, true)}), 1u);
  EXPECT_TRUE(posted.empty()) << "nothing differs, nothing is written";
}

TEST_F(PhraseStoreTest, UpsertKeepsTheUseStampOfTheReplacedPhrase) {
  ASSERT_TRUE(store->upsert("a", "A", "", 0, false));
  ASSERT_TRUE(store->markUsed("a"));
  ASSERT_TRUE(store->upsert("a", "changed", "ab", 5, true));
  // upsert takes no use stamp, so it must carry the old one over; otherwise an edited phrase would
  // lose its place in the recent order.
  EXPECT_EQ(store->get("a"), phrase("a", "changed", "ab", 5, true, now));
  EXPECT_FALSE(store->upsert("a", "", "", 0, false));
}

TEST_F(PhraseStoreTest, WritesTheCurrentLayoutWithSortedMembers) {
  ASSERT_TRUE(store->upsert("a", "A", "ab", 3, true));
  const auto json = Json::parse(readFile());
  EXPECT_EQ(json["v"], 2);
  EXPECT_EQ(json["items"], Json::parse(R"([{"id":"a","lastUsedAt":0,"pinned":true,"shortcut":"ab",
                                            "sortOrder":3,"text":"A"}])"));
  // Member order has to be checked in the raw text, because the parsed object sorts its keys
  // itself and would hide a wrong order.
  const auto text = readFile();
  EXPECT_LT(text.find("\"items\""), text.find("\"v\""));
  EXPECT_LT(text.find("\"lastUsedAt\""), text.find("\"pinned\""));
  EXPECT_LT(text.find("\"shortcut\""), text.find("\"sortOrder\""));
}

TEST_F(PhraseStoreTest, MigratesTheLegacyLayoutAtOnceWithoutNotifying) {
  // The old layout is a bare array. " AB1 " becomes the shortcut "ab1" and the id "c:ab1"; a code
  // that is no valid shortcut or is empty drops its entry, and so does a repeated one. The order
  // is the position in the old array, so "zz" gets 3 and not 1.
  writeFile(R"([{"code":" AB1 ","text":"first"},{"code":"中文","text":"dropped"},
                {"code":"","text":"no code"},{"code":"zz","text":"second"},{"code":"ab1","text":"same id"}])");
  reopen();
  EXPECT_EQ(store->all(),
            (std::vector<UserPhrase>{phrase("c:ab1", "first", "ab1", 0), phrase("c:zz", "second", "zz", 3)}));
  EXPECT_TRUE(posted.empty());
  // Opening alone has rewritten the file in the new layout, with no change made by the test. The
  // empty array below is converted the same way.
  const auto json = Json::parse(readFile());
  EXPECT_EQ(json["v"], 2);
  EXPECT_EQ(json["items"].size(), 2u);

  writeFile("[]");
  reopen();
  EXPECT_EQ(Json::parse(readFile()), Json::parse(R"({"items":[],"v":2})"));
}

TEST_F(PhraseStoreTest, ReadsPhraseMembersLeniently) {
  // Optional members of the wrong type fall back to their defaults: "yes" to unpinned, 1.5 and
  // null to 0. A repeated id keeps its first phrase and a bad shortcut drops its own, but neither
  // makes the file count as corrupt.
  writeFile(R"({"items":[{"id":"b","text":"B","pinned":"yes","sortOrder":1.5,"lastUsedAt":null},
                         {"id":"a","text":"A","sortOrder":2,"pinned":true,"lastUsedAt":9,"extra":1},
                         {"id":"b","text":"second b","sortOrder":-1},
                         {"id":"bad shortcut","text":"x","shortcut":"a-b"}]})");
  reopen();
  EXPECT_EQ(store->all(),
            (std::vector<UserPhrase>{phrase("b", "B", "", 0), phrase("a", "A", "", 2, true, 9)}));
}

TEST_F(PhraseStoreTest, MovesACorruptFileAsideAndStartsEmpty) {
  // These fail as a whole: no items array, an entry that is not an object, or one without an id.
  // In the old layout, too, a single stray number condemns the whole array.
  const char* corrupt[] = {
      "not json",         R"({"v":2})",
      R"({"items":{}})",  R"({"items":[{"text":"no id"}]})",
      R"({"items":[1]})", R"([{"code":"a","text":"x"}, 3])",
      "\"text\"",
  };
  for (const char* bytes : corrupt) {
    SCOPED_TRACE(bytes);
    // Otherwise the next damaged file would be put under a numbered name, and the check below
    // would read the one from the previous round.
    std::filesystem::remove(std::filesystem::path(file.string() + ".corrupt"));
    writeFile(bytes);
    reopen();
    EXPECT_EQ(store->count(), 0u);
    // The file was moved, not copied, and no new one appears until the first change.
    EXPECT_FALSE(std::filesystem::exists(file));
    std::ifstream aside(file.string() + ".corrupt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), bytes);
    ASSERT_TRUE(store->add("fresh", ""));
    EXPECT_EQ(Json::parse(readFile())["items"].size(), 1u);
  }
}

TEST_F(PhraseStoreTest, EveryCorruptFileIsKeptAsideUnderANameOfItsOwn) {
  const std::filesystem::path first(file.string() + ".corrupt");
  const std::filesystem::path second(file.string() + ".corrupt.2");
  // The second damaged file must not overwrite the first, which may hold the only copy of the
  // user's phrases; it gets the suffix .corrupt.2 instead.
  for (const char* bytes : {"first damage", "second damage"}) {
    writeFile(bytes);
    reopen();
    EXPECT_EQ(store->count(), 0u);
  }
  std::ifstream firstAside(first);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(firstAside), {}), "first damage");
  std::ifstream secondAside(second);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(secondAside), {}), "second damage");
}

TEST_F(PhraseStoreTest, CountingTheFileChangesNothing) {
  // A missing file counts as 0 phrases, while an unreadable one gives no count at all, so a caller
  // can tell them apart.
  EXPECT_EQ(PhraseStore::countInFile(folder / "none.json"), 0u);
  ASSERT_TRUE(store->add("one", ""));
  ASSERT_TRUE(store->add("two", ""));
  EXPECT_EQ(PhraseStore::countInFile(file), 2u);
  for (const char* bytes : {"not json", R"([{"code":"a","text":"legacy"}])"}) {
    SCOPED_TRACE(bytes);
    writeFile(bytes);
    // The old layout can be counted as it stands, without being converted.
    EXPECT_EQ(PhraseStore::countInFile(file).has_value(), std::string_view(bytes) != "not json");
    // Neither moved aside nor migrated.
    EXPECT_EQ(readFile(), bytes);
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".corrupt"));
  }
}

TEST_F(PhraseStoreTest, TheNextChangeRemovesWhatAKilledWriterLeft) {
  ASSERT_TRUE(store->add("kept", ""));
  // The writer dies before its new file replaces the old one, so "lost" never becomes part of the
  // phrases.
  ASSERT_TRUE(testing::killedMidWrite([&] { (void)store->add("lost", ""); }));
  EXPECT_EQ(testing::namesIn(folder).size(), 3u);  // the file, its lock and the temporary
  ASSERT_TRUE(store->add("next", ""));
  // The temporary is removed by the next change, without the store being reopened. The lock file
  // stays.
  EXPECT_EQ(testing::namesIn(folder),
            (std::vector<std::string>{"user_phrases.json", "user_phrases.json.lock"}));
  reopen();
  EXPECT_EQ(store->count(), 2u);
}

TEST_F(PhraseStoreTest, AFailedWriteKeepsThePreviousPhrasesAndReportsFailure) {
  ASSERT_TRUE(store->upsert("a", "A", "", 0, false));
  posted.clear();
  // A folder where the file should be: the rename over it fails.
  std::filesystem::remove(file);
  // A file cannot be renamed over a directory, so every write fails from here on, though the
  // folder itself remains writable.
  std::filesystem::create_directory(file);
  EXPECT_FALSE(store->add("new", ""));
  EXPECT_FALSE(store->upsert("b", "B", "", 1, false));
  EXPECT_FALSE(store->remove("a"));
  EXPECT_FALSE(store->replaceAll({}));
  EXPECT_FALSE(store->applySynced({SyncedPhraseItem{"c", "C", "", 0, false, 1, false}}));
  EXPECT_FALSE(store->importTSV("x\ty\n", true));
  // Returns 0, the same as when there is nothing left to seed, so this caller cannot see the
  // failure in the result.
  EXPECT_EQ(store->seedPresets({{"preset:zh:1", "好的"}}), 0u);
  // The phrases in memory are unchanged too. A change kept there after its write failed would show
  // up now and vanish at the next start.
  EXPECT_EQ(ids(store->all()), (std::vector<std::string>{"a"}));
  EXPECT_TRUE(posted.empty());
}

TEST(PhraseMerge, PulledItemsWinAndOnlyRealChangesCount) {
  const std::vector<UserPhrase> current = {phrase("a", "A", "aa", 0, false, 77), phrase("b", "B", "", 1)};
  struct Case {
    const char* name;
    std::vector<SyncedPhraseItem> items;
    std::vector<UserPhrase> expected;
    std::size_t changes;
  };
  // The last member of an item marks a deletion, and the number before it is the item's own stamp,
  // which never reaches the phrase: "incoming_wins" keeps 77. Blank text is ignored and does not
  // count as a deletion. "in_order" adds c, deletes it and adds d, which makes 3 changes although
  // c leaves no trace.
  const Case cases[] = {
      {"no_items", {}, current, 0},
      {"delete_unknown", {{"zz", "", "", 0, false, 3, true}}, current, 0},
      {"delete_known", {{"b", "", "", 0, false, 3, true}}, {current[0]}, 1},
      {"equal_but_stamp", {{"a", "A", "aa", 0, false, 3, false}}, current, 0},
      {"blank_text_ignored", {{"a", "  ", "aa", 0, false, 3, false}}, current, 0},
      {"blank_id_ignored", {{"\t", "x", "", 0, false, 3, false}}, current, 0},
      {"incoming_wins_keeps_stamp",
       {{"a", "new", "AA", 5, true, 3, false}},
       {phrase("b", "B", "", 1), phrase("a", "new", "aa", 5, true, 77)},
       1},
      {"in_order",
       {{"c", "C", "", -1, false, 1, false},
        {"c", "", "", 0, false, 2, true},
        {"d", "D", "", 9, false, 3, false}},
       {current[0], current[1], phrase("d", "D", "", 9)},
       3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [merged, changes] = PhraseStore::mergeSynced(current, c.items);
    // The merged list is in sort order, so the rewritten a, now at 5, comes after b at 1.
    EXPECT_EQ(merged, c.expected);
    EXPECT_EQ(changes, c.changes);
  }
}

TEST_F(PhraseStoreTest, ApplySyncedWritesOnlyWhenSomethingChanged) {
  EXPECT_EQ(store->applySynced({}), 0u);
  // An empty pull must not even create the file.
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_EQ(store->applySynced({{"a", "A", "", 0, false, 1, false}}), 1u);
  // Pulled phrases are announced as not local, which sets them apart from the user's own edits.
  EXPECT_EQ(postedLocal(), (std::vector<std::string>{"false"}));
  reopen();
  EXPECT_EQ(store->get("a"), phrase("a", "A", "", 0));
}

TEST_F(PhraseStoreTest, ReplaceAllNormalisesAndKeepsTheFirstOfEachId) {
  // Unlike upsert, this takes the use stamp from the phrases it is given, so x keeps 5. The first
  // x wins although the second has a lower order, and the blank text is dropped, which leaves 2.
  const auto stored = store->replaceAll({phrase("x", " X ", "XY", 2, true, 5), phrase("x", "other", "", 0),
                                         phrase("bad", "", "", 1), phrase("y", "Y", "", 1)});
  EXPECT_EQ(stored, 2u);
  EXPECT_EQ(store->all(),
            (std::vector<UserPhrase>{phrase("y", "Y", "", 1), phrase("x", "X", "xy", 2, true, 5)}));
  EXPECT_EQ(postedLocal(), (std::vector<std::string>{"true"}));
}

}  // namespace
}  // namespace tolv::core
