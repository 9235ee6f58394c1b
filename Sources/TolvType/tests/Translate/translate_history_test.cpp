/*
 * Pins how the translation history is stored and merged: the JSON that save writes and load reads
 * back, the arrays that decode accepts, and the place adding gives a new entry. The store tests
 * that touch the disk run in a fixture that gives each test a folder named after it and collects
 * the didChange notifications in `announced`, so the file and the notification can be checked
 * against the same list. The tests of decode, ids, time and adding work on plain values and need
 * neither a file nor a notification centre.
 */
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Platform/Files/file_reading.h"
#include "Platform/Files/folders.h"
#include "Platform/Notifications/notification_center.h"
#include "TolvType/Translate/translate_history_item.h"
#include "TolvType/Translate/translate_history_store.h"

namespace tolv::app {
namespace {

namespace fs = std::filesystem;
using Items = std::vector<TranslateHistoryItem>;

// The parameters name the target before the source, while the braces below fill `from` before
// `to`. Each call takes a new id, and the output is the input in guillemets: item("hello") gives
// "«hello»" from auto to en.
TranslateHistoryItem item(std::string input, std::string to = "en", std::string from = "auto") {
  // `input` is copied, not moved, because the output is built from it afterwards.
  return {TranslateHistoryItem::newID(),
          700000000.25,
          std::move(from),
          std::move(to),
          input,
          "«" + input + "»",
          "cloud"};
}

// The inputs run from "text 0" to "text count-1" and all differ, so adding cannot take one of them
// for another.
Items numbered(int count) {
  Items items;
  for (int i = 0; i < count; ++i) items.push_back(item("text " + std::to_string(i)));
  return items;
}

// A history file of its own in the test's data folder, with the saves
// announced on a centre of the test's own.
class TranslateHistoryStoreTest : public ::testing::Test {
 protected:
  // The folder is deleted and not made again, so a test starts without a history file and save has
  // to create the folder itself.
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    folder = platform::Folders::applicationSupport() / "history-tests" / test->name();
    fs::remove_all(folder);
    file = folder / TranslateHistoryStore::fileName;
    observer = center.addObserver(
        std::string(TranslateHistoryStore::didChange), nullptr,
        [this](const platform::Notification& notification) {
          EXPECT_EQ(notification.object, nullptr);
          // The payload is text in the form decode reads. One that failed to decode would be
          // recorded as an empty list and so differ from a saved list that has items.
          announced.push_back(
              TranslateHistoryItem::decode(notification.userInfo.at("items")).value_or(Items{}));
        });
  }
  // The handler captures `this`, so it is taken off the centre while `announced` still exists.
  void TearDown() override { center.removeObserver(observer); }

  fs::path folder;
  fs::path file;
  platform::NotificationCenter center;
  platform::NotificationCenter::ObserverId observer = 0;
  // One entry for each notification, in the order they came; a save that fails adds none.
  std::vector<Items> announced;
};

TEST_F(TranslateHistoryStoreTest, SavesACompactArrayOfSevenKeysThatLoadsBackAndIsAnnounced) {
  Items items = {item("hello"), item("你好\n世界", "mvf", "zh")};
  items[1].source = "local";
  items[1].at = 1.5e-3;
  TranslateHistoryStore::save(items, file, &center);

  const auto bytes = platform::readFile(file).value();
  // The second input holds a line break, which JSON writes as a backslash and an n, so a raw line
  // break could only come from indentation.
  EXPECT_EQ(bytes.find('\n'), std::string::npos) << "compact form";
  EXPECT_EQ(bytes.find(": "), std::string::npos) << "compact form";
  const auto json = nlohmann::json::parse(bytes);
  ASSERT_TRUE(json.is_array());
  ASSERT_EQ(json.size(), 2u);
  EXPECT_EQ(json[1]["id"], items[1].id);
  // Compared for exact equality: the digits written for the time must read back as the same
  // double.
  EXPECT_EQ(json[1]["at"].get<double>(), 1.5e-3);
  EXPECT_EQ(json[1]["from"], "zh");
  EXPECT_EQ(json[1]["to"], "mvf");
  EXPECT_EQ(json[1]["input"], "你好\n世界");
  EXPECT_EQ(json[1]["output"], "«你好\n世界»");
  EXPECT_EQ(json[1]["source"], "local");
  EXPECT_EQ(json[0].size(), 7u);

  EXPECT_EQ(TranslateHistoryStore::load(file), items);
  EXPECT_EQ(announced, std::vector<Items>{items});
}

TEST_F(TranslateHistoryStoreTest, KeepsTheFirstFiftyAndWritesAnEmptyListAsAnEmptyArray) {
  // One more than the limit: "text 0" to "text 49" stay and "text 50", the last, is dropped. The
  // cut falls at the end because adding puts new entries at the front.
  const auto many = numbered(51);
  TranslateHistoryStore::save(many, file, &center);
  const Items first50(many.begin(), many.begin() + 50);
  EXPECT_EQ(TranslateHistoryStore::load(file), first50);

  TranslateHistoryStore::save({}, file, &center);
  EXPECT_EQ(platform::readFile(file), "[]");
  // The first notification carries the fifty items that were written, not the 51 handed to save,
  // so listeners and the file agree.
  EXPECT_EQ(announced, (std::vector<Items>{first50, Items{}}));
}

TEST_F(TranslateHistoryStoreTest, AFailedWriteKeepsTheFileAndAnnouncesNothing) {
  TranslateHistoryStore::save({item("kept")}, file, &center);
  // The first save succeeds and is announced; clearing leaves only what the two failing saves
  // might add.
  announced.clear();
  // A folder in place of the file: the rename over it fails.
  const auto blocked = folder / "blocked.json";
  fs::create_directories(blocked / "inside");
  TranslateHistoryStore::save({item("lost")}, blocked, &center);
  // A parent that is a file: the folder cannot be made.
  TranslateHistoryStore::save({item("lost")}, file / "below.json", &center);
  EXPECT_TRUE(announced.empty());
  // `file` also served as the parent of the second failing save, so its contents show that neither
  // attempt touched it.
  ASSERT_EQ(TranslateHistoryStore::load(file).size(), 1u);
  EXPECT_EQ(TranslateHistoryStore::load(file)[0].input, "kept");
}

TEST_F(TranslateHistoryStoreTest, AMissingOrUnreadableFileLoadsAsAnEmptyHistory) {
  EXPECT_TRUE(TranslateHistoryStore::load(file).empty());
  // A folder at the file's path exists but cannot be read as a file; load answers with an empty
  // list, as for a missing file.
  fs::create_directories(file);
  EXPECT_TRUE(TranslateHistoryStore::load(file).empty());
}

TEST(TranslateHistoryItem, DecodesOnlyArraysWhoseEveryItemIsComplete) {
  const std::string good =
      R"({"id":"0f5e2c3a-9b1d-4e7f-8a6b-1c2d3e4f5a6b","at":12.5,"from":"auto","to":"zh","input":"hi","output":"嗨","source":"cloud"})";
  // Returns a one-item array made from `good` with one key changed. An empty value removes the
  // key; any other value is parsed as JSON, so 7 becomes a number while a quoted "12.5" stays a
  // string.
  const auto with = [&](const std::string& key, const std::string& value) {
    auto object = nlohmann::json::parse(good);
    if (value.empty()) {
      object.erase(key);
    } else {
      object[key] = nlohmann::json::parse(value);
    }
    return "[" + object.dump() + "]";
  };
  struct Case {
    const char* name;
    std::string json;
    // Whether decode returns a list at all; the empty array counts as accepted, with no items in
    // it.
    bool accepted;
  };
  // The ids with a misplaced hyphen and with a final g both keep the usual 36 characters, so a
  // check of the length alone would let them through.
  const Case cases[] = {
      {"one good item", "[" + good + "]", true},
      {"an empty array", "[]", true},
      {"keys in another order, and unknown keys",
       R"([{"source":"local","output":"o","input":"i","to":"en","from":"zh","at":0,"id":"0F5E2C3A-9B1D-4E7F-8A6B-1C2D3E4F5A6B","extra":[1]}])",
       true},
      {"the nil UUID", with("id", R"("00000000-0000-0000-0000-000000000000")"), true},
      {"an integer time", with("at", "7"), true},
      {"no source", with("source", ""), false},
      {"no id", with("id", ""), false},
      {"no at", with("at", ""), false},
      {"a time as text", with("at", R"("12.5")"), false},
      {"an input that is a number", with("input", "3"), false},
      {"a null output", with("output", "null"), false},
      {"an id without hyphens", with("id", R"("0f5e2c3a9b1d4e7f8a6b1c2d3e4f5a6b")"), false},
      {"an id in braces", with("id", R"("{0f5e2c3a-9b1d-4e7f-8a6b-1c2d3e4f5a6b}")"), false},
      {"an id with a letter past f", with("id", R"("0f5e2c3a-9b1d-4e7f-8a6b-1c2d3e4f5a6g")"), false},
      {"an id with a misplaced hyphen", with("id", R"("0f5e2c3a9-b1d-4e7f-8a6b-1c2d3e4f5a6b")"), false},
      {"a good item beside a bad one", "[" + good + ",{}]", false},
      {"an item that is not an object", "[" + good + ",1]", false},
      {"an object", good, false},
      {"not JSON", "[{", false},
      {"nothing", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TranslateHistoryItem::decode(c.json).has_value(), c.accepted) << c.json;
  }
}

TEST(TranslateHistoryItem, ReadsIdsInEitherCaseAndWritesThemInUpperCase) {
  const auto decoded = TranslateHistoryItem::decode(
      R"([{"id":"0f5e2c3a-9b1d-4e7f-8a6b-1c2d3e4f5a6b","at":1,"from":"a","to":"b","input":"c","output":"d","source":"cloud"}])");
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->at(0).id, "0F5E2C3A-9B1D-4E7F-8A6B-1C2D3E4F5A6B");
  const auto fresh = TranslateHistoryItem::newID();
  // A UUID as text has 32 hexadecimal digits and 4 hyphens, 36 characters in all.
  EXPECT_EQ(fresh.size(), 36u);
  EXPECT_EQ(fresh.find_first_of("abcdef"), std::string::npos) << fresh;
  EXPECT_NE(fresh, TranslateHistoryItem::newID());
}

TEST(TranslateHistoryItem, TellsTimeFromTheStartOf2001) {
  // 2026 and later lie more than 25 years past the reference date.
  EXPECT_GT(TranslateHistoryItem::now(), 25 * 365.25 * 86400);
  // The lower bound is 788,940,000 seconds and this one 6,311,520,000. A count in milliseconds
  // would pass the first and fail here.
  EXPECT_LT(TranslateHistoryItem::now(), 200 * 365.25 * 86400);
}

TEST(TranslateHistoryStore, AddingReplacesTheSameInputIntoTheSameTargetWhateverItsSource) {
  const Items history = {item("hello", "en", "auto"), item("hello", "ru"), item("other", "en")};
  const auto fresh = item("hello", "en", "zh");
  // An entry is matched by input and target: history[0] goes although its source is auto and the
  // new one's is zh, while the same text into ru stays. The new entry goes to the front and the
  // others keep their order.
  EXPECT_EQ(TranslateHistoryStore::adding(history, fresh), (Items{fresh, history[1], history[2]}));
  const auto otherTarget = item("hello", "mvf");
  EXPECT_EQ(TranslateHistoryStore::adding(history, otherTarget),
            (Items{otherTarget, history[0], history[1], history[2]}));
}

TEST(TranslateHistoryStore, AddingAFiftyFirstEntryDropsTheOldest) {
  const auto full = numbered(50);
  const auto fresh = item("new");
  const auto added = TranslateHistoryStore::adding(full, fresh);
  ASSERT_EQ(added.size(), 50u);
  EXPECT_EQ(added.front(), fresh);
  // The front is the newest: "new" pushes everything back by one, and full[49] falls off the end.
  EXPECT_EQ(added.back(), full[48]);
  // Replacing one of fifty keeps all the others.
  const auto replaced = TranslateHistoryStore::adding(full, item("text 49"));
  ASSERT_EQ(replaced.size(), 50u);
  // Here the match is full[49] itself. It is removed before the new entry goes to the front, so
  // the count stays at fifty and full[0] to full[48] all remain.
  EXPECT_EQ(replaced.back(), full[48]);
  EXPECT_EQ(replaced[1], full[0]);
}

}  // namespace
}  // namespace tolv::app
