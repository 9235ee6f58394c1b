#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QCryptographicHash>

#include "TolvCore/Phrases/phrase_store.h"
#include "TolvCore/Sync/sync_contracts.h"
#include "TolvCore/tests/Phrases/phrase_fixture.h"

namespace tolv::core {
namespace {

using Json = SyncContracts::Json;
using State = SyncContracts::PhraseSyncState;
using Snapshot = SyncContracts::PhraseSnapshot;
using testing::PhraseStoreTest;

double secondsNow() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

TEST(SyncClips, ParsesTheListLeniently) {
  const auto clips = SyncContracts::ClipItem::parseList(Json::parse(R"({"items":[
      {"id":"12","content":"hello","created_at":"2024-05-01T08:30:00Z","deviceId":"d1"},
      {"id":0,"content":"zero id"}, {"content":"no id"}, {"id":3,"content":7}, "not an object",
      {"id":4.9,"content":"","device_id":5,"deviceId":"d2","createdAt":"t"}]})"));
  ASSERT_EQ(clips.size(), 2u);
  EXPECT_EQ(clips[0], (SyncContracts::ClipItem{12, "d1", "hello", "2024-05-01T08:30:00Z"}));
  EXPECT_EQ(clips[1], (SyncContracts::ClipItem{4, "d2", "", "t"}));
  EXPECT_TRUE(SyncContracts::ClipItem::parseList(Json::parse(R"({"items":{}})")).empty());
}

TEST(SyncClips, HistoryEntryNamesItsSourceAndReadsTheTime) {
  const SyncContracts::ClipItem clip{12, "d1", "hello", "2024-05-01T08:30:00Z"};
  EXPECT_EQ(clip.historyEntry(""), (ClipboardEntry{"hello", 1714552200, "其他设备", 12}));
  EXPECT_EQ(clip.historyEntry("Laptop").source, "Laptop");
  const auto unreadable = SyncContracts::ClipItem{1, "", "x", "yesterday"}.historyEntry("");
  EXPECT_NEAR(unreadable.at, secondsNow(), 5);
}

TEST(SyncClips, UploadBodyKeepsTheTextAsCopiedWithinTheLimit) {
  EXPECT_FALSE(SyncContracts::clipUploadBody(" \n\t\u3000"));
  EXPECT_FALSE(SyncContracts::clipUploadBody(""));
  EXPECT_FALSE(SyncContracts::clipUploadBody("\xff"));
  EXPECT_TRUE(SyncContracts::clipUploadBody(std::string(5000, 'a')));
  EXPECT_FALSE(SyncContracts::clipUploadBody(std::string(5001, 'a')));
  std::string emoji;
  for (int i = 0; i < 5000; ++i) emoji += "👍🏽";
  EXPECT_TRUE(SyncContracts::clipUploadBody(emoji));  // characters, not bytes

  const auto body = SyncContracts::clipUploadBody("copied\n");
  ASSERT_TRUE(body);
  const auto expectedHash =
      QCryptographicHash::hash(QByteArrayLiteral("copied\n"), QCryptographicHash::Sha256)
          .toHex()
          .toStdString();
  EXPECT_EQ(*body, (Json{{"kind", "text"}, {"content", "copied\n"}, {"sha256", expectedHash}}));
}

TEST(SyncPhrases, ParsesThePullReply) {
  const auto pull = SyncContracts::parsePhraseResponse(Json::parse(R"({"rev":"9","items":[
      {"id":"a","text":"A","shortcut":"ab","sort_order":"3","pinned":1,"rev":8},
      {"id":"","text":"empty id"}, {"text":"no id"}, {"id":5},
      {"id":"b","deleted":true,"text":7}]})"));
  EXPECT_EQ(pull.rev, 9);
  ASSERT_EQ(pull.items.size(), 2u);
  EXPECT_EQ(pull.items[0], (SyncedPhraseItem{"a", "A", "ab", 3, true, 8, false}));
  EXPECT_EQ(pull.items[1], (SyncedPhraseItem{"b", "", "", 0, false, 0, true}));
}

TEST(SyncPhrases, PutItemsCarryChangesThenDeletions) {
  const std::vector<UserPhrase> current = {{"a", "A", "ab", 0, false, 99}, {"b", "B", "", 1, true, 0}};
  EXPECT_EQ(SyncContracts::phrasePutItems(current, State{}),
            Json::parse(R"([{"id":"a","text":"A","shortcut":"ab","sort_order":0,"pinned":false},
                            {"id":"b","text":"B","shortcut":"","sort_order":1,"pinned":true}])"));

  State state;
  state.lastSynced = {{"a", Snapshot{"A", "ab", 0, false}},
                      {"b", Snapshot{"B", "", 1, false}},
                      {"gone", Snapshot{"G", "g", 7, true}}};
  EXPECT_EQ(SyncContracts::phrasePutItems(current, state),
            Json::parse(R"([{"id":"b","text":"B","shortcut":"","sort_order":1,"pinned":true},
                            {"id":"gone","text":"","shortcut":"","sort_order":7,"pinned":false,"deleted":true}])"));
  state.lastSynced.erase("gone");
  state.lastSynced["b"].pinned = true;
  EXPECT_TRUE(SyncContracts::phrasePutItems(current, state).empty());
}

TEST_F(PhraseStoreTest, AnEditMadeWhileAPushIsInFlightStaysUnsynced) {
  ASSERT_TRUE(store->upsert("a", "A", "", 0, false));
  ASSERT_TRUE(store->upsert("b", "B", "", 1, false));
  State state;
  state.rev = 5;
  const auto sent = SyncContracts::phrasePutItems(store->all(), state);
  ASSERT_EQ(sent.size(), 2u);
  // While the push is on the wire the user edits one phrase and deletes the other.
  ASSERT_TRUE(store->update("a", "A edited", ""));
  ASSERT_TRUE(store->remove("b"));
  state = SyncContracts::statePutCommitted(sent, state);
  EXPECT_EQ(state.rev, 5);
  EXPECT_EQ(state.lastSynced.at("a"), (Snapshot{"A", "", 0, false}));
  EXPECT_EQ(SyncContracts::phrasePutItems(store->all(), state),
            Json::parse(R"([{"id":"a","text":"A edited","shortcut":"","sort_order":0,"pinned":false},
                            {"id":"b","text":"","shortcut":"","sort_order":1,"pinned":false,"deleted":true}])"));
  // Once that push is committed too, nothing is left to send; the cursor
  // waits for the next pull.
  state = SyncContracts::statePutCommitted(SyncContracts::phrasePutItems(store->all(), state), state);
  EXPECT_EQ(state.rev, 5);
  EXPECT_TRUE(SyncContracts::phrasePutItems(store->all(), state).empty());
  EXPECT_FALSE(state.lastSynced.contains("b"));
}

TEST_F(PhraseStoreTest, ApplyingADeltaRecordsWhatTheStoreHolds) {
  ASSERT_TRUE(store->upsert("local", "L", "", 0, false));
  posted.clear();
  State state;
  state.rev = 9;
  state.lastSynced = {{"gone", Snapshot{"G", "", 0, false}}};
  const std::vector<SyncedPhraseItem> items = {
      {"a", "  spaced ", "AB", 2, true, 7, false},  // the store trims; the snapshot keeps what came
      {"bad", " ", "", 0, false, 7, false},         // refused by the store
      {"gone", "", "", 0, false, 7, true},
      {"never", "", "", 0, false, 7, true},
  };
  state = SyncContracts::applyPhraseDelta(7, items, *store, state);
  EXPECT_EQ(state.rev, 9);
  EXPECT_EQ(state.lastSynced, (std::map<std::string, Snapshot>{{"a", Snapshot{"  spaced ", "AB", 2, true}}}));
  EXPECT_EQ(store->get("a")->text, "spaced");
  EXPECT_EQ(postedLocal(), (std::vector<std::string>{"false"}));
}

TEST_F(PhraseStoreTest, APushComingBackWithAPullLeavesEditsNotYetSent) {
  ASSERT_TRUE(store->upsert("a", "A", "", 0, false));
  ASSERT_TRUE(store->upsert("b", "B", "", 1, false));
  State state;
  state = SyncContracts::statePutCommitted(SyncContracts::phrasePutItems(store->all(), state), state);
  // Edited and deleted here after the push; the pull brings the pushed values
  // back with another device's phrase.
  ASSERT_TRUE(store->update("a", "A edited", ""));
  ASSERT_TRUE(store->remove("b"));
  const std::vector<SyncedPhraseItem> items = {
      {"a", "A", "", 0, false, 1, false},
      {"b", "B", "", 1, false, 2, false},
      {"other", "O", "", 2, false, 3, false},
  };
  state = SyncContracts::applyPhraseDelta(3, items, *store, state);
  EXPECT_EQ(state.rev, 3);
  EXPECT_EQ(store->get("a")->text, "A edited");
  EXPECT_FALSE(store->get("b"));
  EXPECT_EQ(store->get("other")->text, "O");
  EXPECT_EQ(SyncContracts::phrasePutItems(store->all(), state),
            Json::parse(R"([{"id":"a","text":"A edited","shortcut":"","sort_order":0,"pinned":false},
                            {"id":"b","text":"","shortcut":"","sort_order":1,"pinned":false,"deleted":true}])"));
}

TEST_F(PhraseStoreTest, ADeltaTheStoreCannotWriteLeavesTheStateForAnotherPull) {
  State state;
  state.rev = 3;
  std::filesystem::create_directories(file);  // the file cannot be replaced
  const auto next = SyncContracts::applyPhraseDelta(8, {{"a", "A", "", 0, false, 8, false}}, *store, state);
  EXPECT_EQ(next, state);
  EXPECT_FALSE(store->get("a"));
}

TEST(SyncPhraseState, LoadsOnlyACompleteFileAndSavesIntoNewFolders) {
  const auto folder = std::filesystem::temp_directory_path() / "tolv-phrase-state-test";
  std::filesystem::remove_all(folder);
  const auto file = folder / "nested" / std::string(State::fileName);
  EXPECT_EQ(State::load(file), State{});

  State state;
  state.rev = 12;
  state.lastSynced = {{"a", Snapshot{"tab\tline\n", "ab", -3, true}}};
  ASSERT_TRUE(state.save(file));
  EXPECT_EQ(State::load(file), state);
  EXPECT_EQ(Json::parse(state.encode())["lastSynced"]["a"]["sortOrder"], -3);

  for (const char* broken :
       {"not json", R"({"rev":1})", R"({"lastSynced":{}})", R"({"rev":"1","lastSynced":{}})",
        R"({"rev":1,"lastSynced":{"a":{"text":"x","shortcut":"","sortOrder":0}}})",
        R"({"rev":1,"lastSynced":{"a":{"text":"x","shortcut":"","sortOrder":0.5,"pinned":true}}})"}) {
    SCOPED_TRACE(broken);
    std::ofstream(file) << broken;
    EXPECT_EQ(State::load(file), State{});
  }
  EXPECT_EQ(State::decode(R"({"rev":2,"lastSynced":{}})"), (State{2, {}}));
  std::filesystem::remove_all(folder);
}

TEST(SyncLexicon, ConstantsAndRules) {
  EXPECT_EQ(SyncContracts::Lexicon::learnThreshold, 50);
  EXPECT_EQ(SyncContracts::Lexicon::intervalSeconds, 900);
  EXPECT_EQ(SyncContracts::Lexicon::maxRetries, 3);
  EXPECT_EQ(SyncContracts::Lexicon::putMinInterval, 300);
  EXPECT_EQ(SyncContracts::Lexicon::retryDelay(0), 1);
  EXPECT_EQ(SyncContracts::Lexicon::retryDelay(1), 2);
  EXPECT_EQ(SyncContracts::Lexicon::retryDelay(2), 4);
  EXPECT_EQ(SyncContracts::Lexicon::retryDelay(9), 4);
  EXPECT_FALSE(SyncContracts::Lexicon::needsMerge(std::nullopt, 4));
  EXPECT_FALSE(SyncContracts::Lexicon::needsMerge(4, 4));
  EXPECT_TRUE(SyncContracts::Lexicon::needsMerge(5, 4));
}

}  // namespace
}  // namespace tolv::core
