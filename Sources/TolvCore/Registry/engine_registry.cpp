/*
 * Loads language engines on demand, keeps them resident and closes the least recently used beyond
 * a limit. enqueue answers from a resident slot or joins a pending load; load runs on the
 * language's loader queue, opens the engine through openSlot and lets finish publish it and answer
 * the waiting requests. If the user model is to be read later, a second engine opened with it
 * replaces the first. Chinese input assets are published separately, and an epoch keeps loads
 * begun before a revocation from publishing theirs. Locks are taken in the order lock_, then
 * inputLock_ or modelLock_.
 */
#include "TolvCore/Registry/engine_registry.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <future>
#include <utility>

#include <QThreadPool>

#include "Platform/Bundle/bundle.h"
#include "Platform/Notifications/notification_center.h"
#include "Platform/Scheduling/qt_scheduler.h"
#include "TolvCore/Engine/chinese_input_assets.h"
#include "TolvCore/Engine/chinese_query_error.h"
#include "TolvCore/Engine/packs_root.h"
#include "TolvCore/Foundation/log.h"
#include "TolvCore/LanguagePacks/bundled_packs.h"
#include "TolvCore/Registry/language_preparation.h"
#include "TolvCore/Settings/ime_settings.h"

namespace tolv::core {
namespace {

// The constructor creates one loader queue per entry, and `loaders_.at` throws for a language
// without one, so a new language must be added here before it can be requested.
constexpr std::array kAllLanguages = {Language::bo,     Language::mvf, Language::mnCyrl, Language::ug,
                                      Language::kkArab, Language::zh,  Language::latin};

std::string queueLabel(std::string_view kind, Language language) {
  return "cn.sarvelun.tolvtype." + std::string(kind) + "." + std::string(languageCode(language));
}

// Shared by the places that abandon a load because the pack or the Chinese input changed while it
// ran.
std::string cancelledReason() { return ChineseQueryError(QueryCancellation{}).description(); }

// A refused file does not fail the load. The warning tells the two outcomes apart: the file was
// moved aside and a new one will be written, or it could not be moved and stays in place without
// learning.
void logRefusedUserModel(Language language, const LanguagePreparation::RefusedUserModel& refused) {
  const std::string opening = "[TolvType] " + std::string(languageCode(language)) + " 学习记录文件无法读取（" +
                              refused.reason + "）";
  if (refused.aside) {
    Log::warn(Log::Category::engine, opening + "，已移到 " + refused.aside->string() +
                                         "；该语种不带学习记录打开，下次保存写入新的 " + refused.file.string());
  } else {
    Log::warn(Log::Category::engine,
              opening + "，也无法移开：该语种本次不学习，文件原样留在 " + refused.file.string());
  }
}

}  // namespace

// `preparePack` is left unset, which makes load go straight to opening the pack.
EngineRegistry::Collaborators EngineRegistry::Collaborators::standard() {
  return {
      .openEngine = LanguagePreparation::openEngine,
      .configureOverlays = LanguagePreparation::configureOverlays,
      .openChineseInput =
          [](const std::filesystem::path& packDirectory, std::uint64_t directoryIdentity) {
            return LanguagePreparation::openChineseInput(packDirectory, directoryIdentity);
          },
  };
}

// `userModelRoot` stays empty here, so the constructor falls back to the "user" folder beside the
// pack root unless the caller fills it in, as shared does.
EngineRegistry::Environment EngineRegistry::Environment::standard() {
  return {
      .settings = ImeSettings::shared(),
      .mainQueue = &platform::QtScheduler::main(),
      .notificationCenter = &platform::NotificationCenter::local(),
  };
}

std::filesystem::path EngineRegistry::packsRoot() {
  return PackInstaller::bundledPacksRoot(*platform::Bundle::main());
}

std::filesystem::path EngineRegistry::userModelRoot() { return core::packsRoot().parent_path() / "user"; }

std::shared_ptr<EngineRegistry> EngineRegistry::shared() {
  // A function-local static is initialized once even when several threads call first, and this
  // reference keeps the registry alive until the program exits.
  static const auto registry = [] {
    auto environment = Environment::standard();
    environment.userModelRoot = userModelRoot();
    return make(packsRoot(), Collaborators::standard(), std::move(environment));
  }();
  return registry;
}

// The registry has to be owned by a shared_ptr, because its queued work holds on to it through
// shared_from_this.
std::shared_ptr<EngineRegistry> EngineRegistry::make(std::filesystem::path packRoot,
                                                     Collaborators collaborators, Environment environment) {
  return std::make_shared<EngineRegistry>(Passkey{}, std::move(packRoot), std::move(collaborators),
                                          std::move(environment));
}

// Members are initialized in the order of their declaration, not of this list: `packRoot_` must be
// declared before `userModelRoot_`, which reads it, and `environment_` after it, since moving
// `environment` first would empty the path. A pack root "/a/packs" with no model root given leads
// to "/a/user".
EngineRegistry::EngineRegistry(Passkey, std::filesystem::path packRoot, Collaborators collaborators,
                               Environment environment)
    : packRoot_(std::move(packRoot)),
      userModelRoot_(environment.userModelRoot.empty() ? packRoot_.parent_path() / "user"
                                                       : environment.userModelRoot),
      collaborators_(std::move(collaborators)),
      environment_(std::move(environment)) {
  for (const Language language : kAllLanguages) {
    loaders_.emplace(language, std::make_unique<platform::SerialQueue>(queueLabel("load", language)));
  }
}

EngineRegistry::~EngineRegistry() = default;

std::filesystem::path EngineRegistry::packDirectory(Language language) const {
  return packRoot_ / languageCode(language);
}

// Returns nullopt if the directory cannot be examined; compared with a slot's identity, that
// counts as a changed pack.
std::optional<std::uint64_t> EngineRegistry::directoryIdentity(const std::filesystem::path& directory) {
  // A pack installation renames a fresh directory into place, so the node
  // number changes exactly when the pack was replaced.
  struct stat status {};
  if (::stat(directory.c_str(), &status) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(status.st_ino);
}

// Serving requests and loading.

void EngineRegistry::enqueue(Language language, Request request) {
  const auto directory = packDirectory(language);
  std::lock_guard guard(lock_);
  // A resident slot serves only while the pack directory is still the one it was opened from.
  // After a replacement the slot is dropped and the request goes on to a new load.
  if (const auto slot = slots_.find(language); slot != slots_.end()) {
    if (directoryIdentity(directory) == slot->second.directoryIdentity) {
      touchLocked(language);
      // Requests run with `lock_` held, here as well as in finish and retain, so they should only
      // queue work and return.
      request(slot->second);
      return;
    }
    dropSlotLocked(language);
  }
  // Later requests for the same language join the running load, so one attempt answers them all.
  if (const auto attempt = pending_.find(language); attempt != pending_.end()) {
    attempt->second->requests.push_back(std::move(request));
    return;
  }
  auto attempt = std::make_shared<PendingLoad>();
  {
    std::lock_guard inputGuard(inputLock_);
    // The epoch is noted when the load is requested, not when it starts, so a revocation that
    // comes while it waits in the queue also keeps it from publishing Chinese input.
    attempt->inputEpoch = inputEpoch_;
  }
  attempt->requests.push_back(std::move(request));
  // Registered before the load is queued, because load does nothing for an attempt it cannot find
  // in `pending_`.
  pending_.emplace(language, attempt);
  loaders_.at(language)->async(
      [self = shared_from_this(), language, attempt] { self->load(language, attempt); });
}

void EngineRegistry::load(Language language, const std::shared_ptr<PendingLoad>& attempt) {
  // Compares the attempt itself, not just the language: after retain withdraws one, a new request
  // may have registered another for the same language.
  const auto isCurrent = [&] {
    std::lock_guard guard(lock_);
    const auto found = pending_.find(language);
    return found != pending_.end() && found->second == attempt;
  };
  if (!isCurrent()) return;
  const auto directory = packDirectory(language);
  if (collaborators_.preparePack) {
    if (auto prepared = collaborators_.preparePack(language); !prepared) {
      finish(language, attempt, LoadFailure{language, prepared.takeError(), directory});
      return;
    }
    // Asked again because the attempt may have been withdrawn while the pack was being prepared,
    // and opening the engine would then be wasted work.
    if (!isCurrent()) return;
  }
  finish(language, attempt, openSlot(language, attempt->inputEpoch, false));
}

// Opens an engine and makes it ready to serve without touching `slots_`, so the caller decides
// whether the result is used. On a failure after the engine was opened, the handle is closed here.
// `readUserModel` forces the user model to be attached now, even for a language that normally has
// it read later.
Result<EngineRegistry::Slot, EngineRegistry::LoadFailure> EngineRegistry::openSlot(
    Language language, std::uint64_t expectedEpoch, bool readUserModel) {
  const auto directory = packDirectory(language);
  const auto failure = [&](std::string reason) {
    return LoadFailure{language, std::move(reason), directory};
  };
  std::error_code error;
  if (!std::filesystem::is_directory(directory, error)) {
    return failure("词库目录不存在: " + directory.string());
  }
  const auto start = std::chrono::steady_clock::now();
  // Taken before anything is opened, so that the comparison at the end notices a pack replaced at
  // any moment in between.
  const auto identity = directoryIdentity(directory);
  if (!identity) return failure(ChineseQueryError(ChineseQueryFailure::unavailable).description());

  std::shared_ptr<ChineseInputAssets> assets;
  if (language == Language::zh) {
    // There are three outcomes: assets to open the engine with, a null pointer that leaves the
    // engine to supply them below, or a failure that ends the load.
    TOLV_TRY_ASSIGN(chosen, chooseChineseInput(directory, *identity, expectedEpoch));
    assets = std::move(chosen);
  }

  auto handle = collaborators_.openEngine(language, directory, assets);
  if (!handle) return failure(EngineHandle::lastError().value_or("未知原因"));

  if (language == Language::zh && !assets) {
    // Reached when the assets could not be opened on their own. If the engine cannot derive any
    // either, the load still goes on without them.
    if (auto derived = handle->deriveChineseInput(*identity)) {
      if (!publishChineseInput(derived, expectedEpoch)) {
        handle->close();
        return failure(cancelledReason());
      }
      assets = std::move(derived);
    }
  }

  // A first open may put off reading the user model so that the engine can serve sooner; finish
  // then queues the second open that reads it.
  const bool userModelLater =
      !readUserModel && LanguagePreparation::readsUserModelLater(userModelRoot_, language);
  if (userModelLater) {
    if (auto attached = LanguagePreparation::attachNoUserModel(*handle); !attached) {
      handle->close();
      return failure(attached.takeError());
    }
  } else {
    auto attached = LanguagePreparation::attachUserModel(*handle, userModelRoot_, *environment_.settings);
    if (!attached) {
      handle->close();
      return failure(attached.takeError());
    }
    // A refused model file comes as a successful result that carries details, so it is logged and
    // the engine opens regardless.
    if (const auto& refused = attached.value()) logRefusedUserModel(language, *refused);
  }
  LanguagePreparation::applyCandidatePolicy(*handle, *environment_.settings);
  // Set after the candidate policy so that this call has the last word: whatever an engine without
  // its user model learned would be lost when it is replaced.
  if (userModelLater) handle->setLearningEnabled(false);
  collaborators_.configureOverlays(*handle);
  if (language == Language::zh) LanguagePreparation::warmUpInlineMix();

  auto queue = std::make_shared<platform::SerialQueue>(queueLabel("engine", language));

  // Last check before the engine is handed out. The pack must be the one seen at the start, and
  // the Chinese assets must still be the published ones; otherwise the engine could mix data of
  // two packs or rely on closed assets.
  const bool unmoved = directoryIdentity(directory) == identity &&
                       (!assets || (assets->isAvailable() && chineseInputAssets() == assets));
  if (!unmoved) {
    handle->close();
    return failure(cancelledReason());
  }
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  return Slot{std::move(handle), std::move(queue), *identity, static_cast<std::int64_t>(millis), userModelLater};
}

// Runs on the loader queue after the first open and builds a complete second engine, so the first
// one keeps serving in the meantime. Only the swap at the end needs `lock_`.
void EngineRegistry::readUserModelLater(Language language, std::uint64_t directoryIdentity,
                                        std::uint64_t expectedEpoch) {
  auto read = openSlot(language, expectedEpoch, true);
  std::lock_guard guard(lock_);
  const auto found = slots_.find(language);
  // The slot may have been evicted, reloaded or replaced while the second engine was opening. It
  // is swapped only if it still lacks its user model and comes from the same pack.
  const bool waiting = found != slots_.end() && found->second.userModelLater &&
                       found->second.directoryIdentity == directoryIdentity;
  if (!read) {
    // The language goes on serving without its user model until it loads again.
    if (waiting) {
      Log::warn(Log::Category::engine, "[TolvType] " + std::string(languageCode(language)) +
                                           " 学习记录装载失败：" + read.error().description() +
                                           "；该语种暂不带学习记录使用");
    }
    return;
  }
  if (!waiting || read.value().directoryIdentity != directoryIdentity) {
    // The new engine was never published, so it is closed here; nothing else would do it.
    closeSlot(read.value());
    return;
  }
  // Requests that arrive from now on get the new engine and its own queue, while work already
  // queued for the old one still finishes there.
  const Slot replaced = std::exchange(found->second, std::move(read).value());
  {
    // Owner and mark change under one lock, so modelEngine cannot return the old engine as the one
    // that has the user model.
    std::lock_guard modelGuard(modelLock_);
    modelOwners_.insert_or_assign(language, found->second.handle);
    userModelsLater_.erase(language);
  }
  // The old engine is closed through its own queue, behind the bodies still waiting there.
  closeSlot(replaced);
}

Result<std::shared_ptr<ChineseInputAssets>, EngineRegistry::LoadFailure> EngineRegistry::chooseChineseInput(
    const std::filesystem::path& directory, std::uint64_t identity, std::uint64_t expectedEpoch) {
  std::shared_ptr<ChineseInputAssets> published;
  {
    std::lock_guard guard(inputLock_);
    published = inputSlot_;
  }
  // Published assets are reused if they belong to the same pack, which lets the second open of a
  // language share those of the first. The epoch is not checked on this path, as nothing new is
  // published.
  if (published && published->isAvailable() && published->identity().directoryIdentity == identity) {
    return published;
  }
  auto opened = collaborators_.openChineseInput(directory, identity);
  if (!opened) {
    Log::warn(Log::Category::engine, "[TolvType] zh input asset derived from engine: " + opened.error());
    // Null without an error tells openSlot to open the engine first and derive the assets from it.
    return std::shared_ptr<ChineseInputAssets>();
  }
  if (!publishChineseInput(opened.value(), expectedEpoch)) {
    return LoadFailure{Language::zh, cancelledReason(), directory};
  }
  return std::move(opened).value();
}

// Ends an attempt: removes it from `pending_`, records the outcome and answers every request that
// gathered on it.
void EngineRegistry::finish(Language language, const std::shared_ptr<PendingLoad>& attempt,
                            Result<Slot, LoadFailure> result) {
  std::lock_guard guard(lock_);
  const auto found = pending_.find(language);
  if (found == pending_.end() || found->second != attempt) {
    // Withdrawn by retain: nobody waits for it any more.
    if (result) closeSlot(result.value());
    return;
  }
  pending_.erase(found);
  if (!result) {
    // Kept until a later load of the language succeeds. A withdrawn attempt returns above and
    // records nothing.
    failures_.insert_or_assign(language, result.error());
    for (const auto& request : attempt->requests) request(std::nullopt);
    return;
  }
  const Slot& slot = result.value();
  slots_.insert_or_assign(language, slot);
  {
    // The owner and the mark for a missing user model are stored together, so a reader under
    // `modelLock_` sees both or neither.
    std::lock_guard modelGuard(modelLock_);
    modelOwners_.insert_or_assign(language, slot.handle);
    if (slot.userModelLater) {
      userModelsLater_.insert(language);
    } else {
      userModelsLater_.erase(language);
    }
  }
  if (slot.userModelLater) {
    // Queued on the same serial queue that is running this load, so the second open starts only
    // after this one has returned. It keeps the epoch of the original request, so a revocation
    // since then still counts.
    loaders_.at(language)->async([self = shared_from_this(), language, identity = slot.directoryIdentity,
                                  epoch = attempt->inputEpoch] {
      self->readUserModelLater(language, identity, epoch);
    });
  }
  failures_.erase(language);
  loadMillis_.insert_or_assign(language, slot.loadMillis);
  touchLocked(language);
  // Requests are answered before the eviction below. Even with a limit of 0, which drops the new
  // slot at once, the work they queue runs ahead of the close.
  for (const auto& request : attempt->requests) request(slot);
  evictIfNeededLocked();
}

void EngineRegistry::touchLocked(Language language) {
  // The list runs from least to most recently used and holds a language once, so its old entry is
  // removed before it goes to the end.
  lru_.remove(language);
  lru_.push_back(language);
}

void EngineRegistry::evictIfNeededLocked() {
  // A negative limit is treated as 0; cast directly to size_t it would become a huge number and
  // nothing would be evicted. With limit 2 and the order zh, bo, ug, zh is dropped.
  while (lru_.size() > static_cast<std::size_t>(std::max(residentLimit_, 0))) {
    const Language oldest = lru_.front();
    lru_.pop_front();
    if (!slots_.contains(oldest)) continue;
    // Raises the epoch as well, so a second open of zh still under way cannot publish assets for
    // the slot being dropped.
    if (oldest == Language::zh) revokeChineseInput();
    dropSlotLocked(oldest);
  }
}

void EngineRegistry::dropSlotLocked(Language language) {
  const auto found = slots_.find(language);
  if (found == slots_.end()) return;
  // Moved out before the erase, which destroys the map's copy; the handle and queue are still
  // needed for the close.
  const Slot slot = std::move(found->second);
  slots_.erase(found);
  {
    // The engine is taken out of the lookups before its close is queued, so modelEngine and
    // servingEngine no longer hand it out.
    std::lock_guard modelGuard(modelLock_);
    modelOwners_.erase(language);
    userModelsLater_.erase(language);
  }
  lru_.remove(language);
  closeSlot(slot);
}

void EngineRegistry::closeSlot(const Slot& slot) {
  // After the work already queued for the engine. Nothing is saved here: the
  // owner still carries out every write queued before its close.
  slot.queue->async([handle = slot.handle] { handle->requestClose(); });
}

// Chinese input publication.

bool EngineRegistry::publishChineseInput(const std::shared_ptr<ChineseInputAssets>& assets,
                                         std::uint64_t expectedEpoch) {
  std::shared_ptr<ChineseInputAssets> replaced;
  {
    std::unique_lock guard(inputLock_);
    if (expectedEpoch != inputEpoch_) {
      // Unlocked first, so that close does not run under `inputLock_`.
      guard.unlock();
      assets->close();
      return false;
    }
    replaced = std::exchange(inputSlot_, assets);
  }
  // The comparison keeps assets that are published a second time from being closed while in use.
  if (replaced && replaced != assets) replaced->close();
  // Holds weak references, so a waiting notification keeps neither the registry nor the assets
  // alive. By the time it runs the assets may have been replaced or revoked, hence the check
  // before posting.
  environment_.mainQueue->post([weakSelf = weak_from_this(), weakAssets = std::weak_ptr(assets)] {
    const auto self = weakSelf.lock();
    const auto published = weakAssets.lock();
    if (!self || !published || self->chineseInputAssets() != published) return;
    self->environment_.notificationCenter->post(
        std::string(chineseInputReadyNotification), self.get(),
        {{"generation", published->identity().generation.toString(QUuid::WithoutBraces).toStdString()}});
  });
  return true;
}

void EngineRegistry::revokeChineseInput() {
  std::shared_ptr<ChineseInputAssets> revoked;
  {
    std::lock_guard guard(inputLock_);
    // Raised even when nothing is published, because a load under way may be about to publish; it
    // holds the older number and will be turned away.
    ++inputEpoch_;
    revoked = std::exchange(inputSlot_, nullptr);
  }
  if (revoked) revoked->close();
}

// Returns null once the pack directory on disk is no longer the one the assets came from, even
// before anything revokes them. The file system is examined after `inputLock_` is released.
std::shared_ptr<ChineseInputAssets> EngineRegistry::chineseInputAssets() const {
  std::shared_ptr<ChineseInputAssets> published;
  {
    std::lock_guard guard(inputLock_);
    published = inputSlot_;
  }
  if (!published || !published->isAvailable()) return nullptr;
  if (directoryIdentity(packDirectory(Language::zh)) != published->identity().directoryIdentity)
    return nullptr;
  return published;
}

// Engine access.

void EngineRegistry::withEngineAsync(Language language, std::function<void(EngineHandle&)> body) {
  enqueue(language, [body = std::move(body)](std::optional<Slot> slot) {
    // If the load fails or is withdrawn, `body` is never called and the caller is not told. The
    // queued work holds the handle, so the engine object outlives a slot dropped in the meantime.
    if (slot) slot->queue->async([body, handle = slot->handle] { body(*handle); });
  });
}

// Returns null while the resident engine still awaits its user model, so that a change to the
// model does not go to an engine about to be replaced. It takes only `modelLock_`, so it need not
// wait for requests being served under `lock_`.
std::shared_ptr<EngineHandle> EngineRegistry::modelEngine(Language language) const {
  std::lock_guard guard(modelLock_);
  const auto found = modelOwners_.find(language);
  if (found == modelOwners_.end() || userModelsLater_.contains(language)) return nullptr;
  return found->second;
}

// Unlike modelEngine, also returns an engine that is still without its user model, which is enough
// for reading. It never starts a load.
std::shared_ptr<EngineHandle> EngineRegistry::servingEngine(Language language) const {
  std::lock_guard guard(modelLock_);
  const auto found = modelOwners_.find(language);
  return found == modelOwners_.end() ? nullptr : found->second;
}

// Runs `work` at once on the calling thread if no user model is outstanding, otherwise on the
// loader queue. It must therefore not depend on a particular thread.
void EngineRegistry::afterUserModel(Language language, std::function<void()> work) {
  bool later = false;
  {
    std::lock_guard guard(modelLock_);
    later = userModelsLater_.contains(language);
  }
  // The loader queue reads the user model before it runs the work.
  if (later) {
    loaders_.at(language)->async(std::move(work));
  } else {
    work();
  }
}

// Blocks the caller. It must not be called on the language's own loader queue: with the model
// outstanding, the work that ends the wait would be queued behind the caller.
void EngineRegistry::waitForUserModel(Language language) {
  std::promise<void> done;
  auto read = done.get_future();
  afterUserModel(language, [&done] { done.set_value(); });
  read.wait();
}

std::shared_ptr<NativeEngineOwner> EngineRegistry::nativeOwner(Language language) const {
  const auto handle = servingEngine(language);
  return handle ? handle->nativeOwner() : nullptr;
}

std::optional<ChineseModelIdentity> EngineRegistry::queryModelIdentity(Language language) const {
  const auto handle = servingEngine(language);
  return handle ? handle->queryModelIdentity() : std::nullopt;
}

void EngineRegistry::unlearn(Language language, std::span<const std::string> tokens,
                             const std::optional<ChineseModelIdentity>& expectedModel) {
  // The span is copied because the work may run after this call has returned. The engine is looked
  // up only then, so the tokens reach the one that has the user model; without a resident engine
  // the call has no effect.
  afterUserModel(language, [self = shared_from_this(), language,
                            tokens = std::vector<std::string>(tokens.begin(), tokens.end()), expectedModel] {
    if (const auto handle = self->modelEngine(language)) handle->unlearn(tokens, expectedModel);
  });
}

void EngineRegistry::overlay(Language language, std::string_view overlayID,
                             std::optional<std::string_view> text) {
  // Both views are copied into strings for the later run. An absent text is passed on as absent,
  // distinct from an empty one.
  afterUserModel(language, [self = shared_from_this(), language, overlayID = std::string(overlayID),
                            text = text ? std::optional<std::string>(*text) : std::nullopt] {
    if (const auto handle = self->modelEngine(language))
      handle->enqueueOverlay(overlayID, text ? std::optional<std::string_view>(*text) : std::nullopt);
  });
}

void EngineRegistry::resetUserModel(Language language, EngineHandle::ResetCompletion completion) {
  if (const auto handle = modelEngine(language)) {
    handle->enqueueReset(std::move(completion));
    return;
  }
  // Without a ready model engine the reset moves to a pool thread, so the caller does not wait for
  // one. If none can be had, the completion receives the error instead.
  QThreadPool::globalInstance()->start(
      [self = shared_from_this(), language, completion = std::move(completion)] {
        const auto queued = self->withModelEngine(language, [&completion](EngineHandle& handle) {
          handle.enqueueReset(completion);
          return true;
        });
        if (!queued) completion(EngineHandle::ModelError(ChineseQueryFailure::unavailable));
      });
}

// State.

bool EngineRegistry::isResident(Language language) const {
  std::optional<std::uint64_t> loadedFrom;
  {
    // Does not wait for a busy registry: if `lock_` is taken the answer is false, so false does
    // not prove that the language is not loaded.
    std::unique_lock guard(lock_, std::try_to_lock);
    if (!guard.owns_lock()) return false;
    const auto found = slots_.find(language);
    if (found == slots_.end()) return false;
    loadedFrom = found->second.directoryIdentity;
  }
  // The lock is released before the directory is examined. A missing directory gives nullopt,
  // which never equals the stored identity.
  return directoryIdentity(packDirectory(language)) == loadedFrom;
}

bool EngineRegistry::isPackInstalled(Language language) const {
  std::error_code error;
  return std::filesystem::exists(EngineHandle::lexiconURL(language, packDirectory(language)), error);
}

std::optional<EngineRegistry::LoadFailure> EngineRegistry::lastFailure(Language language) const {
  std::lock_guard guard(lock_);
  const auto found = failures_.find(language);
  return found == failures_.end() ? std::nullopt : std::optional(found->second);
}

// Times stay listed after an engine is evicted and are replaced at its next load. The second open
// that reads a user model does not change them.
std::map<Language, std::int64_t> EngineRegistry::lastLoadMillis() const {
  std::lock_guard guard(lock_);
  return loadMillis_;
}

EngineRegistry::AuxCacheState EngineRegistry::auxCacheState(Language language) const {
  const auto directory = packDirectory(language);
  const std::string code(languageCode(language));
  std::error_code error;
  return {
      .core = std::filesystem::exists(directory / (code + "_core.aux"), error),
      .translit = std::filesystem::exists(directory / (code + "_translit.aux"), error),
  };
}

int EngineRegistry::residentLimit() const {
  std::lock_guard guard(lock_);
  return residentLimit_;
}

void EngineRegistry::setResidentLimit(int limit) {
  std::lock_guard guard(lock_);
  // Nothing is evicted here; the new limit takes effect when the next load finishes.
  residentLimit_ = limit;
}

// Whole-registry operations.

void EngineRegistry::applyRuntimeSettings() {
  // The handles are copied so that the policies are read and queued without holding `modelLock_`.
  std::map<Language, std::shared_ptr<EngineHandle>> engines;
  {
    std::lock_guard guard(modelLock_);
    engines = modelOwners_;
    // An engine without its user model learns nothing; the one after it
    // opens with the policy then in force.
    for (const Language language : userModelsLater_) engines.erase(language);
  }
  for (const auto& [language, handle] : engines) {
    handle->enqueueRuntimePolicy(environment_.settings->candidatePolicy(language));
  }
}

// Blocks until the resident engines and those still loading have been saved. It must not be called
// on an engine or loader queue, since the save or load it waits for could not run there.
void EngineRegistry::saveAll() {
  // Counts the saves still running; saveAll returns when it is back at 0.
  struct Group {
    std::mutex mutex;
    std::condition_variable changed;
    int outstanding = 0;

    void enter() {
      std::lock_guard guard(mutex);
      // Counted before the work is queued, so a quick save cannot bring the count to 0 before it
      // has been added.
      ++outstanding;
    }
    void leave() {
      std::lock_guard guard(mutex);
      if (--outstanding == 0) changed.notify_all();
    }
  };
  const auto group = std::make_shared<Group>();
  const auto save = [group](const Slot& slot) {
    group->enter();
    slot.queue->async([group, handle = slot.handle] {
      (void)handle->saveUserModel();
      group->leave();
    });
  };
  {
    std::lock_guard guard(lock_);
    for (const auto& [language, slot] : slots_) save(slot);
    for (const auto& [language, attempt] : pending_) {
      // A pending load holds one count of its own until it is answered. With one resident engine
      // and one load the count starts at 2; if the load succeeds, its save is added before its own
      // count is released, so the count cannot reach 0 too early. A failed or withdrawn load only
      // releases its count.
      group->enter();
      attempt->requests.push_back([group, save](std::optional<Slot> slot) {
        if (slot) save(*slot);
        group->leave();
      });
    }
  }
  std::unique_lock guard(group->mutex);
  group->changed.wait(guard, [&] { return group->outstanding == 0; });
}

// Drops the languages not in `keep`, both resident and still loading; their waiting requests are
// answered with nullopt.
void EngineRegistry::retain(const std::set<Language>& keep) {
  std::lock_guard guard(lock_);
  // Done even if zh is not resident, so that a load of it that runs on can no longer publish its
  // assets.
  if (!keep.contains(Language::zh)) revokeChineseInput();
  for (auto attempt = pending_.begin(); attempt != pending_.end();) {
    if (keep.contains(attempt->first)) {
      ++attempt;
      continue;
    }
    // The load itself runs on and is discarded when it finishes.
    const auto requests = std::move(attempt->second->requests);
    attempt = pending_.erase(attempt);
    for (const auto& request : requests) request(std::nullopt);
  }
  // Collected first because dropSlotLocked erases from `slots_`, which would invalidate the
  // iterator of the loop above.
  std::vector<Language> dropped;
  for (const auto& [language, slot] : slots_) {
    if (!keep.contains(language)) dropped.push_back(language);
  }
  for (const Language language : dropped) dropSlotLocked(language);
}

}  // namespace tolv::core
