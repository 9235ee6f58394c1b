/*
 * Exercises upload, listing, history, restore and deletion of backups against a scripted client. A
 * test sets the client's reply, calls the syncer and then checks the result together with the side
 * effects: requests sent, models imported, settings, phrases and the languages marked as backed
 * up. Replies arrive inside the call, so results can be read on the next line. Account changes are
 * simulated by clearing the client's `current` flag, often from `beforeReply`, which falls between
 * sending and answering.
 */
#include "TolvCore/Backup/backup_syncer.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Settings/user_defaults.h"
#include "TolvCore/Backup/backup_codec.h"
#include "TolvCore/Foundation/device_identity.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvCore/tests/Backup/backup_fixture.h"
#include "TolvCore/tests/Backup/fake_backup_client.h"

namespace tolv::core {
namespace {

using Json = nlohmann::json;
using testing::BackupTest;
using testing::FakeBackupClient;
using Raw = BackupClient::RawResponse;
using Key = ImeSettings::Key;

// The reply of a download: the gzip of `payload` with its digest.
Raw download(const Json& payload, std::optional<std::string> sha = {}) {
  // The digest covers the compressed bytes, not the JSON text, so it has to be taken after gzip.
  auto body = BackupCodec::gzip(payload.dump()).value();
  return Raw{200, body, {{"x-sha256", sha.value_or(BackupCodec::sha256Hex(body))}}};
}

// Of the five phrases, three can be restored. The first has every field, the second has only a
// code to derive its id from, and the fourth lacks a sort order. The third has neither id nor code
// and the last has blank text, so both are dropped. The settings also hold a key that is no backup
// setting.
Json restorablePayload() {
  return Json::parse(R"({"v":1,"lang":"zh","createdAt":"2024-05-01T08:30:00Z","userModel":"MODEL",
      "settings":{"zh.traditional":true,"not.a.backup.key":"x"},
      "phrases":[{"id":"p_1","text":"one","shortcut":"ab","sort_order":4,"pinned":true,"code":"ab"},
                 {"code":"  AbC ","text":"by code"},
                 {"text":"neither id nor code"},
                 {"id":"p_2","text":"no order","code":"zz"},
                 {"id":"p_3","text":" ","code":"x"}]})");
}

TEST_F(BackupTest, UploadRefusesAnEmptyModelWithoutSending) {
  snapshots = [](Language) { return std::optional<std::string>(""); };
  const auto outcome = upload();
  ASSERT_TRUE(outcome && !*outcome);
  EXPECT_EQ(outcome->error().message, "该语种还没有可备份的数据(用户模型为空)");
  // A provider with no snapshot at all must give the same message as one with an empty model.
  // Neither may reach the client.
  snapshots = [](Language) { return std::optional<std::string>(); };
  EXPECT_EQ(upload()->error().message, "该语种还没有可备份的数据(用户模型为空)");
  EXPECT_TRUE(client->sent.empty());
}

TEST_F(BackupTest, UploadSendsTheGzippedPayloadWithItsDigestAndMarksTheLanguage) {
  settings->set(Key::zhTraditional, true);
  ASSERT_TRUE(store->upsert("p_1", "hello", "hi", 0, true));
  // Gives the phrase some use before the upload. The exact comparison of `phrases` below has no
  // field for it, so usage stays out of the backup.
  ASSERT_TRUE(store->markUsed("p_1"));
  const auto outcome = upload();
  ASSERT_TRUE(outcome && *outcome) << outcome->error().message;
  ASSERT_EQ(client->sent.size(), 1u);
  const auto& sent = client->sent[0];
  EXPECT_EQ(sent.method, "PUT");
  EXPECT_EQ(sent.path, "/api/v1/backup/zh");
  ASSERT_TRUE(sent.body);
  // The explicit length is needed because the literal contains zero bytes. Without it the string
  // would end at the first one and the comparison would cover too little.
  EXPECT_EQ(sent.body->substr(0, 10), std::string("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\xFF", 10));
  EXPECT_EQ(sent.headers.at("X-Sha256"), BackupCodec::sha256Hex(*sent.body));
  EXPECT_EQ(sent.headers.at("Content-Type"), "application/octet-stream");
  EXPECT_EQ(sent.headers.at("X-Device-Id"), DeviceIdentity::id(settings->defaults()));

  const auto payload = Json::parse(BackupCodec::ungzip(*sent.body).value());
  std::vector<std::string> keys;
  for (const auto& [key, value] : payload.items()) keys.push_back(key);
  // The default nlohmann object iterates in key order, so this list is alphabetical whatever order
  // the payload was built in.
  EXPECT_EQ(keys, (std::vector<std::string>{"createdAt", "lang", "phrases", "settings", "userModel", "v"}));
  EXPECT_EQ(payload["v"], 1);
  EXPECT_EQ(payload["lang"], "zh");
  EXPECT_EQ(payload["userModel"], "MODEL zh");
  // Only the setting this test has set is expected. Settings left at their defaults are not
  // written.
  EXPECT_EQ(payload["settings"], Json::parse(R"({"zh.traditional":true})"));
  EXPECT_EQ(payload["phrases"], Json::parse(R"([{"id":"p_1","text":"hello","shortcut":"hi","sort_order":0,
                                                 "pinned":true,"code":"hi"}])"));
  const std::string createdAt = payload["createdAt"];
  // A UTC time to the second, such as 2024-05-01T08:30:00Z, has 10 + 1 + 8 + 1 = 20 characters.
  // The value depends on the clock, so only its shape is checked.
  EXPECT_EQ(createdAt.size(), 20u);
  EXPECT_EQ(createdAt.back(), 'Z');

  // The default reply is an empty object, so the size falls back to the number of compressed bytes
  // sent and the creation time stays empty.
  EXPECT_EQ(outcome->value(),
            (BackupSyncer::UploadResult{Language::zh, static_cast<std::int64_t>(sent.body->size()), ""}));
  EXPECT_EQ(settings->backedUpLanguages(), std::vector<Language>{Language::zh});

  // When the reply does carry a size, it wins over the local byte count: 77 is reported whatever
  // was sent. The snake_case names are accepted here.
  client->rawReply = [](const auto&) {
    return Result<Raw, AiError>(Raw{200, R"({"size_bytes":77,"created_at":"t"})", {}});
  };
  EXPECT_EQ(upload(Language::bo)->value(), (BackupSyncer::UploadResult{Language::bo, 77, "t"}));
  EXPECT_EQ(settings->backedUpLanguages(), (std::vector<Language>{Language::zh, Language::bo}));
}

TEST_F(BackupTest, UploadPassesRequestFailuresAndLeavesAnotherAccountUnmarked) {
  client->rawReply = [](const auto&) { return Result<Raw, AiError>(AiError::network()); };
  EXPECT_EQ(upload()->error(), AiError::network());
  client->rawReply = [](const auto&) { return Result<Raw, AiError>(Raw{200, "not json", {}}); };
  // The account changes after the request has gone out. The upload then ends as cancelled, even
  // though the reply has status 200, and the language must not be marked for the new account.
  client->beforeReply = [this] { client->current = false; };
  EXPECT_EQ(upload()->error(), AiError::cancelled());
  EXPECT_TRUE(settings->backedUpLanguages().empty());
}

// Wrong types are handled per field. In the first item the numeric `deviceId` is passed over for
// `device_id`, giving "d". In the third, `sizeBytes` is a string and yields 0 without falling back
// to the 9 in `size_bytes`, while `createdAt` beats `created_at`. A size of 12.9 is cut to 12. The
// second item is dropped because its language is not a string.
TEST_F(BackupTest, ListAndHistoryReadItemsLeniently) {
  client->jsonReply = [](const FakeBackupClient::Sent& sent) {
    if (sent.path == "/api/v1/backup") {
      return Result<Json, AiError>(Json::parse(R"({"items":[
          {"lang":"zh","size_bytes":10,"sha256":"s","deviceId":5,"device_id":"d","created_at":"t"},
          {"lang":3,"sizeBytes":1},
          {"lang":"bo","sizeBytes":"big","size_bytes":9,"deviceId":"D","createdAt":"T","created_at":"x"},
          {"lang":"mvf","sizeBytes":12.9}]})"));
    }
    return Result<Json, AiError>(
        Json::parse(R"({"items":[{"sizeBytes":3},{"id":7,"size_bytes":4,"sha256":"h"}]})"));
  };
  std::optional<Result<std::vector<BackupSyncer::CloudBackup>, AiError>> listed;
  syncer->list(client, [&](auto result) { listed = std::move(result); });
  ASSERT_TRUE(listed && *listed);
  EXPECT_EQ(listed->value(),
            (std::vector<BackupSyncer::CloudBackup>{
                {"zh", 10, "s", "d", "t"}, {"bo", 0, "", "D", "T"}, {"mvf", 12, "", "", ""}}));

  std::optional<Result<std::vector<BackupSyncer::HistoryItem>, AiError>> history;
  syncer->history(Language::mnCyrl, client, [&](auto result) { history = std::move(result); });
  EXPECT_EQ(client->sent.back().path, "/api/v1/backup/mn_cyrl/history");
  ASSERT_TRUE(history && *history);
  // History items are kept without an id, which then reads as 0.
  EXPECT_EQ(history->value(), (std::vector<BackupSyncer::HistoryItem>{{0, 3, "", ""}, {7, 4, "h", ""}}));

  // An element that is not an object empties the whole list, including the valid item before it.
  // The call still succeeds.
  client->jsonReply = [](const auto&) {
    return Result<Json, AiError>(Json::parse(R"({"items":[{"lang":"zh"},1]})"));
  };
  syncer->list(client, [&](auto result) { listed = std::move(result); });
  EXPECT_TRUE(listed->value().empty());
}

TEST_F(BackupTest, ListReadsItemsInPlaceHoweverDeepTheyNest) {
  // Built and torn down level by level: a copy of this value would recurse
  // a million calls deep.
  Json deep = Json::array();
  // Each round moves the previous value into a new array, so the cost per level stays constant and
  // nothing is copied.
  for (int level = 0; level < 1'000'000; ++level) {
    Json outer = Json::array();
    outer.push_back(std::move(deep));
    deep = std::move(outer);
  }
  Json item = Json::object();
  item["lang"] = "zh";
  item["extra"] = std::move(deep);
  Json reply = Json::object();
  reply["items"] = Json::array();
  reply["items"].push_back(std::move(item));
  // The reply is moved out when the lambda runs, so it can answer one request only. Returning it
  // by copy would bring back the deep recursion this test avoids.
  client->jsonReply = [reply = std::move(reply)](const auto&) mutable {
    return Result<Json, AiError>(std::move(reply));
  };
  std::optional<Result<std::vector<BackupSyncer::CloudBackup>, AiError>> listed;
  syncer->list(client, [&](auto result) { listed = std::move(result); });
  ASSERT_TRUE(listed && *listed);
  EXPECT_EQ(listed->value(), (std::vector<BackupSyncer::CloudBackup>{{"zh", 0, "", "", ""}}));
}

TEST_F(BackupTest, RestoreAppliesModelSettingsAndPhrasesInOrder) {
  // A phrase missing from the backup, to show that restoring adds to the store and does not
  // replace it.
  ASSERT_TRUE(store->upsert("local", "only here", "", 0, false));
  client->rawReply = [](const auto&) { return Result<Raw, AiError>(download(restorablePayload())); };
  // Forgets the notification from the upsert above, so that the check below sees the restore
  // alone.
  posted.clear();
  const auto outcome = restore(Language::zh, /*merge=*/true, true, true);
  EXPECT_EQ(postedLocal(), std::vector<std::string>{"true"}) << "the phrases are stored in one change";
  ASSERT_TRUE(outcome && *outcome) << outcome->error().message;
  EXPECT_EQ(client->sent[0].method, "GET");
  EXPECT_EQ(client->sent[0].path, "/api/v1/backup/zh");
  EXPECT_EQ(imports, (std::vector<std::string>{"zh merge MODEL"}));
  EXPECT_TRUE(settings->get(Key::zhTraditional));
  EXPECT_EQ(outcome->value(), (BackupSyncer::RestoreResult{true, ModelCommitDurability::durable, true, 3,
                                                           "2024-05-01T08:30:00Z"}));
  EXPECT_EQ(store->get("p_1"), (UserPhrase{"p_1", "one", "ab", 4, true, 0}));
  // Without an id, the code is trimmed and lowercased, "  AbC " to "abc", and the id becomes "c:"
  // plus that. The missing sort order is taken from the position in the backup's list, here 1.
  EXPECT_EQ(store->get("c:abc"), (UserPhrase{"c:abc", "by code", "abc", 1, false, 0}));
  // Positions count dropped entries too. This phrase is fourth in the list, so it gets 3, not 2.
  EXPECT_EQ(store->get("p_2")->sortOrder, 3);
  EXPECT_TRUE(store->get("local"));
  // Three restored phrases and the local one.
  EXPECT_EQ(store->count(), 4u);
}

TEST_F(BackupTest, RestoreImportsTheModelWhateverTheOtherFlagsSay) {
  auto payload = restorablePayload();
  payload["settings"] = "not an object";
  // Captures the payload by reference, so the edits further down change what later downloads
  // return.
  client->rawReply = [&](const auto&) { return Result<Raw, AiError>(download(payload)); };
  // An importer that declines without an error does not fail the restore. The result just reports
  // no model and no durability.
  importOutcome = UserModelRestoreOutcome::notRestored();
  EXPECT_EQ(restore(Language::zh, false, false, false)->value(),
            (BackupSyncer::RestoreResult{false, std::nullopt, false, 0, "2024-05-01T08:30:00Z"}));
  EXPECT_EQ(imports, (std::vector<std::string>{"zh replace MODEL"}));
  posted.clear();
  // The flag reports true although `settings` is a string here and nothing could be applied from
  // it.
  EXPECT_TRUE(restore(Language::zh, false, true, false)->value().settingsRestored);
  EXPECT_FALSE(settings->get(Key::zhTraditional));
  EXPECT_EQ(store->count(), 0u);

  // A payload without a version is accepted, and one without a model skips the importer. The
  // import count therefore stays at the two from the earlier restores.
  payload.erase("v");
  payload.erase("userModel");
  EXPECT_TRUE(restore(Language::zh, false, false, true)->value().phrasesRestored == 3);
  EXPECT_EQ(imports.size(), 2u);
}

TEST_F(BackupTest, RefusedDownloadsChangeNothing) {
  auto otherLanguage = restorablePayload();
  otherLanguage["lang"] = "mvf";
  auto newer = restorablePayload();
  newer["v"] = 2;
  const auto good = download(restorablePayload());
  struct Case {
    const char* name;
    Raw reply;
    std::string message;
  };
  // The cases follow the checks a download passes through: digest, gzip framing, JSON, then
  // version and language. The digest is not trimmed, so a leading space fails it. The replies with
  // raw bytes carry no digest header, which lets them reach the gzip errors. An array is valid
  // JSON but is refused because the payload must be an object.
  const Case cases[] = {
      {"digest_differs", Raw{200, good.data, {{"X-Sha256", std::string(64, '0')}}},
       "云端备份校验失败,请重试"},
      {"digest_with_space", Raw{200, good.data, {{"X-Sha256", " " + good.headers[0].second}}},
       "云端备份校验失败,请重试"},
      {"other_language", download(otherLanguage), "该备份属于其他语种,不能恢复到这个语种"},
      {"newer_format", download(newer), "该备份来自更新版本的输入法,请先升级应用"},
      {"not_gzip", Raw{200, std::string(40, 'x'), {}}, "备份包不是 gzip 格式"},
      {"short", Raw{200, "short", {}}, "备份包被截断"},
      {"json_array", download(Json::array({1, 2})), "云端备份无法解析,请重新备份"},
      {"not_json", Raw{200, BackupCodec::gzip("{").value(), {}}, "云端备份无法解析,请重新备份"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    client->rawReply = [&](const auto&) { return Result<Raw, AiError>(c.reply); };
    // Every part is requested, so anything applied before a refusal would show in the checks after
    // the loop.
    const auto outcome = restore(Language::zh, true, true, true);
    ASSERT_TRUE(outcome && !*outcome);
    EXPECT_EQ(outcome->error(), (AiError{c.message, 0, std::nullopt}));
  }
  EXPECT_TRUE(imports.empty());
  EXPECT_FALSE(settings->get(Key::zhTraditional));
  EXPECT_EQ(store->count(), 0u);
}

TEST_F(BackupTest, TheDigestHeaderIsComparedIgnoringCaseAndMayBeAbsent) {
  const auto good = download(restorablePayload());
  auto upper = good.headers[0].second;
  // The cast to unsigned char matters because `toupper` is undefined for negative values other
  // than EOF.
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  using Headers = std::vector<std::pair<std::string, std::string>>;
  const Headers variants[] = {{}, {{"X-SHA256", upper}}, {{"X-Sha256", ""}}};
  for (const auto& headers : variants) {
    client->rawReply = [&](const auto&) { return Result<Raw, AiError>(Raw{200, good.data, headers}); };
    EXPECT_TRUE(*restore(Language::zh, true, false, false));
  }
}

TEST_F(BackupTest, AFailedModelImportLeavesSettingsAndPhrasesAlone) {
  client->rawReply = [](const auto&) { return Result<Raw, AiError>(download(restorablePayload())); };
  // Assigning any string engages the optional, so the importer fails here too. With no description
  // to show, the restore falls back to a general message.
  importFailure = "";
  EXPECT_EQ(restore(Language::zh, true, true, true)->error().message, "恢复失败");
  importFailure = "模型文件无法写入";
  EXPECT_EQ(restore(Language::zh, true, true, true)->error().message, "模型文件无法写入");
  // The model is imported first, so its failure stops the restore before settings or phrases are
  // touched.
  EXPECT_FALSE(settings->get(Key::zhTraditional));
  EXPECT_EQ(store->count(), 0u);
}

TEST_F(BackupTest, AnAccountChangeBeforeTheReplyAppliesNothing) {
  client->rawReply = [](const auto&) { return Result<Raw, AiError>(download(restorablePayload())); };
  // The download itself is good, so the cancellation can only come from the account check, which
  // has to precede the import.
  client->beforeReply = [this] { client->current = false; };
  EXPECT_EQ(restore(Language::zh, true, true, true)->error(), AiError::cancelled());
  EXPECT_TRUE(imports.empty());
  EXPECT_EQ(store->count(), 0u);
}

TEST_F(BackupTest, ARestoreWhoseSyncerIsGoneCompletesNever) {
  client->rawReply = [](const auto&) { return Result<Raw, AiError>(download(restorablePayload())); };
  // Drops the fixture's pointer between request and reply. Callers cannot count on a completion
  // once they let go of the syncer.
  client->beforeReply = [this] { syncer.reset(); };
  bool completed = false;
  // The request is the syncer's last act, so it may go while the request is out.
  BackupSyncer* target = syncer.get();
  target->restore(Language::zh, true, true, true, client, [&](auto) { completed = true; });
  EXPECT_FALSE(completed);
  EXPECT_TRUE(imports.empty());
}

TEST_F(BackupTest, DeleteUnmarksOnlyAfterSuccessForTheCurrentAccount) {
  settings->markBackedUp(Language::zh);
  std::optional<Result<void, AiError>> deleted;
  // Deletion runs three times: a server error, a success after the account changed, and a success
  // for the current account. The first two must keep the mark.
  client->rawReply = [](const auto&) { return Result<Raw, AiError>(AiError::fromResponse(500, "")); };
  syncer->deleteBackup(Language::zh, client, [&](auto result) { deleted = std::move(result); });
  ASSERT_TRUE(deleted && !*deleted);
  EXPECT_EQ(settings->backedUpLanguages(), std::vector<Language>{Language::zh});

  // Status 204 has no body, so a deletion must succeed without parsing one.
  client->rawReply = [](const auto&) { return Result<Raw, AiError>(Raw{204, "", {}}); };
  client->current = false;
  syncer->deleteBackup(Language::zh, client, [&](auto result) { deleted = std::move(result); });
  EXPECT_EQ(deleted->error(), AiError::cancelled());
  EXPECT_EQ(settings->backedUpLanguages(), std::vector<Language>{Language::zh});

  client->current = true;
  syncer->deleteBackup(Language::zh, client, [&](auto result) { deleted = std::move(result); });
  EXPECT_TRUE(*deleted);
  EXPECT_EQ(client->sent.back().method, "DELETE");
  EXPECT_TRUE(settings->backedUpLanguages().empty());
}

}  // namespace
}  // namespace tolv::core
