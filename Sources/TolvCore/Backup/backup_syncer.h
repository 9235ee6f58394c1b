#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "TolvCore/Backup/backup_client.h"
#include "TolvCore/Base/language.h"
#include "TolvCore/Base/result.h"
#include "TolvCore/Engine/user_model_restore_outcome.h"
#include "TolvCore/Service/ai_error.h"

namespace tolv::core {

class ImeSettings;
class PhraseStore;

// One cloud backup per input language in the user's account: the language's
// user model (the engine's snapshot text), the settings the user changed and
// all phrases, as a JSON payload (see backup_payload.md) sent gzipped with
// its SHA-256 in "X-Sha256".
//
// Every operation runs on behalf of the session bound into its `BackupClient`
// and completes exactly once with a value or an `AiError`: on the calling
// thread for failures decided before sending, else on the client's thread.
// Follow-up work (marking a language as backed up, applying a restore) runs
// only while that session is still current. Nothing is retried.
class BackupSyncer : public std::enable_shared_from_this<BackupSyncer> {
 public:
  // The payload version this build writes and the highest it reads.
  static constexpr std::int64_t formatVersion = 1;

  enum class Error { emptyPayload, checksum, unparsable, newerFormat, otherLanguage };
  // The fixed text shown for an error.
  static std::string_view description(Error error);

  struct CloudBackup {
    std::string lang;  // as the service reports it
    std::int64_t sizeBytes = 0;
    std::string sha256;
    std::string deviceId;
    std::string createdAt;  // the service's time text
    bool operator==(const CloudBackup&) const = default;
  };
  struct HistoryItem {
    std::int64_t id = 0;
    std::int64_t sizeBytes = 0;
    std::string sha256;
    std::string createdAt;
    bool operator==(const HistoryItem&) const = default;
  };
  struct UploadResult {
    Language language = Language::zh;
    std::int64_t bytes = 0;
    std::string createdAt;
    bool operator==(const UploadResult&) const = default;
  };
  struct RestoreResult {
    bool userModelRestored = false;
    std::optional<ModelCommitDurability> userModelDurability;
    bool settingsRestored = false;
    std::int64_t phrasesRestored = 0;
    std::string createdAt;
    bool operator==(const RestoreResult&) const = default;
  };

  // The language's user-model snapshot text; nothing when there is none.
  using SnapshotProvider = std::function<std::optional<std::string>(Language)>;
  // Puts a snapshot into the language's user model (merging when asked);
  // a failure carries its description, which may be empty.
  using Importer = std::function<Result<UserModelRestoreOutcome, std::string>(
      Language, const std::string& snapshot, bool merge)>;
  template <class T>
  using Completion = std::function<void(Result<T, AiError>)>;
  using Session = std::shared_ptr<BackupClient>;

  // `phrases` must outlive the syncer.
  static std::shared_ptr<BackupSyncer> make(std::shared_ptr<ImeSettings> settings, PhraseStore& phrases,
                                            SnapshotProvider snapshotProvider, Importer importer);
  // The program's syncer, made on first use: the shared settings and phrase
  // store, and the user models of the engine registry's engines, loading a
  // language when needed. Defined with the registry's neighbours.
  static const std::shared_ptr<BackupSyncer>& shared();

  // GET "/api/v1/backup": the account's backups.
  void list(const Session& session, Completion<std::vector<CloudBackup>> completion);
  // GET "/api/v1/backup/<code>/history".
  void history(Language language, const Session& session, Completion<std::vector<HistoryItem>> completion);
  // PUT "/api/v1/backup/<code>"; then the language is marked as backed up.
  void upload(Language language, const Session& session, Completion<UploadResult> completion);
  // GET "/api/v1/backup/<code>", checked and applied in the order user model,
  // settings, phrases; the user model is always restored, settings and
  // phrases when asked. A backup of another language is refused. When the
  // syncer is gone before the reply, nothing is applied and `completion` is
  // not called.
  void restore(Language language, bool mergeUserModel, bool restoreSettings, bool restorePhrases,
               const Session& session, Completion<RestoreResult> completion);
  // DELETE "/api/v1/backup/<code>"; then the language is unmarked.
  void deleteBackup(Language language, const Session& session, Completion<void> completion);

  // The payload bytes of one language.
  Result<std::string, Error> buildPayload(Language language) const;
  // The payload object of a downloaded body; `sha` is the reply's "X-Sha256".
  static Result<nlohmann::json, AiError> decodeDownloaded(std::string_view body,
                                                          std::optional<std::string_view> sha,
                                                          Language language);

 private:
  BackupSyncer(std::shared_ptr<ImeSettings> settings, PhraseStore& phrases, SnapshotProvider snapshotProvider,
               Importer importer);

  // Restores a decoded payload; only the user-model import can fail, and
  // it runs first.
  Result<RestoreResult, AiError> applyDecoded(const nlohmann::json& payload, Language language,
                                              bool mergeUserModel, bool restoreSettings, bool restorePhrases);

  std::shared_ptr<ImeSettings> settings_;
  PhraseStore& phrases_;
  SnapshotProvider snapshotProvider_;
  Importer importer_;
};

}  // namespace tolv::core
