/*
 * Checks the tab-separated export and import of a phrase store: the exact bytes written, the lines
 * accepted or skipped, and how imported phrases combine with stored ones. Most tests fill the
 * fixture's store with upsert, pass text through exportTSV or importTSV, and then look at the
 * store again through all(). The pair importTSV returns holds the number of phrases in the store
 * afterwards, not the number of lines read, and the number of lines skipped.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TolvCore/Phrases/phrase_store.h"
#include "TolvCore/tests/Phrases/phrase_fixture.h"

namespace tolv::core {
namespace {

using testing::PhraseStoreTest;
using TsvImport = PhraseStore::TsvImport;

// Compared byte for byte with exports, and put in front of import text to select the layout of
// text, shortcut and a pinned flag of 0 or 1.
const std::string kHeader = "# TolvType phrases v2\ttext\tshortcut\tpinned\n";

// Keeps the order of the list it is given, so comparing the result checks the order of the phrases
// as well as their texts.
std::vector<std::string> texts(const std::vector<UserPhrase>& phrases) {
  std::vector<std::string> result;
  for (const auto& p : phrases) result.push_back(p.text);
  return result;
}

TEST_F(PhraseStoreTest, AnEmptyStoreExportsTheHeaderAloneAndReplacingWithItEmptiesTheStore) {
  EXPECT_EQ(store->exportTSV(), kHeader);
  ASSERT_TRUE(store->upsert("a", "A", "", 0, false));
  // A header without phrases is a valid import of nothing: replacing with it removes "A" instead
  // of leaving the store as it was.
  EXPECT_EQ(store->importTSV(kHeader, /*merge=*/false), (TsvImport{0, 0}));
  EXPECT_EQ(store->count(), 0u);
  EXPECT_EQ(postedLocal().back(), "true");
}

TEST_F(PhraseStoreTest, TabsLineBreaksAndBackslashesSurviveTheRoundTrip) {
  // Holds a real tab, a real line break and single backslashes. The last backslash stands before
  // the letter n and must not come back as a line break.
  const std::string awkward = "tab\there\nnext line \\ back\\slash \\n literal";
  ASSERT_TRUE(store->upsert("a", awkward, "ab", 0, true));
  ASSERT_TRUE(store->upsert("b", "carriage\r\nreturn", "", 1, false));
  const auto tsv = store->exportTSV();
  // Backslashes are doubled, so a literal backslash and n is written as two backslashes and n,
  // distinct from an escaped line break. A carriage return with its line feed is written as one
  // line break.
  EXPECT_EQ(tsv, kHeader + "tab\\there\\nnext line \\\\ back\\\\slash \\\\n literal\tab\t1\n" +
                     "carriage\\nreturn\t\t0\n");
  EXPECT_EQ(store->importTSV(tsv, /*merge=*/false), (TsvImport{2, 0}));
  const auto all = store->all();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].text, awkward);
  EXPECT_EQ(all[0].shortcut, "ab");
  EXPECT_TRUE(all[0].pinned);
  EXPECT_EQ(all[1].text, "carriage\nreturn");  // the carriage return does not survive
  // The layout has no id column, so the phrase stored as "a" comes back under a generated id.
  EXPECT_EQ(all[0].id.substr(0, 2), "p_");
}

// A line that opens with "#" is a comment: a phrase that begins with one is
// written escaped, or an export would lose it (and switch the layout when it
// holds "v2").
TEST_F(PhraseStoreTest, APhraseThatBeginsWithAHashSurvivesTheRoundTrip) {
  ASSERT_TRUE(store->upsert("a", "#1 priority", "", 0, false));
  ASSERT_TRUE(store->upsert("b", "#v2 tag", "", 1, false));
  // Starts with a backslash, not a hash. The export doubles that backslash, so that reading it
  // back does not take the pair for an escaped hash and drop the backslash.
  ASSERT_TRUE(store->upsert("c", "\\#not first", "", 2, false));
  const auto tsv = store->exportTSV();
  EXPECT_EQ(tsv, kHeader + "\\#1 priority\t\t0\n\\#v2 tag\t\t0\n\\\\#not first\t\t0\n");
  EXPECT_EQ(store->importTSV(tsv, /*merge=*/false), (TsvImport{3, 0}));
  EXPECT_EQ(texts(store->all()), (std::vector<std::string>{"#1 priority", "#v2 tag", "\\#not first"}));
}

TEST(PhraseTsv, UnescapeKeepsUnknownEscapesAndATrailingBackslash) {
  // The unknown escape \x keeps both its characters, and the last backslash, with nothing after it
  // to escape, stays as it is.
  EXPECT_EQ(PhraseStore::unescape("a\\tb\\nc\\\\d\\xe\\"), "a\tb\nc\\d\\xe\\");
  // An escaped hash is read back anywhere in the text, not only at its start, and a bare one
  // passes through unchanged.
  EXPECT_EQ(PhraseStore::unescape("\\#a#\\#"), "#a##");
}

TEST_F(PhraseStoreTest, ImportingTheSameFileTwiceInMergeModeDuplicatesNothing) {
  ASSERT_TRUE(store->upsert("keep", "kept", "", 0, false));
  ASSERT_TRUE(store->upsert("old", "hello", "hi", 1, false));
  ASSERT_TRUE(store->markUsed("old"));
  const std::string tsv = kHeader + "hello\thi\t1\nworld\t\t0\n";
  EXPECT_EQ(store->importTSV(tsv, /*merge=*/true), (TsvImport{3, 0}));
  // The second run finds the "hello" and "world" of the first by text and shortcut and replaces
  // them, so the total stays at 3.
  EXPECT_EQ(store->importTSV(tsv, /*merge=*/true), (TsvImport{3, 0}));
  EXPECT_EQ(texts(store->all()), (std::vector<std::string>{"kept", "hello", "world"}));
  const auto hello = store->all()[1];
  EXPECT_TRUE(hello.pinned);
  // The imported phrase replaces the stored one as a whole: the use recorded by markUsed and the
  // old id are both gone.
  EXPECT_EQ(hello.lastUsedAt, 0);
  EXPECT_NE(hello.id, "old");
}

// A stored phrase gives way to an imported one of the same id, or of the same
// text and the same shortcut; the same text or the same shortcut alone is
// not enough.
TEST_F(PhraseStoreTest, MergingReplacesPhrasesOfTheSameIdOrTheSameTextAndShortcut) {
  ASSERT_TRUE(store->upsert("same", "hello", "hi", 0, false));
  ASSERT_TRUE(store->upsert("text", "hello", "yo", 1, false));
  ASSERT_TRUE(store->upsert("code", "other", "hi", 2, false));
  ASSERT_TRUE(store->upsert("c:ab", "old text", "ab", 3, false));
  // The line before the header is in the older layout, shortcut first, and gets its id from the
  // shortcut: "ab" becomes "c:ab". The line after it has the text first and no such id.
  const std::string tsv = "ab\tnew text\n" + kHeader + "hello\thi\t0\n";
  // Four stored, less "same" and "c:ab" which are replaced, plus two imported makes 4.
  EXPECT_EQ(store->importTSV(tsv, /*merge=*/true), (TsvImport{4, 0}));
  const auto all = store->all();
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(texts(all), (std::vector<std::string>{"hello", "other", "new text", "hello"}));
  EXPECT_EQ(all[0].id, "text");
  EXPECT_EQ(all[1].id, "code");
  EXPECT_EQ(all[2].id, "c:ab");
  EXPECT_EQ(all[3].shortcut, "hi");
  EXPECT_NE(all[3].id, "same");
}

TEST_F(PhraseStoreTest, ReadsTheOlderLayoutUntilAHeaderSwitchesToTheCurrentOne) {
  const std::string tsv =
      "ab\tfirst\r\n"
      "one field\n"
      "a\tb\tc\n"
      "\tno code\n"
      "AB\tsame code\n"
      "  \t \n"
      "# comment\n"
      "#TolvType PHRASES V2\n"
      "#starts like a comment\t\t0\n"
      "second\tToo-Long\t1\n"
      "third\t" +
      std::string(17, 'a') +
      "\n"
      "fourth\tcd\t 1 \textra\n"
      "\n";
  // Lines that are refused take no sort position. The accepted ones are "ab" at 0, the line
  // without a code at 1, "AB" at 2 and "fourth" at 3; "AB" then yields to the earlier "ab", whose
  // id it shares, which leaves three phrases.
  EXPECT_EQ(store->importTSV(tsv, /*merge=*/false), (TsvImport{3, 4}));
  const auto all = store->all();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].id, "c:ab");
  EXPECT_EQ(all[0].text, "first");
  EXPECT_EQ(all[0].sortOrder, 0);
  EXPECT_EQ(all[1].text, "no code");
  EXPECT_EQ(all[1].shortcut, "");
  EXPECT_EQ(all[1].id.substr(0, 2), "p_");
  EXPECT_EQ(all[2].text, "fourth");
  EXPECT_EQ(all[2].shortcut, "cd");
  // Blanks around the flag and a further field after it do not matter.
  EXPECT_TRUE(all[2].pinned);
  EXPECT_EQ(all[2].sortOrder, 3);  // the second "ab" line took 2
}

TEST_F(PhraseStoreTest, ImportedPhrasesFollowTheStoredOnes) {
  ASSERT_TRUE(store->upsert("a", "A", "", 7, false));
  EXPECT_EQ(store->importTSV(kHeader + "new\t\t0\n", /*merge=*/true), (TsvImport{2, 0}));
  // One past the highest stored position, 7, rather than the number of stored phrases.
  EXPECT_EQ(store->all()[1].sortOrder, 8);
}

TEST_F(PhraseStoreTest, TextInAnotherEncodingIsSkipped) {
  // The first line is not valid UTF-8, since the byte after \xc4 does not continue its sequence.
  // Only that line is dropped; the one after it is still imported.
  EXPECT_EQ(store->importTSV(kHeader + "\xc4\xe3\xba\xc3\t\t0\nfine\t\t0\n", /*merge=*/false),
            (TsvImport{1, 1}));
}

}  // namespace
}  // namespace tolv::core
