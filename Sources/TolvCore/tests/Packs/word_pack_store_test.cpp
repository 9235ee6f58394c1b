/*
 * Checks the on-disk word pack store against a scratch folder made for each test: one .tsv file
 * per pack beside a manifest.json, with an optional hotword list in the same folder. Tests mostly
 * store through the fixture's save helper, then compare the returned record with what is listed
 * and with the raw files. Download times are passed in as plain numbers, so no result depends on
 * the clock. The last tests start a peer program over the same root, to show that concurrent
 * savers keep each other's records and that a killed one leaves a whole pack.
 */
#include "TolvCore/Packs/word_pack_store.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "TolvCore/Foundation/log.h"
#include "TolvCore/tests/Packs/tar_fixture.h"
#include "TolvCore/tests/Packs/word_pack_peer.h"
#include "TolvCore/tests/recording_log.h"

// POSIX leaves it to the program to declare this; spawnPeer passes it on so that the peer runs
// with the test's own environment.
extern char** environ;

namespace tolv::core {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::writeFile;

using testing::RecordingLog;

// The store is built over a root that must not exist yet: the first test asserts that reads leave
// it absent and that the first save creates it.
class WordPackStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = testing::scratchFolder("wordpacks");
    store = std::make_unique<WordPackStore>(root);
  }
  void TearDown() override { fs::remove_all(root); }

  // Fixed to zh. A test that uses another language or root spells out the path itself.
  fs::path folder() const { return root / ".overlays" / "zh"; }
  std::string manifestText() const { return readFile(folder() / "manifest.json"); }
  // Only id, data, time and entity tag vary. The constant version 2 matters to the
  // damaged-manifest test, which searches the manifest text for it; the time becomes downloadedAt,
  // by which listings are sorted.
  std::optional<WordPackStore::Installed> save(const std::string& id, std::string_view data, double at,
                                               std::string_view etag = "") {
    return store->save(Language::zh,
                       {.id = id, .name = "名 " + id, .category = "c", .description = "d", .version = 2},
                       data, etag, at);
  }

  fs::path root;
  std::unique_ptr<WordPackStore> store;
};

TEST_F(WordPackStoreTest, FirstUseCreatesTheFolderWithOneEnabledRecord) {
  EXPECT_TRUE(store->installed(Language::zh).empty());
  EXPECT_EQ(store->hotState(Language::zh), std::nullopt);
  EXPECT_FALSE(fs::exists(root)) << "reading touches nothing";

  const auto record = save("idioms", "一心一意\t9\n# note\n画蛇添足\n", 1718000000.25, "\"v2\"");
  ASSERT_TRUE(record);
  // entryCount is 2 because the "# note" line is not an entry, while the hash covers the data with
  // that line included. The time ends in .25, which a double holds exactly, so the equality still
  // holds after the trip through JSON text.
  const WordPackStore::Installed expected{
      .id = "idioms",
      .name = "名 idioms",
      .category = "c",
      .description = "d",
      .version = 2,
      .sha256 = WordPackStore::sha256Hex("一心一意\t9\n# note\n画蛇添足\n"),
      .entryCount = 2,
      .enabled = true,
      .etag = "\"v2\"",
      .downloadedAt = 1718000000.25};
  EXPECT_EQ(*record, expected);
  EXPECT_EQ(readFile(folder() / "idioms.tsv"), "一心一意\t9\n# note\n画蛇添足\n");
  EXPECT_EQ(store->installed(Language::zh), std::vector{expected});
  // A second store (another process) reads the same record back.
  EXPECT_EQ(WordPackStore(root).installed(Language::zh, "idioms"), expected);
}

TEST_F(WordPackStoreTest, SavingAgainKeepsOnlyTheEnabledFlag) {
  ASSERT_TRUE(save("p", "a\n", 10, "old"));
  ASSERT_TRUE(store->setEnabled(Language::zh, "p", false));
  // Goes to the store directly because the helper cannot change name or version. The pack was
  // disabled before, and a save that wrote a fresh record would switch it on again.
  const auto record =
      store->save(Language::zh, {.id = "p", .name = "new", .version = 9}, "b\nc\n", "new", 20);
  ASSERT_TRUE(record);
  EXPECT_FALSE(record->enabled);
  EXPECT_EQ(record->name, "new");
  EXPECT_EQ(record->version, 9);
  EXPECT_EQ(record->entryCount, 2);
  EXPECT_EQ(record->etag, "new");
  EXPECT_EQ(record->downloadedAt, 20);
  EXPECT_EQ(store->installed(Language::zh, "p"), record);
}

// Saved in the order 100, 300, 200 and listed as 300, 200, 100, so neither the order of saving nor
// that of the ids can explain the result.
TEST_F(WordPackStoreTest, ListingIsNewestFirstAndDropsRecordsWithoutFiles) {
  ASSERT_TRUE(save("old", "x\n", 100));
  ASSERT_TRUE(save("new", "x\n", 300));
  ASSERT_TRUE(save("mid", "x\n", 200));
  ASSERT_TRUE(store->setEnabled(Language::zh, "mid", false));
  std::vector<std::string> ids;
  for (const auto& record : store->installed(Language::zh)) ids.push_back(record.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"new", "mid", "old"}));
  // The disabled "mid" is left out, and the other two keep the order of the listing.
  const auto enabled = store->enabledFiles(Language::zh);
  ASSERT_EQ(enabled.size(), 2U);
  EXPECT_EQ(enabled[0], std::pair(std::string("new"), folder() / "new.tsv"));
  EXPECT_EQ(enabled[1], std::pair(std::string("old"), folder() / "old.tsv"));

  fs::remove(folder() / "new.tsv");
  // This call is what drops the record, so the manifest text can be checked only after it. "mid"
  // and "old" remain, since a disabled pack is still installed.
  EXPECT_EQ(store->installed(Language::zh).size(), 2U);
  EXPECT_EQ(manifestText().find("\"new\""), std::string::npos) << "the manifest is rewritten without it";
  EXPECT_EQ(store->installed(Language::zh, "new"), std::nullopt);
}

TEST_F(WordPackStoreTest, EnablingAndRemovingWhatHasNoRecord) {
  ASSERT_TRUE(save("p", "x\n", 1));
  const auto before = manifestText();
  // The write time is compared as well as the text, because a rewrite with identical bytes would
  // pass the text check alone.
  const auto written = fs::last_write_time(folder() / "manifest.json");
  EXPECT_FALSE(store->setEnabled(Language::zh, "ghost", true));
  EXPECT_EQ(manifestText(), before);
  EXPECT_EQ(fs::last_write_time(folder() / "manifest.json"), written);

  // A stray file without a record is deleted, and the manifest rewritten.
  writeFile(folder() / "stray.tsv", "x\n");
  // This takes p's record away too, which is why the rewritten manifest below lists no packs at
  // all.
  fs::remove(folder() / "manifest.json");
  // The result tells whether there was a record, not whether a file was deleted.
  EXPECT_FALSE(store->remove(Language::zh, "stray"));
  EXPECT_FALSE(fs::exists(folder() / "stray.tsv"));
  EXPECT_EQ(manifestText(), R"({"packs":{}})");

  ASSERT_TRUE(save("q", "x\n", 1));
  EXPECT_TRUE(store->remove(Language::zh, "q"));
  EXPECT_FALSE(fs::exists(folder() / "q.tsv"));
  EXPECT_TRUE(store->installed(Language::zh).empty());
}

// A hotword state is reported only while both its manifest entry and hotwords.tsv exist. The first
// save succeeds yet yields no state, and deleting the file later hides a state that was recorded.
TEST_F(WordPackStoreTest, HotwordState) {
  EXPECT_TRUE(store->saveHotwords(Language::zh, std::nullopt, "e0", 5));
  EXPECT_EQ(store->hotState(Language::zh), std::nullopt) << "no hotwords.tsv yet";
  ASSERT_TRUE(store->saveHotwords(Language::zh, "热词\n新词\n", "e1", 10));
  EXPECT_EQ(store->hotState(Language::zh), (WordPackStore::HotState{"e1", 10, 2}));
  // 304: the list and its count stay, entity tag and time move.
  ASSERT_TRUE(store->saveHotwords(Language::zh, std::nullopt, "e2", 20));
  EXPECT_EQ(store->hotState(Language::zh), (WordPackStore::HotState{"e2", 20, 2}));
  EXPECT_EQ(readFile(folder() / "hotwords.tsv"), "热词\n新词\n");
  fs::remove(folder() / "hotwords.tsv");
  EXPECT_EQ(store->hotState(Language::zh), std::nullopt);
  ASSERT_TRUE(store->saveHotwords(Language::zh, "x\n", "e3", 30));
  ASSERT_TRUE(store->clearHotwords(Language::zh));
  EXPECT_FALSE(fs::exists(folder() / "hotwords.tsv"));
  // Looks at the manifest text, since hotState is already empty once the file is gone and could
  // not show a leftover entry.
  EXPECT_EQ(manifestText().find("hotwords"), std::string::npos);
  // Without data and without an earlier state the count is 0.
  WordPackStore fresh(root / "fresh");
  // With no list file hotState would return nothing, so the recorded count can only be seen in the
  // manifest itself.
  ASSERT_TRUE(fresh.saveHotwords(Language::bo, std::nullopt, "e", 7));
  EXPECT_NE(readFile(root / "fresh" / ".overlays" / "bo" / "manifest.json")
                .find(R"("hotwords":{"entryCount":0,"etag":"e","refreshedAt":7.0})"),
            std::string::npos);
}

TEST_F(WordPackStoreTest, CountsEntryLines) {
  struct Case {
    std::string name;
    std::string text;
    std::int64_t count;
  };
  // In "mixed lines" the entries are "词 语\t3", "  #x" and "word": a # marks a comment only as the
  // very first character, while lines that are empty or hold just spaces are skipped. One invalid
  // byte makes the whole text count 0, even with a good line before it. CR LF is taken as one
  // character that is not a line break, so "a\r\nb\r\nc" is one entry, and only the bare LF splits
  // "a\r\n\nb" into two.
  const std::vector<Case> cases = {
      {"mixed lines", "词 语\t3\n\n#注释\n  \n  #x\nword", 3},
      {"not UTF-8", "ok\n\xff\xfe\n", 0},
      {"CR LF does not split", "a\r\nb\r\nc", 1},
      {"blank with other spaces", "\xc2\xa0\t\xe3\x80\x80\nword\n", 1},
      {"line breaks only", "\n\n\n", 0},
      {"empty", "", 0},
      {"CR LF then a bare LF", "a\r\n\nb", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WordPackStore::countEntries(c.text), c.count);
  }
  // The published SHA-256 example for "abc"; it also pins the hex digits to lower case.
  EXPECT_EQ(WordPackStore::sha256Hex("abc"),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST_F(WordPackStoreTest, AnUnreadableManifestReadsEmptyAndTheNextChangeStartsOver) {
  ASSERT_TRUE(save("a", "x\n", 1));
  ASSERT_TRUE(save("b", "x\n", 2));
  // Holds valid records of a and b. The cases made from it spoil a single record, yet the listing
  // must come out empty, so one bad record voids the whole manifest. The lengths 8 and 11 are
  // those of the searched texts, quotes included.
  const auto good = manifestText();
  const std::vector<std::string> damaged = {
      "not json",
      "{}",
      R"({"packs":[]})",
      R"({"packs":{"a":{"id":"a"}}})",
      R"({"packs":{},"hotwords":{"etag":"e"}})",
      // A record must name its own member, and be a pack id.
      std::string(good).replace(good.find("\"id\":\"a\""), 8, "\"id\":\"b\""),
      R"({"packs":{"../x":{"id":"../x","name":"","category":"","description":"","version":0,"sha256":"","entryCount":0,"enabled":true,"etag":"","downloadedAt":0}}})",
      std::string(good).replace(good.find("\"version\":2"), 11, "\"version\":2.5"),
  };
  for (const auto& text : damaged) {
    SCOPED_TRACE(text);
    writeFile(folder() / "manifest.json", text);
    EXPECT_TRUE(store->installed(Language::zh).empty());
  }
  ASSERT_TRUE(save("c", "x\n", 3));
  // The last damaged text still had one intact record, and it is not salvaged: the save starts
  // from an empty manifest and c stands alone.
  ASSERT_EQ(store->installed(Language::zh).size(), 1U);
  EXPECT_TRUE(fs::exists(folder() / "a.tsv")) << "files of lost records stay";
  // With the old manifest back, a and b are listed again because their files were kept. c.tsv
  // exists too but has no record here, so the count is 2, not 3.
  writeFile(folder() / "manifest.json", good);
  EXPECT_EQ(store->installed(Language::zh).size(), 2U);
}

TEST_F(WordPackStoreTest, IdsThatCannotNameAPackFileAreRefused) {
  // "hotwords" is refused because its file would be the hotword list itself. The id with a NUL
  // needs the constructor that takes a length; from the bare literal it would end up as the valid
  // id "a".
  for (const std::string& id :
       std::vector<std::string>{"", ".", "..", "../evil", "a/b", "/abs", std::string("a\0b", 3), "hotwords",
                                "\xff\xfe", std::string(WordPackMeta::kMaxIDBytes + 1, 'x')}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(store->save(Language::zh, {.id = id}, "x\n", "", 1), std::nullopt);
    EXPECT_EQ(store->packFile(Language::zh, id), std::nullopt);
    EXPECT_FALSE(store->remove(Language::zh, id));
  }
  EXPECT_FALSE(fs::exists(root / "evil.tsv"));
  EXPECT_FALSE(fs::exists(folder() / "hotwords.tsv"));
  // Any other single file name is a pack id, up to the longest allowed.
  for (const std::string& id : std::vector<std::string>{"Ok_id-1", "词库", "news.2024", "a b", "manifest",
                                                        "...", std::string(WordPackMeta::kMaxIDBytes, 'x')}) {
    SCOPED_TRACE(id);
    // "manifest" is allowed since it becomes manifest.tsv and does not meet manifest.json; "..."
    // is an ordinary file name, unlike "." and "..".
    EXPECT_EQ(store->packFile(Language::zh, id), folder() / (id + ".tsv"));
    ASSERT_TRUE(store->save(Language::zh, {.id = id}, "x\n", "", 1));
    EXPECT_TRUE(store->installed(Language::zh, id));
  }
  EXPECT_EQ(store->installed(Language::zh).size(), 7U);
}

TEST_F(WordPackStoreTest, AWriteThatFailsIsReportedAsAFailure) {
  ASSERT_TRUE(save("p", "x\n", 1));
  // A folder where the pack's file belongs makes its write fail.
  fs::create_directories(folder() / "q.tsv");
  // The failed save must not leave a record behind, so the count below stays at 1.
  EXPECT_EQ(save("q", "x\n", 2), std::nullopt);
  fs::create_directories(folder() / "hotwords.tsv");
  EXPECT_FALSE(store->saveHotwords(Language::zh, "h\n", "", 3));
  // Nothing else changed.
  ASSERT_EQ(store->installed(Language::zh).size(), 1U);
  EXPECT_EQ(store->hotState(Language::zh), std::nullopt);
  // The folder itself cannot be made.
  WordPackStore blocked(root / "file");
  // A regular file now sits where the store's root should be, so no folder can be created under
  // it. Building the store beforehand is fine, as the constructor creates nothing.
  writeFile(root / "file", "");
  EXPECT_EQ(blocked.save(Language::zh, {.id = "p"}, "x\n", "", 1), std::nullopt);
  EXPECT_FALSE(blocked.setEnabled(Language::zh, "p", false));
}

TEST_F(WordPackStoreTest, LegacyFolderMovesOnceAndNeverMerges) {
  auto log = std::make_shared<RecordingLog>();
  Log::useSystemLog(log);
  const auto legacy = root / "zh" / "overlays";
  fs::create_directories(legacy);
  writeFile(legacy / "old.tsv", "x\n");
  // Resolving the folder is what performs the move, so no separate migration call is needed.
  EXPECT_EQ(store->overlaysDir(Language::zh), folder());
  EXPECT_FALSE(fs::exists(legacy));
  EXPECT_EQ(readFile(folder() / "old.tsv"), "x\n");

  // Both present: the new folder is used, the old one left alone, and every
  // resolution says so.
  fs::create_directories(legacy);
  writeFile(legacy / "kept.tsv", "y\n");
  EXPECT_EQ(store->overlaysDir(Language::zh), folder());
  EXPECT_EQ(store->hotwordsFile(Language::zh), folder() / "hotwords.tsv");
  EXPECT_EQ(readFile(legacy / "kept.tsv"), "y\n");
  EXPECT_FALSE(fs::exists(folder() / "kept.tsv"));
  // Called directly, the migration returns its error and logs nothing. The two messages counted
  // below come from overlaysDir and hotwordsFile, while the successful move at the start logged
  // none.
  EXPECT_FALSE(WordPackStore::migrateLegacy(root, Language::zh).ok());
  // Done before the ASSERT, which returns from the test on failure and would leave the recorder in
  // place for later tests.
  Log::useSystemLog(nullptr);
  ASSERT_EQ(log->messages.size(), 2U);
  EXPECT_TRUE(log->messages[0].starts_with("云词库迁移失败，原数据保留：")) << log->messages[0];
}

// Starts the peer program without waiting for it. With output given, the peer's standard output
// goes into a pipe whose read end the caller receives and must close. The caller must also pass
// the pid to exitStatus, or the child stays a zombie.
pid_t spawnPeer(const std::vector<std::string>& arguments, int* output = nullptr) {
  std::vector<char*> argv{const_cast<char*>(TOLV_TEST_WORDPACK_PEER)};
  // The pointers borrow from arguments, which outlives the spawn call. posix_spawn wants non-const
  // pointers but does not write through them, and the list has to end with a null.
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int pipeFds[2] = {-1, -1};
  if (output != nullptr) {
    EXPECT_EQ(::pipe(pipeFds), 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  }
  pid_t pid = -1;
  EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  // The parent gives up its write end; while it held one, a read would block forever instead of
  // seeing end of file if the peer died without writing.
  if (output != nullptr) {
    ::close(pipeFds[1]);
    *output = pipeFds[0];
  }
  return pid;
}

// Waits for the child and reaps it. Death by a signal gives -1, which the kill test relies on to
// tell it from an ordinary exit.
int exitStatus(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Three writers with distinct ids store 40 packs each, so 120 records must remain. A save that
// read the manifest before another's write and wrote it back afterwards would lose records and
// lower the count.
TEST_F(WordPackStoreTest, TwoProcessesSavingAtTheSameTimeLoseNothing) {
  constexpr int kEach = 40;
  const auto first = spawnPeer({"save", root.string(), "zh", "first", std::to_string(kEach)});
  const auto second = spawnPeer({"save", root.string(), "zh", "second", std::to_string(kEach)});
  for (int i = 0; i < kEach; ++i) ASSERT_TRUE(save("here" + std::to_string(i), "x\n", i));
  // Both peers must have ended before the listing is counted.
  EXPECT_EQ(exitStatus(first), 0);
  EXPECT_EQ(exitStatus(second), 0);
  EXPECT_EQ(store->installed(Language::zh).size(), 3U * kEach);
}

TEST_F(WordPackStoreTest, AKillDuringAnUpdateLeavesTheLastWholePack) {
  // The bodies are 468,890 and 428,890 bytes long, so a write lasts long enough for the signal to
  // land inside it. The hashes are worked out here, apart from any record the peer writes.
  const std::string bodies[] = {testing::churnBody(0), testing::churnBody(1)};
  const std::string hashes[] = {WordPackStore::sha256Hex(bodies[0]), WordPackStore::sha256Hex(bodies[1])};
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    int output = -1;
    const auto peer = spawnPeer({"churn", root.string(), "zh", "p"}, &output);
    char ready[6] = {};
    // Blocks until the peer has written five bytes. A record is demanded even in round 0, where
    // the delay is 0 ms, so the peer must have a pack stored before it sends them.
    ASSERT_EQ(::read(output, ready, 5), 5);
    ::close(output);
    // Delays of 0, 3, up to 33 ms spread the kills over different moments of the peer's work.
    std::this_thread::sleep_for(std::chrono::milliseconds(3 * round));
    ::kill(peer, SIGKILL);
    // -1 shows that the signal ended the peer, so it was still running and had not exited by
    // itself.
    EXPECT_EQ(exitStatus(peer), -1);

    const auto record = store->installed(Language::zh, "p");
    ASSERT_TRUE(record);
    const auto file = readFile(folder() / "p.tsv");
    // Compared inside EXPECT_TRUE so that a failure does not print both bodies. File and record
    // are checked separately: each must be whole, but they may belong to different bodies if the
    // kill fell between the two writes.
    EXPECT_TRUE(file == bodies[0] || file == bodies[1]) << "a whole body, never a part";
    EXPECT_TRUE(record->sha256 == hashes[0] || record->sha256 == hashes[1]);
    // The lock died with the process: this one can change the store at once.
    EXPECT_TRUE(store->setEnabled(Language::zh, "p", true));
  }
}

}  // namespace
}  // namespace tolv::core
