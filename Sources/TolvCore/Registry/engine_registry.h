#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "Platform/Scheduling/serial_queue.h"
#include "TolvCore/Base/language.h"
#include "TolvCore/Base/result.h"
#include "TolvCore/Engine/chinese_model_identity.h"
#include "TolvCore/Engine/engine_handle.h"

namespace tolv::platform {
class NotificationCenter;
class Scheduler;
}  // namespace tolv::platform

namespace tolv::core {

class ChineseInputAssets;
class ImeSettings;
class NativeEngineOwner;

// The loaded engines of the process, one per input language. A language loads
// in the background on its own loader queue when something first needs it:
// its engine is opened from its pack directory, read in place, and given its
// user model, block list, candidate policy and overlays. At
// most `residentLimit` languages stay resident; the least recently used one
// is closed when another finishes loading. Work handed over for an engine runs
// on that engine's own serial queue. For Chinese, the pack's small input
// assets are published as soon as they are open, so that preedit can start
// before the full engine is ready.
//
// Every operation may be called from any thread, except that the waiting ones
// (withEngine, saveAll) must not be called on a queue of this registry, where
// they would wait for themselves.
class EngineRegistry : public std::enable_shared_from_this<EngineRegistry> {
  struct Passkey {};

 public:
  // Why a language failed to load; kept until it next loads.
  struct LoadFailure {
    Language language;
    std::string reason;
    std::filesystem::path directory;  // the language's pack directory

    const std::string& description() const { return reason; }
    friend bool operator==(const LoadFailure&, const LoadFailure&) = default;
  };

  // A resident engine. The queue is new for every load.
  struct Slot {
    std::shared_ptr<EngineHandle> handle;
    std::shared_ptr<platform::SerialQueue> queue;
    std::uint64_t directoryIdentity = 0;  // of the pack directory it was opened from
    std::int64_t loadMillis = 0;
    // The engine serves without its user model, learning nothing, while an
    // engine with the model is opened to take its place.
    bool userModelLater = false;
  };

  struct AuxCacheState {
    bool core = false;
    bool translit = false;
    friend bool operator==(const AuxCacheState&, const AuxCacheState&) = default;
  };

  // How a language is prepared; the defaults open the engine as the program
  // does, load the enabled word packs and open the pack's Chinese asset file.
  struct Collaborators {
    // Brings the pack directory up to date before it is opened; fails with
    // the reason. None by default: the packs are read where the bundle keeps
    // them, and nothing changes them while the program runs.
    std::function<Result<void, std::string>(Language)> preparePack{};
    // Opens the engine of a pack directory; null when the engine library
    // refused, with the reason in its last error.
    std::function<std::shared_ptr<EngineHandle>(Language, const std::filesystem::path& packDirectory,
                                                std::shared_ptr<ChineseInputAssets>)>
        openEngine;
    // Loads the language's overlays into a freshly opened engine.
    std::function<void(EngineHandle&)> configureOverlays;
    // Opens the Chinese input assets of the zh pack directory with its
    // identity; fails with the reason.
    std::function<Result<std::shared_ptr<ChineseInputAssets>, std::string>(
        const std::filesystem::path& packDirectory, std::uint64_t directoryIdentity)>
        openChineseInput;

    static Collaborators standard();
  };

  // What the registry reads and where it reports; the process's own by
  // default.
  struct Environment {
    std::shared_ptr<ImeSettings> settings;
    // Where the user models live; empty: "user" beside the pack root.
    std::filesystem::path userModelRoot{};
    // Where the Chinese-input-ready notification is posted from.
    platform::Scheduler* mainQueue = nullptr;
    platform::NotificationCenter* notificationCenter = nullptr;

    static Environment standard();
  };

  static constexpr std::string_view chineseInputReadyNotification =
      "cn.sarvelun.inputmethod.TolvType.chineseInputReady";

  // The main bundle's packs, read in place.
  static std::filesystem::path packsRoot();
  // "TolvType/user" in the application-support folder: the users' models.
  static std::filesystem::path userModelRoot();
  static std::shared_ptr<EngineRegistry> shared();

  // Loads nothing yet. The user models live where the environment says.
  static std::shared_ptr<EngineRegistry> make(std::filesystem::path packRoot, Collaborators collaborators,
                                              Environment environment = Environment::standard());

  EngineRegistry(Passkey, std::filesystem::path packRoot, Collaborators collaborators,
                 Environment environment);
  EngineRegistry(const EngineRegistry&) = delete;
  EngineRegistry& operator=(const EngineRegistry&) = delete;
  // Neither saves nor closes the engines; their queues finish what they hold.
  ~EngineRegistry();

  // Runs `body` with the language's engine on its engine queue, loading the
  // language first when needed, and waits for it. None when the language
  // fails to load (lastFailure says why). The body returns a value.
  template <class Body>
  auto withEngine(Language language, Body body) -> std::optional<std::invoke_result_t<Body, EngineHandle&>>;
  // The same without waiting; the body is dropped when the language fails to
  // load.
  void withEngineAsync(Language language, std::function<void(EngineHandle&)> body);
  // Runs `body` at once on the calling thread with the language's engine
  // and its user model, loading the language first when needed and waiting
  // for its user model. Does not count as use of the language when
  // resident.
  template <class Body>
  auto withModelEngine(Language language, Body body)
      -> std::optional<std::invoke_result_t<Body, EngineHandle&>>;

  // The resident engine's owner while its model is available.
  std::shared_ptr<NativeEngineOwner> nativeOwner(Language language) const;
  // The model a query of the resident engine would read now.
  std::optional<ChineseModelIdentity> queryModelIdentity(Language language) const;
  // Forwarded to the resident engine; nothing without one.
  void unlearn(Language language, std::span<const std::string> tokens,
               const std::optional<ChineseModelIdentity>& expectedModel);
  // Loads (with text) or unloads (without) an overlay of the resident
  // engine without waiting; nothing without one.
  void overlay(Language language, std::string_view overlayID, std::optional<std::string_view> text);
  // Resets the language's user model, loading the language when it is not
  // resident. The completion runs on a background queue; unavailable when the
  // language cannot be loaded.
  void resetUserModel(Language language, EngineHandle::ResetCompletion completion);

  // The published Chinese input assets while they still belong to the zh
  // pack directory as it is now.
  std::shared_ptr<ChineseInputAssets> chineseInputAssets() const;
  // Never waits: false while another thread holds the registry. True when
  // the language's engine is loaded from its pack directory as it is now.
  bool isResident(Language language) const;
  bool isPackInstalled(Language language) const;
  std::optional<LoadFailure> lastFailure(Language language) const;
  // The duration of the last successful load of each language.
  std::map<Language, std::int64_t> lastLoadMillis() const;
  AuxCacheState auxCacheState(Language language) const;

  // Queues the current candidate policy on every resident engine without
  // waiting.
  void applyRuntimeSettings();
  // Saves every resident or loading engine and waits until all are saved,
  // which is after every write queued on them before.
  void saveAll();
  // Closes every resident or loading language outside `keep`.
  void retain(const std::set<Language>& keep);

  int residentLimit() const;
  void setResidentLimit(int limit);

 private:
  using Request = std::function<void(std::optional<Slot>)>;
  // One load attempt; compared by identity.
  struct PendingLoad {
    std::uint64_t inputEpoch = 0;
    std::vector<Request> requests;
  };

  std::filesystem::path packDirectory(Language language) const;
  // The pack directory's file number; none when it cannot be read.
  static std::optional<std::uint64_t> directoryIdentity(const std::filesystem::path& directory);

  void enqueue(Language language, Request request);
  void load(Language language, const std::shared_ptr<PendingLoad>& attempt);
  // With `readUserModel` false, a user model too large to read at once is
  // left for readUserModelLater.
  Result<Slot, LoadFailure> openSlot(Language language, std::uint64_t expectedEpoch, bool readUserModel);
  // On the loader queue: opens the engine again with its user model and
  // puts it in the place of the slot that serves without it.
  void readUserModelLater(Language language, std::uint64_t directoryIdentity, std::uint64_t expectedEpoch);
  // Runs `work` at once, or on the loader queue after the user model of a
  // slot that serves without it was read.
  void afterUserModel(Language language, std::function<void()> work);
  // Waits until no user model of the language is being read.
  void waitForUserModel(Language language);
  Result<std::shared_ptr<ChineseInputAssets>, LoadFailure> chooseChineseInput(
      const std::filesystem::path& directory, std::uint64_t identity, std::uint64_t expectedEpoch);
  void finish(Language language, const std::shared_ptr<PendingLoad>& attempt,
              Result<Slot, LoadFailure> result);
  // These run under lock_.
  void touchLocked(Language language);
  void evictIfNeededLocked();
  void dropSlotLocked(Language language);
  static void closeSlot(const Slot& slot);

  // Fails, freeing `assets`, when a revocation happened since the load that
  // made them was requested.
  bool publishChineseInput(const std::shared_ptr<ChineseInputAssets>& assets, std::uint64_t expectedEpoch);
  void revokeChineseInput();

  // The resident engine that has its user model; none while it is read.
  std::shared_ptr<EngineHandle> modelEngine(Language language) const;
  // The resident engine that serves queries.
  std::shared_ptr<EngineHandle> servingEngine(Language language) const;

  const std::filesystem::path packRoot_;
  const std::filesystem::path userModelRoot_;
  const Collaborators collaborators_;
  const Environment environment_;

  mutable std::mutex lock_;
  // Guarded by lock_.
  std::map<Language, std::shared_ptr<PendingLoad>> pending_;
  std::map<Language, Slot> slots_;
  std::map<Language, LoadFailure> failures_;
  std::list<Language> lru_;  // least recently used first
  std::map<Language, std::int64_t> loadMillis_;
  int residentLimit_ = 2;

  mutable std::mutex inputLock_;
  // Guarded by inputLock_; the epoch counts revocations.
  std::shared_ptr<ChineseInputAssets> inputSlot_;
  std::uint64_t inputEpoch_ = 0;

  mutable std::mutex modelLock_;
  // Guarded by modelLock_: the handles of slots_, for lookups that must not
  // wait for a load, and the languages whose slot serves without its user
  // model.
  std::map<Language, std::shared_ptr<EngineHandle>> modelOwners_;
  std::set<Language> userModelsLater_;

  // Last, so that they finish their loads while the fields still exist.
  std::map<Language, std::unique_ptr<platform::SerialQueue>> loaders_;
};

template <class Body>
auto EngineRegistry::withEngine(Language language, Body body)
    -> std::optional<std::invoke_result_t<Body, EngineHandle&>> {
  using Value = std::invoke_result_t<Body, EngineHandle&>;
  struct Box {
    std::optional<Value> value;
    std::promise<void> done;
  };
  auto box = std::make_shared<Box>();
  auto done = box->done.get_future();
  enqueue(language, [box, &body](std::optional<Slot> slot) {
    if (!slot) {
      box->done.set_value();
      return;
    }
    // `body` outlives the task: the caller waits for it below.
    slot->queue->async([box, handle = slot->handle, &body] {
      box->value.emplace(body(*handle));
      box->done.set_value();
    });
  });
  done.wait();
  return std::move(box->value);
}

template <class Body>
auto EngineRegistry::withModelEngine(Language language, Body body)
    -> std::optional<std::invoke_result_t<Body, EngineHandle&>> {
  if (!modelEngine(language)) {
    if (!withEngine(language, [](EngineHandle&) { return true; })) return std::nullopt;
    waitForUserModel(language);
  }
  if (const auto handle = modelEngine(language)) return body(*handle);
  return std::nullopt;
}

}  // namespace tolv::core
