#include "TolvCore/Catalogs/clipboard_history.h"

#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>
#include <QDateTime>
#include <QMimeData>
#include <nlohmann/json.hpp>

#include "Platform/Files/folders.h"
#include "Platform/Notifications/notification_center.h"
#include "Platform/tests/Files/test_files.h"
#include "TolvCore/Sync/sync_contracts.h"
#include "TolvCore/tests/guarded_text.h"

namespace tolv::core {
namespace {

namespace fs = std::filesystem;
using Entry = ClipboardHistory::Entry;
using Texts = std::vector<std::string>;

// The history drops entries older than 90 days when it opens a file, so the
// tests' times lie around the real present.
const double kNow =
    std::floor(std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count());
constexpr double kDay = 86'400;

Entry local(std::string text, double at) { return Entry{std::move(text), at, std::nullopt, std::nullopt}; }
Entry remote(std::string text, double at, std::int64_t id) { return Entry{std::move(text), at, "phone", id}; }

std::string repeated(std::string_view unit, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += unit;
  return text;
}

class ClipboardHistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    folder = platform::Folders::applicationSupport() / "clipboard_history_test" / test->name();
    fs::remove_all(folder);
    file = folder / "TolvType" / "clipboard_history.json";
    observer = center.addObserver(std::string(ClipboardHistory::didChangeNotification), nullptr,
                                  [this](const platform::Notification&) { ++announced; });
  }
  void TearDown() override { center.removeObserver(observer); }

  std::unique_ptr<ClipboardHistory> open() {
    auto history = std::make_unique<ClipboardHistory>(file, &center);
    history->setRecordingEnabled(true);
    return history;
  }
  // A history holding `entries` (newest first), read from its file.
  std::unique_ptr<ClipboardHistory> openWith(const std::vector<Entry>& entries) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << ClipboardHistory::encode(entries);
    return open();
  }
  std::string fileText() const { return platform::testing::contents(file); }
  std::vector<Entry> fileEntries() const {
    return ClipboardHistory::decode(fileText()).value_or(std::vector<Entry>{});
  }
  static Texts texts(const std::vector<Entry>& entries) {
    Texts result;
    for (const auto& entry : entries) result.push_back(entry.text);
    return result;
  }
  // `count` local copies "c0" (newest) … made a minute apart before kNow.
  static std::vector<Entry> copies(int count) {
    std::vector<Entry> entries;
    for (int i = 0; i < count; ++i) entries.push_back(local("c" + std::to_string(i), kNow - 60 * i));
    return entries;
  }

  fs::path folder;
  fs::path file;
  platform::NotificationCenter center;
  platform::NotificationCenter::ObserverId observer = 0;
  int announced = 0;
};

TEST_F(ClipboardHistoryTest, WritesItsJsonForm) {
  const std::vector<Entry> entries = {local(" spaced text \n", 1'700'000'000.25),
                                      Entry{"from the phone", 1'699'999'990, "phone", 42},
                                      Entry{"中文 ✓", 1'699'999'980, "iPad", std::nullopt}};
  EXPECT_EQ(ClipboardHistory::encode(entries),
            R"([{"text":" spaced text \n","at":1700000000.25},)"
            R"({"text":"from the phone","at":1699999990.0,"source":"phone","remoteID":42},)"
            R"({"text":"中文 ✓","at":1699999980.0,"source":"iPad"}])");
  EXPECT_EQ(ClipboardHistory::decode(ClipboardHistory::encode(entries)), entries);
  EXPECT_EQ(ClipboardHistory::encode({}), "[]");
}

TEST_F(ClipboardHistoryTest, RoundTripsItsFile) {
  const std::vector<Entry> entries = {local(" spaced text \n", kNow + 0.25),
                                      remote("from the phone", kNow - 10, 42),
                                      Entry{"中文 ✓", kNow - 20, "iPad", std::nullopt}};
  auto history = openWith(entries);
  EXPECT_EQ(history->list(), entries);
  EXPECT_EQ(history->maxRemoteID(), 42);
  history->remove("中文 ✓");
  EXPECT_EQ(fileEntries(), (std::vector<Entry>{entries[0], entries[1]}));
  EXPECT_EQ(open()->list(), fileEntries());
}

TEST_F(ClipboardHistoryTest, ReadsEveryEntryItCan) {
  struct Case {
    const char* name;
    std::string text;
    std::optional<std::vector<Entry>> entries;
  };
  const Case cases[] = {
      {"an entry without at", R"([{"text":"a","at":1},{"text":"b"}])", std::vector<Entry>{local("a", 1)}},
      {"a text that is a number", R"([{"text":5,"at":1},{"text":"b","at":2}])",
       std::vector<Entry>{local("b", 2)}},
      {"an element that is no object", R"([7,{"text":"a","at":1},null])", std::vector<Entry>{local("a", 1)}},
      {"an object", R"({"text":"a","at":1})", std::nullopt},
      {"broken JSON", R"([{"text":"a","at":1})", std::nullopt},
      {"mistyped optional members read as absent",
       R"([{"text":"a","at":1,"source":7,"remoteID":"9"},{"text":"b","at":2,"source":null,"remoteID":null}])",
       std::vector<Entry>{local("a", 1), local("b", 2)}},
      {"a remoteID past 64 bits", R"([{"text":"a","at":1,"remoteID":18446744073709551615}])",
       std::vector<Entry>{local("a", 1)}},
      {"unknown members are ignored", R"([{"text":"a","at":1,"pinned":true}])",
       std::vector<Entry>{local("a", 1)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ClipboardHistory::decode(c.text), c.entries);
  }
}

TEST_F(ClipboardHistoryTest, OneDamagedEntryCostsOnlyThatEntry) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << ClipboardHistory::encode({local("a", kNow), local("c", kNow - 2)})
                             .insert(1, R"({"text":"b"},)");
  auto history = open();
  EXPECT_EQ(texts(history->list()), (Texts{"a", "c"}));
  EXPECT_TRUE(history->add("d", kNow + 1, CopyMarking::plain));
  EXPECT_EQ(texts(fileEntries()), (Texts{"d", "a", "c"}));
}

TEST_F(ClipboardHistoryTest, AFileThatIsNoHistoryIsMovedAsideNotOverwritten) {
  fs::create_directories(file.parent_path());
  for (const char* damage : {"{\"text\":", "not json at all"}) {
    SCOPED_TRACE(damage);
    std::ofstream(file) << damage;
    auto history = open();
    EXPECT_TRUE(history->list().empty());
    EXPECT_TRUE(history->add("next copy", kNow, CopyMarking::plain));
  }
  std::ifstream first(fs::path(file.string() + ".corrupt"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(first), {}), "{\"text\":");
  std::ifstream second(fs::path(file.string() + ".corrupt.2"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(second), {}), "not json at all");
}

TEST_F(ClipboardHistoryTest, OpensWithTheLimitTheUserChose) {
  const auto text = ClipboardHistory::encode(copies(30));
  fs::create_directories(file.parent_path());
  std::ofstream(file) << text;
  ClipboardHistory history(file, &center, 100);
  history.setRecordingEnabled(true);
  EXPECT_EQ(history.list().size(), 30U);
  // The limit the watcher sets later is the same: nothing is trimmed.
  history.setLimit(100);
  EXPECT_TRUE(history.add("new", kNow + 1, CopyMarking::plain));
  EXPECT_EQ(fileEntries().size(), 31U);
}

TEST_F(ClipboardHistoryTest, ConstructionDropsExpiredAndExcessEntriesWithoutWriting) {
  auto entries = copies(25);
  entries.push_back(local("ancient", 1'000));
  const auto text = ClipboardHistory::encode(entries);
  fs::create_directories(file.parent_path());
  std::ofstream(file) << text;
  const auto history = open();
  EXPECT_EQ(history->list().size(), 20U);
  EXPECT_EQ(fileText(), text);
  EXPECT_EQ(announced, 0);
}

TEST_F(ClipboardHistoryTest, AddRecordsNewestFirstAndMovesRepeats) {
  auto history = open();
  EXPECT_TRUE(history->add("first", kNow, CopyMarking::plain));
  EXPECT_TRUE(history->add("second", kNow + 1, CopyMarking::plain));
  // The newest text again changes nothing.
  EXPECT_FALSE(history->add("second", kNow + 2, CopyMarking::plain));
  EXPECT_EQ(announced, 2);
  // An older text moves up with its new time.
  EXPECT_TRUE(history->add("first", kNow + 3, CopyMarking::plain));
  EXPECT_EQ(history->list(), (std::vector<Entry>{local("first", kNow + 3), local("second", kNow + 1)}));
  EXPECT_EQ(fileEntries(), history->list());
  // Canonically equal texts are the same text.
  EXPECT_FALSE(history->add("firs\u0074", kNow + 4, CopyMarking::plain));
  EXPECT_TRUE(history->add("\u00C5", kNow + 5, CopyMarking::plain));
  EXPECT_FALSE(history->add("A\u030A", kNow + 6, CopyMarking::plain));
}

TEST_F(ClipboardHistoryTest, AddRefusesWhatMustNotBeRecorded) {
  auto history = open();
  struct Case {
    const char* name;
    std::string text;
    CopyMarking marking;
  };
  const Case cases[] = {
      {"a concealed copy", "hunter2", CopyMarking::concealed},
      {"white space and line breaks", " \n\t\u3000\r\n", CopyMarking::plain},
      {"the empty text", "", CopyMarking::plain},
      {"5,001 characters", repeated("👍🏽", 5001), CopyMarking::plain},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(history->add(c.text, kNow, c.marking));
  }
  EXPECT_TRUE(history->list().empty());
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(announced, 0);
  EXPECT_TRUE(history->add(repeated("👍🏽", 5000), kNow, CopyMarking::plain));
  // A megabyte copied is refused on its head: the rest is never read.
  const testing::GuardedText huge("x", 64 * 1024, 1024 * 1024);
  EXPECT_FALSE(history->add(huge.text(), kNow + 1, CopyMarking::plain));

  history->setSuspended(true);
  EXPECT_FALSE(history->add("while secure input is on", kNow + 1, CopyMarking::plain));
  history->setSuspended(false);
  history->setRecordingEnabled(false);
  EXPECT_FALSE(history->add("while switched off", kNow + 1, CopyMarking::plain));
  EXPECT_EQ(history->list().size(), 1U);
}

TEST_F(ClipboardHistoryTest, ConcealmentComesFromThePasswordManagerHint) {
  QMimeData plain;
  plain.setText(QStringLiteral("text"));
  EXPECT_EQ(markingOf(plain), CopyMarking::plain);
  QMimeData secret;
  secret.setText(QStringLiteral("hunter2"));
  secret.setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
  EXPECT_EQ(markingOf(secret), CopyMarking::concealed);
  QMimeData otherHint;
  otherHint.setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("public"));
  EXPECT_EQ(markingOf(otherHint), CopyMarking::plain);
}

TEST_F(ClipboardHistoryTest, KeepsTheLimitAndWritesAPrivateFile) {
  auto history = openWith(copies(20));
  EXPECT_TRUE(history->add("new", kNow + 1, CopyMarking::plain));
  const auto entries = fileEntries();
  ASSERT_EQ(entries.size(), 20U);
  EXPECT_EQ(entries.front().text, "new");
  EXPECT_EQ(entries.back().text, "c18");
  struct stat info {};
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600U);
  ASSERT_EQ(stat(file.parent_path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700U);
}

TEST_F(ClipboardHistoryTest, NeverWritesIntoAFolderThatCannotBeMadePrivate) {
  fs::create_directories(folder / "elsewhere");
  fs::create_directory_symlink(folder / "elsewhere", file.parent_path());
  auto history = open();
  EXPECT_TRUE(history->add("secret-ish", kNow, CopyMarking::plain));
  EXPECT_FALSE(fs::exists(folder / "elsewhere" / "clipboard_history.json"));
  EXPECT_EQ(announced, 1);
}

TEST_F(ClipboardHistoryTest, LimitChangesTrimAndWrite) {
  auto history = open();
  history->setLimit(50);
  announced = 0;
  for (int i = 0; i < 30; ++i) history->add("c" + std::to_string(i), kNow + i, CopyMarking::plain);
  ASSERT_EQ(history->list().size(), 30U);
  announced = 0;
  history->setLimit(20);
  EXPECT_EQ(history->limit(), 20);
  EXPECT_EQ(fileEntries().size(), 20U);
  EXPECT_EQ(fileEntries().front().text, "c29");
  EXPECT_EQ(announced, 1);
  history->setLimit(20);
  EXPECT_EQ(announced, 1);
  history->setLimit(100);  // nothing dropped, still written
  EXPECT_EQ(announced, 2);
}

TEST_F(ClipboardHistoryTest, MergeAddsNewRemoteClipsNewestFirst) {
  auto history = openWith({local("mine", kNow - 100), remote("theirs", kNow - 200, 7)});
  const std::vector<Entry> batch = {
      remote("newer", kNow - 50, 8),
      remote("same id", kNow - 10, 7),  // id already held
      remote("mine", kNow - 10, 9),     // text already held
      remote("", kNow - 10, 10),        // empty
      remote("twice", kNow - 300, 11),  // the same text twice in one batch: both added
      remote("twice", kNow - 300, 12),
      remote("edge", kNow - 7'776'000, 13),     // exactly 90 days: kept
      remote("too old", kNow - 7'776'001, 14),  // expired
      remote("not a time", std::nan(""), 15),
  };
  EXPECT_EQ(history->mergeRemote(batch, kNow), 4U);
  EXPECT_EQ(texts(history->list()), (Texts{"newer", "mine", "theirs", "twice", "twice", "edge"}));
  EXPECT_EQ(history->maxRemoteID(), 13);
  EXPECT_EQ(fileEntries(), history->list());
  EXPECT_EQ(announced, 1);
}

TEST_F(ClipboardHistoryTest, MergesTheClipsSyncPulls) {
  const auto clip = [](int id, std::string content, double at) {
    const auto createdAt =
        QDateTime::fromSecsSinceEpoch(static_cast<qint64>(at), Qt::UTC).toString(Qt::ISODate);
    return nlohmann::json{
        {"id", id}, {"content", std::move(content)}, {"created_at", createdAt.toStdString()}};
  };
  const nlohmann::json reply{{"items", nlohmann::json::array({clip(31, "from the laptop", kNow - 30),
                                                              clip(32, "mine", kNow - 20)})}};
  std::vector<Entry> pulled;
  for (const auto& clip : SyncContracts::ClipItem::parseList(reply))
    pulled.push_back(clip.historyEntry("Laptop"));
  auto history = openWith({local("mine", kNow - 100)});
  EXPECT_EQ(history->mergeRemote(pulled, kNow), 1U);
  EXPECT_EQ(history->list(), (std::vector<Entry>{Entry{"from the laptop", kNow - 30, "Laptop", 31},
                                                 local("mine", kNow - 100)}));
  EXPECT_EQ(history->maxRemoteID(), 31);
}

TEST_F(ClipboardHistoryTest, MergeWritesNothingWhenNothingIsNew) {
  auto history = openWith({remote("theirs", kNow - 200, 7)});
  const auto before = fileText();
  EXPECT_EQ(history->mergeRemote({}, kNow), 0U);
  EXPECT_EQ(history->mergeRemote({remote("theirs", kNow, 99), remote("other", kNow, 7)}, kNow), 0U);
  EXPECT_EQ(fileText(), before);
  EXPECT_EQ(announced, 0);
}

TEST_F(ClipboardHistoryTest, MergeCountsAClipTheLimitDropsAgain) {
  auto history = openWith(copies(20));
  EXPECT_EQ(history->mergeRemote({remote("oldest", kNow - kDay, 1)}, kNow), 1U);
  EXPECT_EQ(texts(history->list()).back(), "c19");
  // Equal times keep the entries already held ahead.
  auto tied = openWith({local("held", kNow)});
  EXPECT_EQ(tied->mergeRemote({remote("arrived", kNow, 2)}, kNow), 1U);
  EXPECT_EQ(texts(tied->list()), (Texts{"held", "arrived"}));
}

TEST_F(ClipboardHistoryTest, PruneRemoveAndClear) {
  auto history = openWith({local("fresh", kNow), local("ninety days", kNow - 90 * kDay + 3600)});
  EXPECT_EQ(history->pruneExpired(kNow + 3600), 0U);  // exactly 90 days old
  EXPECT_EQ(announced, 0);
  EXPECT_EQ(history->pruneExpired(kNow + 3601), 1U);
  EXPECT_EQ(texts(fileEntries()), Texts{"fresh"});
  EXPECT_EQ(announced, 1);

  history->remove("absent");
  EXPECT_EQ(announced, 1);
  history->remove("fresh");
  EXPECT_EQ(announced, 2);
  EXPECT_EQ(fileText(), "[]");

  history->clear();  // already empty: still written and announced
  EXPECT_EQ(fileText(), "[]");
  EXPECT_EQ(announced, 3);
  EXPECT_EQ(history->maxRemoteID(), 0);
}

}  // namespace
}  // namespace tolv::core
