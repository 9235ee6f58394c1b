/*
 * Exercises EmojiRecents against a real JSON file and checks three effects side by side: the list
 * in memory, the text on disk and the notifications posted. Each fixture test works in an emptied
 * folder named after itself, so one test's entries can't reach another. Loading is checked by
 * building a new EmojiRecents on the same path. The last test leaves the fixture aside and
 * compares only the paths of the shared stores.
 */
#include "TolvCore/Catalogs/emoji_recents.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Platform/Files/folders.h"
#include "Platform/Notifications/notification_center.h"
#include "Platform/tests/Files/test_files.h"
#include "TolvCore/Catalogs/clipboard_history.h"
#include "TolvCore/Engine/packs_root.h"

namespace tolv::core {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

class EmojiRecentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    folder = platform::Folders::applicationSupport() / "emoji_recents_test" / test->name();
    // Clears what an earlier run left. Nothing is created here, so note() has to make the missing
    // "data" folder itself.
    fs::remove_all(folder);
    file = folder / "data" / "emoji_recents.json";
    // Keeps only the address of the posting object; the tests compare it or count the entries and
    // don't dereference it.
    observer = center.addObserver(std::string(EmojiRecents::didChangeNotification), nullptr,
                                  [this](const platform::Notification& n) { posters.push_back(n.object); });
  }
  void TearDown() override { center.removeObserver(observer); }

  void writeFile(std::string_view text) {
    fs::create_directories(file.parent_path());
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // reader opens it; opening also truncates what an earlier case wrote.
    std::ofstream(file) << text;
  }
  std::string fileText() const { return platform::testing::contents(file); }
  static Strings numbered(int count) {
    Strings items;
    for (int i = 0; i < count; ++i) items.push_back("e" + std::to_string(i));
    return items;
  }

  fs::path folder;
  fs::path file;
  platform::NotificationCenter center;
  platform::NotificationCenter::ObserverId observer = 0;
  std::vector<const void*> posters;
};

TEST_F(EmojiRecentsTest, NotingMovesToTheFrontKeepsOneCopyAndWritesTheFile) {
  EmojiRecents recents(file, &center);
  EXPECT_FALSE(fs::exists(file));  // nothing written at construction
  recents.note("😀");
  recents.note("👍");
  recents.note(" 😀\n");  // stored trimmed, moved up
  EXPECT_EQ(recents.list(), (Strings{"😀", "👍"}));
  EXPECT_EQ(fileText(), R"(["😀","👍"])");
  // The third note only reorders the list, yet it posts too.
  EXPECT_EQ(posters, (std::vector<const void*>{&recents, &recents, &recents}));
  // Canonically equal texts are one entry.
  recents.note("A\u030A");
  recents.note("\u00C5");
  EXPECT_EQ(recents.list(), (Strings{"\u00C5", "😀", "👍"}));
}

TEST_F(EmojiRecentsTest, KeepsTheNewestThirtyTwo) {
  EmojiRecents recents(file, &center);
  // Notes e0 to e32 in order; the 33rd entry pushes out e0, the oldest, leaving e32 down to e1.
  for (const auto& item : numbered(33)) recents.note(item);
  const auto list = recents.list();
  ASSERT_EQ(list.size(), 32U);
  EXPECT_EQ(list.front(), "e32");
  EXPECT_EQ(list.back(), "e1");
  EXPECT_EQ(EmojiRecents(file, &center).list(), list);
}

TEST_F(EmojiRecentsTest, IgnoresBlankAndOverlongTexts) {
  EmojiRecents recents(file, &center);
  const std::string thirtyTwo(32, 'x');
  for (const auto& text : Strings{"", "   ", " \n\t ", std::string(33, 'x')}) recents.note(text);
  EXPECT_TRUE(recents.list().empty());
  EXPECT_TRUE(posters.empty());
  EXPECT_FALSE(fs::exists(file));
  // The limit counts characters: 32 flags of two code points each are fine.
  std::string flags;
  // The 32 flags make 64 code points and 256 bytes of UTF-8, so a limit counted in either unit
  // would refuse them.
  for (int i = 0; i < 32; ++i) flags += "🇨🇳";
  recents.note(flags);
  recents.note(thirtyTwo);
  EXPECT_EQ(recents.list(), (Strings{thirtyTwo, flags}));
}

TEST_F(EmojiRecentsTest, ReadsOnlyAnArrayOfStrings) {
  struct Case {
    const char* name;
    std::string text;
    Strings list;
  };
  // More entries than the list holds: reading keeps the first 32, e0 to e31, since the front of
  // the file is the newest end.
  auto forty = nlohmann::json(numbered(40)).dump();
  const Case cases[] = {
      {"an array of strings", R"(["🍵","☕"])", {"🍵", "☕"}},
      {"forty strings", forty, numbered(32)},
      {"an object", R"({"items":["🍵"]})", {}},
      {"a non-string element", R"(["🍵",1])", {}},
      {"broken JSON", R"(["🍵")", {}},
  };
  // One bad element rejects the whole array: the 🍵 before the 1 isn't kept.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(c.text);
    EXPECT_EQ(EmojiRecents(file, &center).list(), c.list);
  }
  fs::remove(file);
  EXPECT_TRUE(EmojiRecents(file, &center).list().empty());
}

TEST_F(EmojiRecentsTest, ClearWritesAnEmptyArrayAndAnnounces) {
  writeFile(R"(["🍵"])");
  EmojiRecents recents(file, &center);
  recents.clear();
  EXPECT_TRUE(recents.list().empty());
  EXPECT_EQ(fileText(), "[]");
  // Loading the stored entry posts nothing, so the single post comes from clear().
  EXPECT_EQ(posters.size(), 1U);
}

TEST_F(EmojiRecentsTest, AnUnwritableFileStillAnnounces) {
  fs::create_directories(file);  // a folder where the file should be
  EmojiRecents recents(file, &center);
  // The write fails, but neither the list in memory nor the post depends on it.
  recents.note("🍵");
  EXPECT_EQ(recents.list(), Strings{"🍵"});
  EXPECT_EQ(posters.size(), 1U);
}

TEST(DataFolderFiles, LieBesideThePacksFolder) {
  EXPECT_EQ(EmojiRecents::shared().file(), packsRoot().parent_path() / "emoji_recents.json");
  EXPECT_EQ(ClipboardHistory::shared().file(), packsRoot().parent_path() / "clipboard_history.json");
}

}  // namespace
}  // namespace tolv::core
