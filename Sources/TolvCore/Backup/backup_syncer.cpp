/*
 * Moves one language's data between this device and the account's cloud backup. Uploading goes
 * from snapshot, settings and phrases to JSON, then gzip, then a digest of the packed bytes;
 * restoring undoes these steps in reverse, checking each before the next. Requests go through the
 * session object, and local changes after a reply are made inside its whileCurrent(), so a reply
 * arriving after an account switch leaves them undone. The reply handlers hold the session
 * themselves, and most hold what else they need instead of the syncer.
 */
#include "TolvCore/Backup/backup_syncer.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>
#include <span>
#include <utility>

#include "TolvCore/Backup/backup_codec.h"
#include "TolvCore/Base/bounded_json.h"
#include "TolvCore/Base/internet_date_time.h"
#include "TolvCore/Base/text_case.h"
#include "TolvCore/Base/text_trimming.h"
#include "TolvCore/Foundation/device_identity.h"
#include "TolvCore/Phrases/phrase_store.h"
#include "TolvCore/Settings/ime_settings.h"

namespace tolv::core {
namespace {

using Json = nlohmann::json;

// For failures found on this side: only the message is filled in.
AiError errorWithMessage(std::string message) { return AiError{std::move(message), 0, std::nullopt}; }

AiError aiError(BackupSyncer::Error error) {
  return errorWithMessage(std::string(BackupSyncer::description(error)));
}

AiError aiError(BackupCodec::Error error) {
  return errorWithMessage(std::string(BackupCodec::description(error)));
}

// Shared by upload, restore and deletion; history() appends its own suffix.
std::string backupPath(Language language) { return "/api/v1/backup/" + std::string(languageCode(language)); }

// A number member as an integer (other numbers truncated toward zero), else
// `fallback`.
std::int64_t intOf(const Json* value, std::int64_t fallback) {
  if (value == nullptr || !value->is_number()) return fallback;
  if (value->is_number_integer()) {
    // An unsigned value above the signed maximum would turn negative in the conversion, so it
    // gives `fallback`.
    if (value->is_number_unsigned() &&
        value->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return fallback;
    }
    return value->get<std::int64_t>();
  }
  const double truncated = std::trunc(value->get<double>());
  // The upper bound is exclusive because 2^63 itself doesn't fit. Writing the test as a negation
  // also sends NaN to `fallback`. Within the range, 3.9 gives 3 and -3.9 gives -3.
  if (!(truncated >= -9223372036854775808.0 && truncated < 9223372036854775808.0)) return fallback;
  return static_cast<std::int64_t>(truncated);
}

const Json* member(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// The first of the two keys that is present, whatever its value.
const Json* presentMember(const Json& object, const char* first, const char* second) {
  const Json* value = member(object, first);
  return value != nullptr ? value : member(object, second);
}

// Unlike presentMember(), this moves on to the second key when the first holds something other
// than a string: {"createdAt": 5, "created_at": "x"} gives "x". With no string under either key
// the result is empty.
std::string stringOf(const Json& object, const char* first, const char* second = nullptr) {
  for (const char* key : {first, second}) {
    if (key == nullptr) continue;
    const Json* value = member(object, key);
    if (value != nullptr && value->is_string()) return value->get<std::string>();
  }
  return {};
}

// "items" as an array of objects; any other shape reads as no items. The
// items are read in place: copying a value recurses over its nesting.
std::span<const Json> itemsOf(const Json& reply) {
  const Json* items = member(reply, "items");
  if (items == nullptr || !items->is_array()) return {};
  const auto& array = items->get_ref<const Json::array_t&>();
  if (!std::ranges::all_of(array, [](const Json& item) { return item.is_object(); })) return {};
  return array;
}

}  // namespace

std::string_view BackupSyncer::description(Error error) {
  switch (error) {
    case Error::emptyPayload:
      return "该语种还没有可备份的数据(用户模型为空)";
    case Error::checksum:
      return "云端备份校验失败,请重试";
    case Error::unparsable:
      return "云端备份无法解析,请重新备份";
    case Error::newerFormat:
      return "该备份来自更新版本的输入法,请先升级应用";
    case Error::otherLanguage:
      return "该备份属于其他语种,不能恢复到这个语种";
  }
  return {};
}

// The constructor is private, so std::make_shared can't reach it. Ownership by a shared_ptr is
// required because restore() calls weak_from_this(), which would otherwise give an empty pointer
// and drop every restore reply.
std::shared_ptr<BackupSyncer> BackupSyncer::make(std::shared_ptr<ImeSettings> settings, PhraseStore& phrases,
                                                 SnapshotProvider snapshotProvider, Importer importer) {
  return std::shared_ptr<BackupSyncer>(
      new BackupSyncer(std::move(settings), phrases, std::move(snapshotProvider), std::move(importer)));
}

BackupSyncer::BackupSyncer(std::shared_ptr<ImeSettings> settings, PhraseStore& phrases,
                           SnapshotProvider snapshotProvider, Importer importer)
    : settings_(std::move(settings)),
      phrases_(phrases),
      snapshotProvider_(std::move(snapshotProvider)),
      importer_(std::move(importer)) {}

void BackupSyncer::list(const Session& session, Completion<std::vector<CloudBackup>> completion) {
  session->get("/api/v1/backup", [completion = std::move(completion)](Result<Json, AiError> reply) {
    if (!reply) return completion(reply.takeError());
    std::vector<CloudBackup> backups;
    for (const Json& item : itemsOf(*reply)) {
      const Json* lang = member(item, "lang");
      // An entry that doesn't name its language is left out, while other missing members just
      // become 0 or empty text.
      if (lang == nullptr || !lang->is_string()) continue;
      backups.push_back(CloudBackup{lang->get<std::string>(),
                                    intOf(presentMember(item, "sizeBytes", "size_bytes"), 0),
                                    stringOf(item, "sha256"), stringOf(item, "deviceId", "device_id"),
                                    stringOf(item, "createdAt", "created_at")});
    }
    completion(std::move(backups));
  });
}

void BackupSyncer::history(Language language, const Session& session,
                           Completion<std::vector<HistoryItem>> completion) {
  session->get(
      backupPath(language) + "/history", [completion = std::move(completion)](Result<Json, AiError> reply) {
        if (!reply) return completion(reply.takeError());
        std::vector<HistoryItem> items;
        // Entries are kept even when members are missing; one without a numeric id gets id 0.
        for (const Json& item : itemsOf(*reply)) {
          items.push_back(HistoryItem{intOf(member(item, "id"), 0),
                                      intOf(presentMember(item, "sizeBytes", "size_bytes"), 0),
                                      stringOf(item, "sha256"), stringOf(item, "createdAt", "created_at")});
        }
        completion(std::move(items));
      });
}

// Reads the snapshot, phrases and settings on the calling thread. A language without a snapshot,
// or with an empty one, has no payload, even if there are phrases or settings to save.
Result<std::string, BackupSyncer::Error> BackupSyncer::buildPayload(Language language) const {
  const auto snapshot = snapshotProvider_(language);
  if (!snapshot || snapshot->empty()) return Error::emptyPayload;
  // Made an array from the start so that having no phrases is written as [] and not null;
  // applyDecoded() accepts nothing but an array.
  auto phrases = Json::array();
  for (const auto& phrase : phrases_.all()) {
    // The shortcut is written twice. When reading, "shortcut" is preferred and "code" steps in for
    // it, and also supplies an id where none is given.
    phrases.push_back({{"id", phrase.id},
                       {"text", phrase.text},
                       {"shortcut", phrase.shortcut},
                       {"sort_order", phrase.sortOrder},
                       {"pinned", phrase.pinned},
                       {"code", phrase.shortcut}});
  }
  const Json payload = {{"v", formatVersion},
                        {"lang", std::string(languageCode(language))},
                        {"createdAt", internetDateTime(std::time(nullptr))},
                        {"userModel", *snapshot},
                        {"settings", settings_->backupPayload()},
                        {"phrases", std::move(phrases)}};
  try {
    return payload.dump();
  } catch (const Json::exception&) {
    // Text that is not UTF-8 cannot be written as JSON.
    return Error::unparsable;
  }
}

// Payload and compression failures complete before anything is sent, on the calling thread.
void BackupSyncer::upload(Language language, const Session& session, Completion<UploadResult> completion) {
  auto payload = buildPayload(language);
  if (!payload) return completion(aiError(payload.error()));
  auto body = BackupCodec::gzip(*payload);
  if (!body) return completion(errorWithMessage("压缩失败"));
  // Taken before the body is moved into the request; it stands in when the reply gives no usable
  // size.
  const auto bodySize = static_cast<std::int64_t>(body->size());
  // The digest covers the gzipped bytes, not the JSON, and decodeDownloaded() likewise hashes the
  // body before unpacking it.
  BackupClient::Headers headers{{"Content-Type", "application/octet-stream"},
                                {"X-Sha256", BackupCodec::sha256Hex(*body)},
                                {"X-Device-Id", DeviceIdentity::id(settings_->defaults())}};
  // The handler holds the settings and the session by shared pointer, so marking the language
  // works even if the syncer is gone by then.
  session->sendRaw(
      backupPath(language), "PUT", std::move(*body), std::move(headers),
      [settings = settings_, session, language, bodySize,
       completion = std::move(completion)](Result<BackupClient::RawResponse, AiError> reply) {
        if (!reply) return completion(reply.takeError());
        auto answer = parseBoundedJson(reply->data);
        // A successful reply whose body is not a JSON object still counts as an upload: the size
        // is then `bodySize` and the creation time is empty.
        if (!answer.is_object()) answer = Json::object();
        // The backup exists on the service either way; only the current
        // account's list of backed-up languages may record it.
        if (auto refused = session->whileCurrent([&] { settings->markBackedUp(language); })) {
          return completion(std::move(*refused));
        }
        completion(UploadResult{language, intOf(presentMember(answer, "sizeBytes", "size_bytes"), bodySize),
                                stringOf(answer, "createdAt", "created_at")});
      });
}

// The checks run from the outside in: digest, gzip container, JSON, format version, language. Each
// relies on the one before, and the first to fail decides the message. Nothing is applied here, so
// a refused backup changes no local data.
Result<nlohmann::json, AiError> BackupSyncer::decodeDownloaded(std::string_view body,
                                                               std::optional<std::string_view> sha,
                                                               Language language) {
  // sha256Hex() gives lower-case digits, so the service's digest is lowered first. An absent or
  // empty digest skips this comparison, leaving the CRC-32 checked by ungzip().
  if (sha && !sha->empty() && lowerCased(*sha) != BackupCodec::sha256Hex(body))
    return aiError(Error::checksum);
  auto unpacked = BackupCodec::ungzip(body);
  if (!unpacked) return aiError(unpacked.error());
  auto payload = parseBoundedJson(*unpacked);
  if (!payload.is_object()) return aiError(Error::unparsable);
  const Json* version = member(payload, "v");
  // With formatVersion at 1, a "v" of 1 passes and 2 is refused. A payload without "v" is read as
  // a known format.
  if (version != nullptr && version->is_number_integer() && intOf(version, 0) > formatVersion) {
    return aiError(Error::newerFormat);
  }
  // Restoring one language's model into another would mix two languages' words.
  const Json* lang = member(payload, "lang");
  // A payload without "lang" is accepted, but one whose "lang" is not a string is refused like a
  // foreign language.
  if (lang != nullptr &&
      !(lang->is_string() && lang->get_ref<const std::string&>() == languageCode(language))) {
    return aiError(Error::otherLanguage);
  }
  return payload;
}

void BackupSyncer::restore(Language language, bool mergeUserModel, bool restoreSettings, bool restorePhrases,
                           const Session& session, Completion<RestoreResult> completion) {
  session->sendRaw(
      backupPath(language), "GET", std::nullopt, {},
      [weak = weak_from_this(), session, language, mergeUserModel, restoreSettings, restorePhrases,
       completion = std::move(completion)](Result<BackupClient::RawResponse, AiError> reply) {
        const auto self = weak.lock();
        if (!self) return;
        if (!reply) return completion(reply.takeError());
        const auto sha = reply->header("X-Sha256");
        // Hashing, unpacking and parsing happen before whileCurrent(), so the session is held only
        // while the data is applied.
        auto payload = decodeDownloaded(reply->data,
                                        sha ? std::optional<std::string_view>(*sha) : std::nullopt, language);
        if (!payload) return completion(payload.takeError());
        // Filled by the operation below. When whileCurrent() reports no error the operation has
        // run, which makes the dereference at the end valid; when it refuses, this stays empty and
        // is not touched.
        std::optional<Result<RestoreResult, AiError>> applied;
        if (auto refused = session->whileCurrent([&] {
              applied =
                  self->applyDecoded(*payload, language, mergeUserModel, restoreSettings, restorePhrases);
            })) {
          return completion(std::move(*refused));
        }
        completion(std::move(*applied));
      });
}

// Runs inside whileCurrent(). The import comes first so that its failure returns before settings
// or phrases are touched.
Result<BackupSyncer::RestoreResult, AiError> BackupSyncer::applyDecoded(
    const Json& payload, Language language, bool mergeUserModel, bool restoreSettings, bool restorePhrases) {
  RestoreResult result;
  const Json* model = member(payload, "userModel");
  // A missing or empty model is no failure: the import is skipped, userModelRestored stays false,
  // and the settings and phrases are still handled.
  if (model != nullptr && model->is_string() && !model->get_ref<const std::string&>().empty()) {
    auto outcome = importer_(language, model->get_ref<const std::string&>(), mergeUserModel);
    if (!outcome) {
      const auto& description = outcome.error();
      return errorWithMessage(description.empty() ? "恢复失败" : description);
    }
    result.userModelRestored = outcome->restored;
    // Durability is reported only for a model that was really restored.
    result.userModelDurability = outcome->restored ? outcome->durability : std::nullopt;
  }

  const Json* settings = member(payload, "settings");
  result.settingsRestored = restoreSettings && settings != nullptr;
  if (result.settingsRestored && settings->is_object()) settings_->restoreBackupPayload(*settings);

  const Json* phrases = member(payload, "phrases");
  // One element that is not an object rules out the whole phrase list, and phrasesRestored then
  // stays 0.
  const bool phraseObjects =
      phrases != nullptr && phrases->is_array() &&
      std::all_of(phrases->begin(), phrases->end(), [](const Json& e) { return e.is_object(); });
  if (restorePhrases && phraseObjects) {
    // Stored in one change: a write per phrase would take minutes for a few
    // thousand phrases, under the account's lock.
    std::vector<UserPhrase> restored;
    std::int64_t index = -1;
    for (const Json& element : *phrases) {
      // Counted before any skip, so the fallback sort order is the position in the payload: if
      // element 0 is skipped, element 1 still gets 1.
      ++index;
      const auto code = lowerCased(trimmingWhitespace(stringOf(element, "code")));
      auto id = stringOf(element, "id");
      // A phrase without an id gets one built from its code, so " AB " and "ab" lead to the same
      // id. With neither id nor code there is nothing to identify it by, and it is skipped.
      if (id.empty()) {
        if (code.empty()) continue;
        id = std::string(PhraseStore::legacyIdPrefix) + code;
      }
      const Json* shortcut = member(element, "shortcut");
      const Json* sortOrder = member(element, "sort_order");
      const Json* pinned = member(element, "pinned");
      // `id` is moved away here and must not be read afterwards. A "shortcut" that is an empty
      // string is kept as it is; `code` replaces it only when the member is missing or not a
      // string.
      restored.push_back(
          UserPhrase{std::move(id), stringOf(element, "text"),
                     shortcut != nullptr && shortcut->is_string() ? shortcut->get<std::string>() : code,
                     sortOrder != nullptr && sortOrder->is_number_integer() ? intOf(sortOrder, index) : index,
                     pinned != nullptr && pinned->is_boolean() && pinned->get<bool>(), 0});
    }
    // A store that returns no count is reported as 0 phrases, not as an error.
    result.phrasesRestored = static_cast<std::int64_t>(phrases_.upsertAll(restored).value_or(0));
  }
  result.createdAt = stringOf(payload, "createdAt");
  return result;
}

// The mark is removed after the service confirms, so a failed request leaves it in place. If the
// session has changed by then, the caller gets that error although the cloud copy is already
// deleted.
void BackupSyncer::deleteBackup(Language language, const Session& session, Completion<void> completion) {
  session->sendRaw(backupPath(language), "DELETE", std::nullopt, {},
                   [settings = settings_, session, language,
                    completion = std::move(completion)](Result<BackupClient::RawResponse, AiError> reply) {
                     if (!reply) return completion(reply.takeError());
                     if (auto refused = session->whileCurrent([&] { settings->unmarkBackedUp(language); })) {
                       return completion(std::move(*refused));
                     }
                     completion({});
                   });
}

}  // namespace tolv::core
