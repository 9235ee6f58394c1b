/*
 * Holds one native engine for one language and decides how it may be reached. attachUserModel,
 * deriveChineseInput and loadBlocklist work on the raw engine, so they take effect only before an
 * owner exists. The first command or query creates that owner through owner(); from then on
 * commands pass through run() or are enqueued without waiting, and queries read through a view
 * from query(). modelLock_ covers the engine pointer, the owner, the assets and modelAvailable_.
 * Closing clears modelAvailable_ for good, after which owner() answers unavailable.
 */
#include "TolvCore/Engine/engine_handle.h"

#include <limits>
#include <utility>

#include <QThreadPool>

#include "TolvCore/Base/utf8_validation.h"
#include "TolvCore/Engine/chinese_input_assets.h"
#include "TolvCore/Engine/chinese_page_assembly.h"
#include "TolvCore/Engine/engine_json.h"
#include "TolvCore/Engine/engine_query_token.h"
#include "TolvCore/Engine/engine_string.h"
#include "TolvCore/Engine/native_model_file_store.h"
#include "TolvCore/Engine/native_strings.h"
#include "TolvCore/Engine/owner_page_functions.h"

namespace tolv::core {
namespace {

using Submit = NativeEngineOwner::Submit;

// What the engine's Chinese analysis reports for a cancelled token.
constexpr std::int32_t kAnalysisCancelled = 2;
// Chinese analysis flags.
constexpr std::uint32_t kTraditional = 0x1;
constexpr std::uint32_t kCharactersOnly = 0x2;
// Import outcomes of a finished command.
constexpr std::uint32_t kDurable = 1;
constexpr std::uint32_t kUnconfirmed = 2;

constexpr std::string_view kAttachOnlyWhileLoading = "用户模型只能在引擎加载期挂载";
constexpr std::string_view kAttachFailed = "用户模型挂载失败";

// Compared as 64-bit values before any narrowing cast: 4294967296 is refused here, where a cast
// would turn it into 0.
bool fitsUInt32(std::int64_t value) {
  return value >= 0 && value <= std::numeric_limits<std::uint32_t>::max();
}
// The engine takes C strings, which end at the first NUL, so text holding one would arrive cut
// short.
bool holdsNul(std::string_view text) { return text.find('\0') != std::string_view::npos; }
std::uint32_t flag(bool on) { return on ? 1 : 0; }

// Each reason a ModelError can hold needs a matching ChineseQueryError constructor, or this stops
// compiling.
ChineseQueryError queryError(EngineHandle::ModelError error) {
  return std::visit([](auto&& reason) { return ChineseQueryError(std::move(reason)); }, std::move(error));
}

// The commands here and below are closures: they carry their own arguments, receive the owner
// pointer and the slot for the sequence number when submitted, and return the engine's status.
Submit snapshotCommand() {
  return [](ImeEngineOwner* owner, std::uint64_t* sequence) { return ime_owner_snapshot(owner, sequence); };
}
Submit resetCommand() {
  return [](ImeEngineOwner* owner, std::uint64_t* sequence) { return ime_owner_reset(owner, sequence); };
}
Submit incognitoCommand(bool enabled) {
  return [enabled](ImeEngineOwner* owner, std::uint64_t* sequence) {
    return ime_owner_set_incognito(owner, flag(enabled), sequence);
  };
}
Submit recallFlagsCommand(RecallFlags flags) {
  return [flags](ImeEngineOwner* owner, std::uint64_t* sequence) {
    return ime_owner_set_recall_flags(owner, flags.rawValue, sequence);
  };
}
Submit phraseInCompleteCommand(bool enabled) {
  return [enabled](ImeEngineOwner* owner, std::uint64_t* sequence) {
    return ime_owner_set_phrase_in_complete(owner, flag(enabled), sequence);
  };
}
Submit cacheGammaCommand(double gamma) {
  return [gamma](ImeEngineOwner* owner, std::uint64_t* sequence) {
    return ime_owner_set_cache_gamma(owner, gamma, sequence);
  };
}
// The id and text must hold no NUL.
Submit loadOverlayCommand(std::string_view overlayID, std::string_view text) {
  // Copies both views, which frees the closure from the caller's buffers and gives c_str() the
  // terminating NUL a string_view need not have.
  return [id = std::string(overlayID), text = std::string(text)](ImeEngineOwner* owner,
                                                                 std::uint64_t* sequence) {
    return ime_owner_load_overlay(owner, id.c_str(), text.c_str(), sequence);
  };
}
Submit unloadOverlayCommand(std::string_view overlayID) {
  return [id = std::string(overlayID)](ImeEngineOwner* owner, std::uint64_t* sequence) {
    return ime_owner_unload_overlay(owner, id.c_str(), sequence);
  };
}
// `tokens` is read while the command is submitted only.
Submit tokensCommand(std::int32_t (*submit)(ImeEngineOwner*, const char* const*, std::uint64_t,
                                            std::uint64_t*),
                     std::span<const std::string> tokens) {
  // Captures the span, not the strings, so the caller's tokens must stay alive until submission is
  // over. The pointer array is used only inside the callback that receives it.
  return [submit, tokens](ImeEngineOwner* owner, std::uint64_t* sequence) {
    return withNativeStrings(tokens, [&](const char* const* texts, std::uint64_t count) {
      return submit(owner, texts, count, sequence);
    });
  };
}

}  // namespace

// Returns null when the engine does not load, when assets are given for a language other than zh,
// or when they cannot be attached. The load flags are kept in the handle along with the engine.
std::shared_ptr<EngineHandle> EngineHandle::open(Language language, const std::filesystem::path& directory,
                                                 bool skipChecksum, bool allowAuxWrite, bool lazyBlobs,
                                                 std::shared_ptr<ChineseInputAssets> chineseInputAssets) {
  const std::uint32_t loadFlags = (skipChecksum ? kSkipChecksum : 0) | (allowAuxWrite ? kAllowAuxWrite : 0) |
                                  (lazyBlobs ? kLazyBlobs : 0);
  ImeEngine* engine = ime_engine_new_ex(lexiconURL(language, directory).c_str(), loadFlags);
  if (engine == nullptr) return nullptr;
  if (chineseInputAssets && (language != Language::zh || !chineseInputAssets->attach(engine))) {
    // No EngineHandle exists yet to free the engine in its destructor, so this path has to do it.
    ime_engine_free(engine);
    return nullptr;
  }
  return std::make_shared<EngineHandle>(Passkey{}, language, directory, std::move(chineseInputAssets),
                                        loadFlags, engine);
}

std::filesystem::path EngineHandle::lexiconURL(Language language, const std::filesystem::path& directory) {
  return directory / (std::string(languageCode(language)) + ".imlx");
}

std::string EngineHandle::engineVersion() {
  const char* version = ime_version();
  return version != nullptr ? version : "unknown";
}

std::string EngineHandle::engineBuildIdentity() {
  const char* identity = ime_build_identity();
  return identity != nullptr ? identity : "";
}

// Copies the message, so the result does not depend on the engine's own buffer.
std::optional<std::string> EngineHandle::lastError() {
  const char* message = ime_last_error();
  if (message == nullptr) return std::nullopt;
  return message;
}

// An empty result means the file was accepted. A refusal for which the engine has no message gets
// the general attach text.
std::optional<std::string> EngineHandle::userModelRefusal(Language language, const std::filesystem::path& file) {
  if (ime_user_check_file(std::string(languageCode(language)).c_str(), file.c_str()) == 0) return std::nullopt;
  return lastError().value_or(std::string(kAttachFailed));
}

// Every handle draws a fresh UUID as its model owner, so an identity taken from an earlier handle
// does not match this one, even with the same lexicon and the same revision number.
EngineHandle::EngineHandle(Passkey, Language language, std::filesystem::path directory,
                           std::shared_ptr<ChineseInputAssets> chineseInputAssets, std::uint32_t loadFlags,
                           ImeEngine* engine)
    : language_(language),
      directory_(std::move(directory)),
      loadFlags_(loadFlags),
      modelOwner_(QUuid::createUuid()),
      chineseInputAssets_(std::move(chineseInputAssets)),
      handle_(engine),
      modelAvailable_(engine != nullptr) {}

// Asks the owner to close but, unlike close(), does not wait on its close ticket. After close()
// there is no owner left and handle_ is null.
EngineHandle::~EngineHandle() {
  if (ownerInstance_) ownerInstance_->requestClose();
  ime_engine_free(handle_);
}

std::shared_ptr<NativeEngineOwner> EngineHandle::nativeOwner() const { return existingOwner(); }

std::shared_ptr<ChineseInputAssets> EngineHandle::chineseInputAssets() const {
  std::lock_guard lock(modelLock_);
  return chineseInputAssets_;
}

// Without a reachable owner, as before the first command or after closing, no change can be
// pending and the answer is true. A true result therefore does not mean that a query will succeed.
bool EngineHandle::isReadyForSynchronousQuery() const {
  const auto instance = existingOwner();
  return !instance || !instance->hasPendingAuthorityChange();
}

// Reads availability and owner under one lock because existingOwner() returns null both for a
// closed handle and for one with no owner yet. The first has no identity; the second has one with
// revision 0.
std::optional<ChineseModelIdentity> EngineHandle::queryModelIdentity() const {
  std::shared_ptr<NativeEngineOwner> instance;
  {
    std::lock_guard lock(modelLock_);
    if (!modelAvailable_) return std::nullopt;
    instance = ownerInstance_;
  }
  return ChineseModelIdentity{modelOwner_, instance ? instance->modelRevision() : 0};
}

std::vector<Candidate> EngineHandle::complete(std::string_view input, std::span<const std::string> context,
                                              std::uint32_t topk) {
  // Copied for the terminating NUL that c_str() needs. The lambda may capture by reference because
  // candidates() runs it before returning.
  const std::string text(input);
  const std::string joined = joinEngineTokens(context);
  return candidates([&](const ImeOwnerQuery* view) {
    return ime_owner_query_complete(view, text.c_str(), joined.c_str(), topk);
  });
}

std::vector<Candidate> EngineHandle::predict(std::span<const std::string> context, std::uint32_t topk) {
  const std::string joined = joinEngineTokens(context);
  return candidates(
      [&](const ImeOwnerQuery* view) { return ime_owner_query_predict(view, joined.c_str(), topk); });
}

std::vector<Candidate> EngineHandle::correct(std::string_view input, std::span<const std::string> context,
                                             std::uint32_t topk, const EngineQueryToken* cancellation) {
  const std::string text(input);
  const std::string joined = joinEngineTokens(context);
  // A null token is passed on when the caller gave no way to cancel.
  const ImeQueryToken* token = cancellation != nullptr ? cancellation->handle() : nullptr;
  return candidates([&](const ImeOwnerQuery* view) {
    return ime_owner_query_correct_controlled(view, text.c_str(), joined.c_str(), topk, token);
  });
}

// The shared path of complete, predict and correct: take a view, let `ask` query it, parse the
// reply. A missing view and a null reply both give an empty list, so callers cannot tell a failure
// from having no candidates.
std::vector<Candidate> EngineHandle::candidates(const std::function<char*(const ImeOwnerQuery*)>& ask) {
  const auto view = query();
  if (!view) return {};
  const EngineString reply(ask(view->pointer()));
  if (!reply) return {};
  return EngineJson::parseCandidatesLenient(std::string_view(reply.get()));
}

// Checks the demand, obtains a view that matches the expected model, runs the analysis and hands
// the native page to ChinesePageAssembly. Each step returns its own kind of error, so a bad
// argument, a cancellation and an engine status stay distinct for the caller.
Result<ChineseQueryPage, ChineseQueryError> EngineHandle::zhAnalyze(
    const ChineseAnalysisRequest& request, const std::optional<ChineseModelIdentity>& expectedModel,
    const EngineQueryToken* cancellation) {
  // These checks make the casts to 32 bits below lossless. A desiredCount of 0 is refused, while a
  // syllableTopK of 0 is let through.
  if (!fitsUInt32(request.layout) || !fitsUInt32(request.syllableTopK) || request.desiredCount < 1 ||
      !fitsUInt32(request.desiredCount)) {
    return ChineseQueryFailure::invalidDemand;
  }
  // Callers without a token get a private one, so the code below can rely on a reference. It is
  // declared at function scope because it has to outlive the query and the page assembly.
  std::unique_ptr<EngineQueryToken> ownToken;
  if (cancellation == nullptr) ownToken = std::make_unique<EngineQueryToken>();
  const EngineQueryToken& token = cancellation != nullptr ? *cancellation : *ownToken;
  TOLV_TRY_ASSIGN(view, chineseView(expectedModel, token));

  const std::uint32_t flags =
      (request.traditional ? kTraditional : 0) | (request.charactersOnly ? kCharactersOnly : 0);
  const std::string joined = joinEngineTokens(request.context);
  ImeOwnerPage* pageHandle = nullptr;
  const std::int32_t status = ime_owner_query_zh_analyze(
      view.query.slot(), request.keys.c_str(), static_cast<std::uint32_t>(request.layout), request.fuzzyMask,
      flags, joined.c_str(), static_cast<std::uint32_t>(request.desiredCount),
      static_cast<std::uint32_t>(request.syllableTopK), token.handle(), &pageHandle);
  // Wrapped before the status is looked at, so that the early returns below also leave the page
  // handle to its wrapper.
  const NativeChoicePage page(pageHandle, engineOwnerPageFunctions);
  // Must come before the general status check, which would report a cancelled query as a native
  // failure instead of the cancellation the session drops silently.
  if (status == kAnalysisCancelled) return QueryCancellation{};
  if (status != 0) return NativeEngineOwner::Failure::native(status);
  ImeOwnerPageView read{};
  if (const std::int32_t readStatus = ime_owner_page_read(pageHandle, &read); readStatus != 0) {
    return NativeEngineOwner::Failure::native(readStatus);
  }

  // Stays empty when no assets are attached; the pointer is copied under the lock, as
  // deriveChineseInput may set it.
  std::optional<QUuid> inputGeneration;
  if (const auto assets = chineseInputAssets()) inputGeneration = assets->identity().generation;
  return ChinesePageAssembly::analysisPage(
      read, page, {request.keys, request.desiredCount, static_cast<std::uint32_t>(request.syllableTopK)},
      view.model, inputGeneration, token);
}

// Follows the same steps as zhAnalyze up to the view. The engine's answer comes back by value and
// goes unexamined to predictionPage, together with the demand and the token.
Result<ChineseQueryPage, ChineseQueryError> EngineHandle::zhPredict(
    const ChinesePredictionHost& host, std::int64_t desiredCount, bool traditional,
    const std::optional<ChineseModelIdentity>& expectedModel, const EngineQueryToken* cancellation) {
  if (desiredCount < 1 || !fitsUInt32(desiredCount)) return ChineseQueryFailure::invalidDemand;
  std::unique_ptr<EngineQueryToken> ownToken;
  if (cancellation == nullptr) ownToken = std::make_unique<EngineQueryToken>();
  const EngineQueryToken& token = cancellation != nullptr ? *cancellation : *ownToken;
  TOLV_TRY_ASSIGN(view, chineseView(expectedModel, token));

  const ImeZhPrediction answer = ime_owner_query_zh_predict_with_flags(
      view.query.pointer(), host.units.data(), host.units.size(), flag(host.documentStart), flag(traditional),
      static_cast<std::uint32_t>(desiredCount), token.handle());
  return ChinesePageAssembly::predictionPage(answer, desiredCount, traditional, view.model, token);
}

// Queues the removal and returns without waiting, dropping any error. It uses an existing owner
// and does not create one, so before the first command or query it does nothing.
void EngineHandle::unlearn(std::span<const std::string> tokens,
                           const std::optional<ChineseModelIdentity>& expectedModel) {
  // Only the owner part is compared: an identity taken at revision 3 is still accepted at revision
  // 7 of the same handle, but one from another handle is ignored.
  if (expectedModel && expectedModel->owner != modelOwner_) return;
  if (tokens.empty()) return;
  const auto instance = existingOwner();
  if (!instance) return;
  (void)instance->enqueue(true, true, tokensCommand(&ime_owner_unlearn, tokens));
}

// Unlike unlearn, this creates the owner if needed and blocks until the command has finished. With
// learning switched off the tokens are dropped before they reach the engine.
void EngineHandle::learn(std::span<const std::string> tokens) {
  if (!learningEnabled_ || tokens.empty()) return;
  (void)run(true, true, tokensCommand(&ime_owner_import_single_words, tokens));
}

// Like the other setters that go through run(), this blocks until the command has finished and
// drops its error, so a closed handle ignores the call.
void EngineHandle::setRecallFlags(RecallFlags flags) { (void)run(false, true, recallFlagsCommand(flags)); }

void EngineHandle::setPhraseInComplete(bool enabled) {
  (void)run(false, true, phraseInCompleteCommand(enabled));
}

void EngineHandle::setCacheGamma(double gamma) { (void)run(false, true, cacheGammaCommand(gamma)); }

// The engine has one switch for two settings, so it is told to be incognito when either asks for
// it: incognito off with learning off still sends 1. The field keeps the caller's own choice, not
// the combined value.
void EngineHandle::setIncognito(bool incognito) {
  incognito_ = incognito;
  (void)run(false, true, incognitoCommand(incognito_ || !learningEnabled_));
}

void EngineHandle::setLearningEnabled(bool enabled) {
  learningEnabled_ = enabled;
  // Sends the combined switch again from the stored choice. Enabling learning while incognito is
  // on therefore still sends 1.
  setIncognito(incognito_);
}

// The non-blocking counterpart of the setters above, queuing four commands in a fixed order.
// Without an owner nothing is queued and the two stored settings keep their old values.
void EngineHandle::enqueueRuntimePolicy(const CandidatePolicy& policy) {
  const auto instance = existingOwner();
  if (!instance) return;
  learningEnabled_ = policy.learningEnabled;
  incognito_ = policy.incognito;
  for (const Submit& command :
       {incognitoCommand(policy.incognito || !policy.learningEnabled), recallFlagsCommand(policy.recallFlags),
        phraseInCompleteCommand(policy.phraseInComplete), cacheGammaCommand(policy.cacheGamma)}) {
    (void)instance->enqueue(false, true, command);
  }
}

// Falls back to all flags when there is no view or the engine reports an error, so the result
// alone does not show that the read succeeded.
RecallFlags EngineHandle::recallFlags() {
  const auto view = query();
  std::uint32_t flags = 0;
  if (!view || ime_owner_query_recall_flags(view->pointer(), &flags) != 0)
    return RecallFlags(RecallFlags::all);
  return RecallFlags(flags);
}

// Has to run before the first command or query, since owner() would otherwise have created an
// owner without an installation path. The lock is held throughout, so no other thread can create
// one between the check and the end of the attachment.
Result<void, EngineHandle::AttachError> EngineHandle::attachUserModel(
    const std::optional<std::filesystem::path>& userModel,
    const std::optional<std::filesystem::path>& blockList) {
  std::lock_guard lock(modelLock_);
  if (!modelAvailable_ || ownerInstance_ || handle_ == nullptr) {
    return UserModelAttachError{std::string(kAttachOnlyWhileLoading)};
  }
  // An empty path stands for a file that was not given, for the model and the block list alike.
  const std::string modelPath = userModel ? userModel->string() : "";
  const std::string blockPath = blockList ? blockList->string() : "";
  if (ime_user_attach(handle_, std::string(languageCode(language_)).c_str(), modelPath.c_str(),
                      blockPath.c_str(), keyCasefold(language_) ? 1 : 0) != 0) {
    // An empty engine message counts as none here, so the error always carries some text.
    const auto message = lastError();
    return UserModelAttachError{message && !message->empty() ? *message : std::string(kAttachFailed)};
  }
  // Derived from the folder of the user model; without a model it stays empty, the same value
  // owner() passes.
  std::string installationPath;
  if (userModel) {
    TOLV_TRY_ASSIGN(anchor, NativeModelFileStore::installationAnchor(userModel->parent_path()));
    installationPath = anchor.string();
  }
  // Comes after the attachment, which needs the raw engine; once ownerInstance_ is set, a second
  // attachUserModel is refused.
  TOLV_TRY_ASSIGN(created, NativeEngineOwner::create(&handle_, installationPath));
  ownerInstance_ = std::move(created);
  return {};
}

// Only a zh engine that is still loading and has no assets can derive them; other cases return
// null. Like attachUserModel, it holds the lock for the whole operation so that no owner appears
// meanwhile.
std::shared_ptr<ChineseInputAssets> EngineHandle::deriveChineseInput(std::uint64_t directoryIdentity) {
  std::lock_guard lock(modelLock_);
  if (language_ != Language::zh || chineseInputAssets_ || !modelAvailable_ || ownerInstance_ ||
      handle_ == nullptr) {
    return nullptr;
  }
  auto derived = ChineseInputAssets::fromEngine(handle_, directoryIdentity);
  if (!derived || !(*derived)->attach(handle_)) return nullptr;
  // Stored only after attaching has succeeded, so a failure leaves the handle without assets.
  chineseInputAssets_ = std::move(derived).value();
  return chineseInputAssets_;
}

// Silently does nothing once an owner exists or the handle is closed, so it belongs between open
// and the first command or query.
void EngineHandle::loadBlocklist(const std::filesystem::path& file) {
  std::lock_guard lock(modelLock_);
  if (modelAvailable_ && !ownerInstance_ && handle_ != nullptr)
    ime_engine_load_blocklist(handle_, file.c_str());
}

// Waits for a snapshot command and keeps only its success; userSnapshot runs the same command for
// the text.
bool EngineHandle::saveUserModel() { return run(false, false, snapshotCommand()).ok(); }

std::optional<std::string> EngineHandle::userSnapshot() {
  auto result = run(false, false, snapshotCommand());
  if (!result) return std::nullopt;
  return std::move(result->snapshot);
}

// Waits for the import and reduces it to an outcome. Text holding a NUL is refused before an owner
// is created, since the engine would import just the part before it.
UserModelRestoreOutcome EngineHandle::importUserSnapshotOutcome(std::string_view snapshot, bool merge) {
  if (holdsNul(snapshot)) return UserModelRestoreOutcome::notRestored();
  const auto result =
      run(true, true, [text = std::string(snapshot), merge](ImeEngineOwner* owner, std::uint64_t* sequence) {
        return ime_owner_import(owner, text.c_str(), flag(merge), sequence);
      });
  if (!result) return UserModelRestoreOutcome::notRestored();
  switch (result->summary.outcome) {
    case kDurable:
      return UserModelRestoreOutcome::restoredWith(ModelCommitDurability::durable);
    case kUnconfirmed:
      return UserModelRestoreOutcome::restoredWith(ModelCommitDurability::unconfirmed);
    // A command can finish without an error and still have imported nothing that counts, so
    // success of run() is not enough.
    default:
      return UserModelRestoreOutcome::notRestored();
  }
}

bool EngineHandle::importUserSnapshot(std::string_view snapshot, bool merge) {
  return importUserSnapshotOutcome(snapshot, merge).restored;
}

// Restoring is an import with merge off.
bool EngineHandle::restoreUserSnapshot(std::string_view snapshot) {
  return importUserSnapshot(snapshot, false);
}

// Reads through a query view instead of queuing a command. An empty export is reported as none,
// just like a missing view.
std::optional<std::string> EngineHandle::userExport() {
  const auto view = query();
  if (!view) return std::nullopt;
  const EngineString text(ime_owner_query_export(view->pointer()));
  if (!text || *text == '\0') return std::nullopt;
  return std::string(text.get());
}

void EngineHandle::resetUserModel() { (void)run(true, true, resetCommand()); }

// Submits the reset on the calling thread, so its place in the queue is settled before this
// returns, and leaves the waiting to a pool thread. `completion` runs exactly once: on the calling
// thread if the reset could not be queued, otherwise on the pool thread.
void EngineHandle::enqueueReset(ResetCompletion completion) {
  const auto instance = existingOwner();
  if (!instance) {
    completion(ChineseQueryFailure::unavailable);
    return;
  }
  auto ticket = instance->enqueue(true, true, resetCommand());
  if (!ticket) {
    completion(ticket.takeError());
    return;
  }
  // The task holds its own reference to the owner, which keeps it alive for the wait even if the
  // handle is closed or destroyed meanwhile.
  QThreadPool::globalInstance()->start(
      [instance, ticket = std::move(ticket).value(), completion = std::move(completion)] {
        auto waited = instance->wait(ticket);
        if (!waited) {
          completion(waited.takeError());
          return;
        }
        completion({});
      });
}

// Returns the number of rows the engine accepted, or -1 for refused text or a failed command; 0 is
// thus a successful load that accepted no rows.
std::int64_t EngineHandle::loadOverlay(std::string_view overlayID, std::string_view text) {
  if (!isValidUtf8(text) || holdsNul(overlayID) || holdsNul(text)) return -1;
  const auto result = run(false, true, loadOverlayCommand(overlayID, text));
  if (!result) return -1;
  return static_cast<std::int64_t>(result->summary.accepted_rows);
}

bool EngineHandle::unloadOverlay(std::string_view overlayID) {
  // An id cut short at a NUL would name another overlay.
  if (holdsNul(overlayID)) return false;
  const auto result = run(false, true, unloadOverlayCommand(overlayID));
  // A command that finished but reports a row count other than 1 gives false.
  return result && result->summary.accepted_rows == 1;
}

// Queues without waiting: no text means unload, while an empty text is still a load. Invalid text,
// an id holding a NUL or a missing owner drops the request without a report.
void EngineHandle::enqueueOverlay(std::string_view overlayID, std::optional<std::string_view> text) {
  if (holdsNul(overlayID)) return;
  const auto instance = existingOwner();
  if (!instance) return;
  if (!text) {
    (void)instance->enqueue(false, true, unloadOverlayCommand(overlayID));
  } else if (isValidUtf8(*text) && !holdsNul(*text)) {
    (void)instance->enqueue(false, true, loadOverlayCommand(overlayID, *text));
  }
}

// Gives 0 both when there are no overlays and when no view can be had.
std::int64_t EngineHandle::overlayCount() {
  const auto view = query();
  if (!view) return 0;
  std::uint64_t count = 0;
  (void)ime_owner_query_overlay_count(view->pointer(), &count);
  return static_cast<std::int64_t>(count);
}

// Waits for the owner to finish closing. A second call finds neither owner nor engine and has
// nothing to wait for.
void EngineHandle::close() {
  std::shared_ptr<NativeEngineOwner> instance;
  ImeEngine* engine = nullptr;
  {
    // Only the handover happens under the lock. The wait below may take long, and other threads
    // must meanwhile be able to take the lock and find the model unavailable.
    std::lock_guard lock(modelLock_);
    modelAvailable_ = false;
    instance = std::move(ownerInstance_);
    engine = std::exchange(handle_, nullptr);
  }
  if (instance) {
    instance->requestClose();
    if (const auto ticket = instance->closeTicket()) (void)instance->wait(ticket);
  }
  // Comes after the wait, so the owner has been given the chance to finish its work first.
  ime_engine_free(engine);
}

// Makes the handle unavailable at once but leaves the owner in place, so that a later close() can
// still wait for it.
void EngineHandle::requestClose() {
  std::shared_ptr<NativeEngineOwner> instance;
  {
    std::lock_guard lock(modelLock_);
    modelAvailable_ = false;
    instance = ownerInstance_;
  }
  if (instance) instance->requestClose();
}

// Creates the owner on first use. The lock is held during creation so that two threads cannot make
// two owners for one engine. If creation fails ownerInstance_ stays empty, and the next call tries
// again.
Result<std::shared_ptr<NativeEngineOwner>, EngineHandle::ModelError> EngineHandle::owner() {
  std::lock_guard lock(modelLock_);
  if (!modelAvailable_) return ChineseQueryFailure::unavailable;
  if (!ownerInstance_) {
    TOLV_TRY_ASSIGN(created, NativeEngineOwner::create(&handle_, ""));
    ownerInstance_ = std::move(created);
  }
  return ownerInstance_;
}

std::shared_ptr<NativeEngineOwner> EngineHandle::existingOwner() const {
  std::lock_guard lock(modelLock_);
  // After requestClose the owner is still stored, but it is hidden from callers here.
  return modelAvailable_ ? ownerInstance_ : nullptr;
}

// Gets the owner, submits the command and blocks until its result is there, returning the first
// error met. modelLock_ is no longer held while waiting, and the local reference keeps the owner
// alive if close() lets go of it meanwhile.
Result<NativeEngineOwner::Result, EngineHandle::ModelError> EngineHandle::run(bool writesModel,
                                                                              bool authorityBarrier,
                                                                              const Submit& submit) {
  TOLV_TRY_ASSIGN(instance, owner());
  TOLV_TRY_ASSIGN(ticket, instance->enqueue(writesModel, authorityBarrier, submit));
  TOLV_TRY_ASSIGN(result, instance->wait(ticket));
  return result;
}

// Prepares a Chinese query: an already cancelled one stops before a view is taken, and a model
// mismatch stops it before the engine does any analysis or prediction.
Result<EngineHandle::ChineseView, ChineseQueryError> EngineHandle::chineseView(
    const std::optional<ChineseModelIdentity>& expectedModel, const EngineQueryToken& token) {
  TOLV_TRY(token.checkCancellation());
  auto view = query();
  if (!view) return queryError(view.takeError());
  std::uint64_t revision = 0;
  // The revision is read from the view, not from the owner as queryModelIdentity does, so the
  // identity put on a page describes the state the query reads.
  if (const std::int32_t status = ime_owner_query_view_revision(view->pointer(), &revision); status != 0) {
    return NativeEngineOwner::Failure::native(status);
  }
  const ChineseModelIdentity model{modelOwner_, revision};
  TOLV_TRY(ChinesePageAssembly::checkModel(expectedModel, model));
  // The view travels with its identity, so the two cannot be mixed up later.
  return ChineseView{std::move(view).value(), model};
}

// Goes through owner(), so even a plain query creates the owner and thereby ends the phase in
// which a user model, a block list or derived assets can still be attached.
Result<NativeOwnerQuery, EngineHandle::ModelError> EngineHandle::query() {
  TOLV_TRY_ASSIGN(instance, owner());
  TOLV_TRY_ASSIGN(view, instance->query());
  return view;
}

}  // namespace tolv::core
