#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include <ime_core.h>
#include <QUuid>

#include "TolvCore/Base/language.h"
#include "TolvCore/Base/result.h"
#include "TolvCore/Engine/candidate_engine.h"
#include "TolvCore/Engine/chinese_prediction_host.h"
#include "TolvCore/Engine/chinese_query_failure.h"
#include "TolvCore/Engine/native_engine_owner.h"
#include "TolvCore/Engine/overlay_engine.h"
#include "TolvCore/Engine/user_model_restore_outcome.h"
#include "TolvCore/Settings/candidate_policy.h"
#include "TolvCore/Settings/recall_flags.h"

namespace tolv::core {

class ChineseInputAssets;

// One loaded engine of one input language. While it is being prepared (user
// model, block list, Chinese input assets) it holds the engine itself; the
// first operation on the model hands the engine to a NativeEngineOwner, which
// from then on carries every change of model and policy through its write
// cycle and gives the queries their read views. Closing is final: afterwards
// every operation meets an unavailable model and gives an empty or neutral
// answer, and the Chinese queries and resets report `unavailable`.
//
// Used from several threads at once: the registry's engine queue of the
// language, callers reaching the engine directly (the Chinese query
// executor), and background queues for resets. Operations that wait for the
// owner block the caller on the owner's writer queue, so they must never be
// called there. Nothing is logged here.
class EngineHandle final : public CandidateEngine, public CandidatePolicyTarget, public OverlayEngine {
  struct Passkey {};

 public:
  // Why a user model could not be attached; `description` is shown as it is.
  struct UserModelAttachError {
    std::string description;

    friend bool operator==(const UserModelAttachError&, const UserModelAttachError&) = default;
  };
  // Attaching may also fail to make the installation identity's folder, or
  // to create the owner.
  using AttachError =
      std::variant<UserModelAttachError, std::filesystem::filesystem_error, NativeEngineOwner::Failure>;

  // Why an operation on the model could not be carried out: the model is not
  // available (closed), or the owner refused or failed the command.
  using ModelError = std::variant<ChineseQueryFailure, NativeEngineOwner::Failure>;
  using ResetCompletion = std::function<void(Result<void, ModelError>)>;

  // Opening flags, handed to the engine unchanged.
  static constexpr std::uint32_t kSkipChecksum = 0x1;   // do not verify the lexicon's checksum
  static constexpr std::uint32_t kAllowAuxWrite = 0x2;  // write missing auxiliary caches beside the lexicon
  static constexpr std::uint32_t kLazyBlobs = 0x4;      // read the lexicon's large blocks on demand

  // Opens the lexicon of `language` in its pack folder `directory`. With
  // Chinese input assets (zh only) the engine composes with them. None when
  // the engine cannot be opened (lastError tells why), when the assets do
  // not fit the engine, or when assets are given for another language; no
  // engine stays open then.
  static std::shared_ptr<EngineHandle> open(Language language, const std::filesystem::path& directory,
                                            bool skipChecksum, bool allowAuxWrite, bool lazyBlobs,
                                            std::shared_ptr<ChineseInputAssets> chineseInputAssets = nullptr);

  // "<directory>/<code>.imlx".
  static std::filesystem::path lexiconURL(Language language, const std::filesystem::path& directory);
  // The engine library's name and version; "unknown" when it gives none.
  static std::string engineVersion();
  // The engine build's JSON description; empty when it gives none.
  static std::string engineBuildIdentity();
  // The calling thread's last engine error.
  static std::optional<std::string> lastError();
  // Why attaching would refuse `file` as the user model of `language`; none
  // when it would take it, or the file is missing.
  static std::optional<std::string> userModelRefusal(Language language, const std::filesystem::path& file);

  EngineHandle(Passkey, Language language, std::filesystem::path directory,
               std::shared_ptr<ChineseInputAssets> chineseInputAssets, std::uint32_t loadFlags,
               ImeEngine* engine);
  // Asks the owner to close and frees an engine no owner took.
  ~EngineHandle() override;
  EngineHandle(const EngineHandle&) = delete;
  EngineHandle& operator=(const EngineHandle&) = delete;

  Language language() const { return language_; }
  const std::filesystem::path& directory() const { return directory_; }
  std::uint32_t loadFlags() const { return loadFlags_; }

  // The candidate engine of an input session.
  std::shared_ptr<NativeEngineOwner> nativeOwner() const override;
  std::shared_ptr<ChineseInputAssets> chineseInputAssets() const override;
  bool isReadyForSynchronousQuery() const override;
  // This handle's model owner with the owner's current revision (0 while no
  // owner exists); none once closed.
  std::optional<ChineseModelIdentity> queryModelIdentity() const override;
  std::vector<Candidate> complete(std::string_view input, std::span<const std::string> context,
                                  std::uint32_t topk) override;
  std::vector<Candidate> predict(std::span<const std::string> context, std::uint32_t topk) override;
  std::vector<Candidate> correct(std::string_view input, std::span<const std::string> context,
                                 std::uint32_t topk, const EngineQueryToken* cancellation = nullptr) override;
  Result<ChineseQueryPage, ChineseQueryError> zhAnalyze(
      const ChineseAnalysisRequest& request, const std::optional<ChineseModelIdentity>& expectedModel,
      const EngineQueryToken* cancellation) override;
  // Queued without waiting; never creates an owner. The expected model's
  // revision is not compared: an older page of this engine still unlearns.
  void unlearn(std::span<const std::string> tokens,
               const std::optional<ChineseModelIdentity>& expectedModel) override;

  // A checked page of at most `desiredCount` next words after the text of
  // `host`, read from the model as published.
  Result<ChineseQueryPage, ChineseQueryError> zhPredict(
      const ChinesePredictionHost& host, std::int64_t desiredCount, bool traditional,
      const std::optional<ChineseModelIdentity>& expectedModel, const EngineQueryToken* cancellation);

  // Learns the tokens as single words and waits; nothing while learning is
  // off.
  void learn(std::span<const std::string> tokens);

  // Each queues its command and waits for it; failures are dropped.
  void setRecallFlags(RecallFlags flags) override;
  void setPhraseInComplete(bool enabled) override;
  // In [0, 1]; the engine refuses other values.
  void setCacheGamma(double gamma) override;
  // The engine is incognito while the handle is incognito or learning is off.
  void setIncognito(bool incognito) override;
  void setLearningEnabled(bool enabled) override;
  // The policy after a settings change: queued without waiting, and only on
  // an owner that exists.
  void enqueueRuntimePolicy(const CandidatePolicy& policy);
  // The recall options in force; all of them when they cannot be read.
  RecallFlags recallFlags();

  // Preparation, only before any owner exists. Attaches the user model
  // `userModel` (none: a model that is never written) with the block list
  // `blockList`, then hands the engine to an owner whose installation
  // identity lies beside the model's folder.
  Result<void, AttachError> attachUserModel(const std::optional<std::filesystem::path>& userModel,
                                            const std::optional<std::filesystem::path>& blockList);
  // The Chinese input assets of this zh engine's own data, attached to it;
  // none for another language, once assets are attached, once an owner
  // exists, or when the engine refuses.
  std::shared_ptr<ChineseInputAssets> deriveChineseInput(std::uint64_t directoryIdentity);
  // Loads the block list into an engine no owner has taken yet.
  void loadBlocklist(const std::filesystem::path& file);

  // Waits until every command queued before has been carried out and a
  // snapshot taken; false on any failure.
  bool saveUserModel();
  std::optional<std::string> userSnapshot();
  // Merges the snapshot into the model, or replaces it, and waits. A text
  // holding NUL is refused before the engine sees it.
  UserModelRestoreOutcome importUserSnapshotOutcome(std::string_view snapshot, bool merge);
  bool importUserSnapshot(std::string_view snapshot, bool merge);
  bool restoreUserSnapshot(std::string_view snapshot);
  // The user model's export; none when empty or unreadable.
  std::optional<std::string> userExport();
  // Resets the model and waits; failures are dropped.
  void resetUserModel();
  // Resets the model of an existing owner and calls `completion` once the
  // reset was carried out, on a background thread; at once, on the calling
  // thread, when it cannot be queued or the model is not available.
  void enqueueReset(ResetCompletion completion);

  // Installs the overlay dictionary `text` under `overlayID` and waits; the
  // engine's entry figure of the overlay, or -1 when the text is not UTF-8,
  // the id or text holds NUL, or the owner refuses.
  std::int64_t loadOverlay(std::string_view overlayID, std::string_view text) override;
  // True when an overlay with that id was removed.
  bool unloadOverlay(std::string_view overlayID);
  // Loads (with text) or unloads (without) on an existing owner, without
  // waiting; refusals are dropped.
  void enqueueOverlay(std::string_view overlayID, std::optional<std::string_view> text);
  // The sum of the entry figures of the overlays loaded; 0 when unreadable.
  std::int64_t overlayCount();

  // Takes the engine out of service, waits for the owner's close (which
  // still carries out the writes queued before it) and frees an engine no
  // owner took.
  void close();
  // Takes the engine out of service and asks its owner to close, without
  // waiting.
  void requestClose();

 private:
  // The owner, made over the engine without an installation identity on
  // first need; unavailable once closed.
  Result<std::shared_ptr<NativeEngineOwner>, ModelError> owner();
  // The existing owner while the model is available; never makes one.
  std::shared_ptr<NativeEngineOwner> existingOwner() const;
  // Queues one command on the owner and waits for its result.
  Result<NativeEngineOwner::Result, ModelError> run(bool writesModel, bool authorityBarrier,
                                                    const NativeEngineOwner::Submit& submit);
  // A read view of the owner once its queued barriers have been applied.
  Result<NativeOwnerQuery, ModelError> query();
  // A read view for a Chinese query, with the model it reads; refused once
  // `token` is cancelled or when the model is not the one expected.
  struct ChineseView {
    NativeOwnerQuery query;
    ChineseModelIdentity model;
  };
  Result<ChineseView, ChineseQueryError> chineseView(const std::optional<ChineseModelIdentity>& expectedModel,
                                                     const EngineQueryToken& token);
  // The candidates of one keystroke query; empty on every failure.
  std::vector<Candidate> candidates(const std::function<char*(const ImeOwnerQuery*)>& ask);

  const Language language_;
  const std::filesystem::path directory_;
  const std::uint32_t loadFlags_;
  const QUuid modelOwner_;  // the owner half of every model identity this handle reports
  std::atomic<bool> learningEnabled_{true};
  std::atomic<bool> incognito_{false};

  // Guards the fields below, and the attaching of Chinese input assets.
  mutable std::mutex modelLock_;
  std::shared_ptr<ChineseInputAssets> chineseInputAssets_;
  ImeEngine* handle_;  // the engine while no owner holds it; null after an owner took it and after closing
  std::shared_ptr<NativeEngineOwner> ownerInstance_;
  bool modelAvailable_ = false;
};

}  // namespace tolv::core
