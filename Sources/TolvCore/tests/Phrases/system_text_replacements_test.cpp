/*
 * Checks how text replacements kept in a SQLite database are read and imported into a phrase
 * store. A Python script run as a separate process builds each database from JSON rows, so the
 * code under test opens real files. Reading yields pairs of shortcut and phrase; importing stores
 * the valid ones under ids made from their shortcuts and returns a summary of rows read, imported,
 * refused and already present. Failures come back as an error with a kind and a Chinese
 * description, and leave the store as it was.
 */
#include "TolvCore/Phrases/system_text_replacements.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>

#include <QProcess>

#include "TolvCore/tests/Phrases/phrase_fixture.h"

namespace tolv::core {
namespace {

using testing::PhraseStoreTest;
using Summary = SystemTextReplacements::ImportSummary;
using ErrorKind = SystemTextReplacements::ImportError::Kind;

// The rows of the database: shortcut, phrase (null: NULL), ZWASDELETED.
constexpr const char* kRows = R"([
  ["ab", "Alpha", null], ["AB2", "Upper", 0], ["x y", "inner space", null], ["中", "not ascii", null],
  ["aaaaaaaaaaaaaaaaa", "seventeen", null], ["del", "deleted", 1], ["nul", "kept", 0], ["np", null, null],
  ["", "empty shortcut", null], ["blank", "   ", null], ["dup", "one", null], ["dup", "two", null]
])";

// Reads in binary mode, so that two calls compare the exact contents of a file before and after an
// import.
std::string fileBytes(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << stream.rdbuf();
  return bytes.str();
}

// Adds a builder of databases to the phrase store fixture; the files lie in the fixture's folder.
class TextReplacementsTest : public PhraseStoreTest {
 protected:
  // The shape tells the script which schema to build: "with" or "without" the deleted column, or
  // "notable" for a database lacking the table. Failures are reported with EXPECT because ASSERT
  // cannot be used in a function that returns a value.
  std::filesystem::path makeDatabase(const std::string& name, const char* shape, const char* rows = kRows) {
    const auto path = folder / name;
    // The name may contain a folder of its own, which has to exist before the script writes there.
    std::filesystem::create_directories(path.parent_path());
    QProcess python;
    // The rows go over as UTF-8 because one shortcut in kRows is not ASCII.
    python.start(QStringLiteral(TOLV_TEST_PYTHON),
                 {QStringLiteral(TOLV_TEST_MAKE_TEXT_REPLACEMENTS), QString::fromStdString(path.string()),
                  QString::fromLatin1(shape), QString::fromUtf8(rows)});
    EXPECT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return path;
  }
};

TEST_F(TextReplacementsTest, ImportsValidRowsAndCountsTheRest) {
  const auto database = makeDatabase("TextReplacements.db", "with");
  const auto before = fileBytes(database);
  const auto summary = SystemTextReplacements::importInto(*store, database.string());
  ASSERT_TRUE(summary) << summary.error().description();
  // Of the twelve rows nine are read, and "del" is not among them. Five are imported: "ab", "AB2",
  // "nul" and both "dup" rows; the other four are refused. The "dup" rows share one id and the
  // later one wins, so five imports leave four phrases.
  EXPECT_EQ(*summary, (Summary{9, 5, 4, 0}));
  EXPECT_EQ(store->get("c:ab")->text, "Alpha");
  // Capitals are lowered in the id and in the stored shortcut alike.
  EXPECT_EQ(store->get("c:ab2")->shortcut, "ab2");
  EXPECT_EQ(store->get("c:nul")->text, "kept");
  EXPECT_EQ(store->get("c:dup")->text, "two");
  EXPECT_FALSE(store->get("c:del"));
  EXPECT_EQ(store->count(), 4u);
  // The import only reads: the database has the same bytes as before.
  EXPECT_EQ(fileBytes(database), before);

  // Again: what the first run stored is a duplicate now, except the first
  // of two rows sharing a shortcut.
  posted.clear();
  // Rows are compared with the store as it was before the run. The stored "dup" is "two", so the
  // row "one" differs and is imported while the row "two" counts as a duplicate: 1 + 4 + 4 = 9.
  EXPECT_EQ(SystemTextReplacements::importInto(*store, database.string()).value(), (Summary{9, 1, 4, 4}));
  EXPECT_EQ(posted.size(), 1u);
}

TEST_F(TextReplacementsTest, ReadsEveryRowWhenTheDeletedColumnIsMissing) {
  const auto database = makeDatabase("old.db", "without");
  const auto pairs = SystemTextReplacements::read(database.string());
  ASSERT_TRUE(pairs);
  // One more than the nine rows read above: without the column nothing marks "del" as deleted, so
  // it is read too.
  EXPECT_EQ(pairs->size(), 10u);
  EXPECT_EQ(pairs->front(), (std::pair<std::string, std::string>{"ab", "Alpha"}));
}

TEST_F(TextReplacementsTest, ReplacesAStoredPhraseOfTheSameShortcutIdButKeepsOthers) {
  ASSERT_TRUE(store->upsert("c:ab", "old", "ab", 0, true));
  ASSERT_TRUE(store->markUsed("c:ab"));
  // Has the shortcut "ab" but another id. Only the id decides what is replaced, so this phrase
  // stays.
  ASSERT_TRUE(store->upsert("p_other", "other", "ab", 1, false));
  const auto database = makeDatabase("one.db", "with", R"([["AB", "Alpha", null]])");
  EXPECT_EQ(SystemTextReplacements::importInto(*store, database.string()).value(), (Summary{1, 1, 0, 0}));
  const auto replaced = store->get("c:ab");
  EXPECT_EQ(replaced->text, "Alpha");
  // The replacement does not inherit the pin, nor the old position 0: it goes one past the highest
  // stored position, 1.
  EXPECT_FALSE(replaced->pinned);
  EXPECT_EQ(replaced->lastUsedAt, now);
  EXPECT_EQ(replaced->sortOrder, 2);
  EXPECT_EQ(store->get("p_other")->text, "other");
}

TEST_F(TextReplacementsTest, APathWithUriCharactersOpensThatFile) {
  // In a SQLite URI "?" starts the parameters, "#" starts the fragment and "%41" stands for "A",
  // so this path put into one unescaped would name a different file.
  const auto database =
      makeDatabase("we?ird#name%41/TextReplacements.db", "with", R"([["ab", "Alpha", null]])");
  const auto pairs = SystemTextReplacements::read(database.string());
  ASSERT_TRUE(pairs) << pairs.error().description();
  EXPECT_EQ(pairs->size(), 1u);
}

TEST_F(TextReplacementsTest, ReportsAMissingFileOrTableAndChangesNothing) {
  ASSERT_TRUE(store->upsert("a", "A", "", 0, false));
  const auto missing = (folder / "none.db").string();
  const auto notFound = SystemTextReplacements::importInto(*store, missing);
  ASSERT_FALSE(notFound);
  EXPECT_EQ(notFound.error().kind, ErrorKind::notFound);
  EXPECT_EQ(notFound.error().description(),
            "没有找到系统文本替换数据库(" + missing +
                ")。在「系统设置 → 键盘 → 文本替换」里添加过短语才会有这个文件。");

  const auto noTable =
      SystemTextReplacements::importInto(*store, makeDatabase("other.db", "notable").string());
  ASSERT_FALSE(noTable);
  // Here the file opens and the query fails, so the kind differs from that of a missing file and
  // the description carries SQLite's own message.
  EXPECT_EQ(noTable.error().kind, ErrorKind::queryFailed);
  EXPECT_EQ(noTable.error().description(), "读取系统文本替换失败:no such table: ZTEXTREPLACEMENTENTRY");

  std::filesystem::create_directories(folder);
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // import opens the file.
  std::ofstream(folder / "garbage.db") << "this is not a database, only text long enough to be read as one";
  const auto garbage = SystemTextReplacements::importInto(*store, (folder / "garbage.db").string());
  ASSERT_FALSE(garbage);
  EXPECT_NE(garbage.error().description().find("file is not a database"), std::string::npos);
  // None of the three failed imports touched the phrase stored at the start.
  EXPECT_EQ(store->count(), 1u);
}

// The database is a file the user chooses: with none chosen nothing is read,
// not even a database lying where another system keeps its own.
TEST_F(TextReplacementsTest, WithoutAChosenFileNothingIsFound) {
  const auto home = std::filesystem::path(getenv("HOME"));
  const auto elsewhere = makeDatabase("TextReplacements.db", "with");
  std::filesystem::create_directories(home / "Library/KeyboardServices");
  std::filesystem::copy_file(elsewhere, home / "Library/KeyboardServices/TextReplacements.db",
                             std::filesystem::copy_options::overwrite_existing);
  // No value and an empty path both mean that nothing was chosen. The error then has an empty
  // path, and its description leaves out the brackets that otherwise hold it.
  for (const auto chosen : {std::optional<std::string_view>(), std::optional<std::string_view>("")}) {
    const auto imported = SystemTextReplacements::importInto(*store, chosen);
    ASSERT_FALSE(imported);
    EXPECT_EQ(imported.error(), (SystemTextReplacements::ImportError{ErrorKind::notFound, ""}));
    EXPECT_EQ(imported.error().description(),
              "没有找到系统文本替换数据库。在「系统设置 → 键盘 → 文本替换」里添加过短语才会有这个文件。");
  }
  EXPECT_EQ(store->count(), 0u);
  std::filesystem::remove_all(home / "Library");
}

}  // namespace
}  // namespace tolv::core
