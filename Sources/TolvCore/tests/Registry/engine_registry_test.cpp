// The engine registry over pack directories of the language folders the build
// makes, with the engine library underneath.
#include "TolvCore/Registry/engine_registry.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "Platform/Notifications/notification_center.h"
#include "Platform/Scheduling/manual_scheduler.h"
#include "Platform/Settings/user_defaults.h"
#include "TolvCore/Engine/chinese_input_assets.h"
#include "TolvCore/Engine/native_engine_owner.h"
#include "TolvCore/Foundation/log.h"
#include "TolvCore/Registry/language_preparation.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvCore/tests/Registry/fake_chinese_input.h"
#include "TolvCore/tests/Registry/small_chinese_pack.h"
#include "TolvCore/tests/recording_log.h"

namespace tolv::core {
namespace {

namespace fs = std::filesystem;

// The build puts one folder per language code here. Tests link to these files and never write to
// them.
const fs::path kLangdata = TOLV_TEST_LANGDATA;

// Holds a language's pack preparation until released, and tells when a load
// has reached it.
class Gate {
 public:
  // Runs on the thread that loads. It records the arrival before it blocks, and since nothing
  // closes the gate again, every pass after a release goes straight through.
  void pass() {
    std::unique_lock guard(mutex_);
    reached_ = true;
    changed_.notify_all();
    changed_.wait(guard, [&] { return open_; });
  }
  // Returns at once if the load has already arrived, so it does not matter which thread gets here
  // first.
  void waitReached() {
    std::unique_lock guard(mutex_);
    changed_.wait(guard, [&] { return reached_; });
  }
  // May come before or after the load arrives. There is no timeout in pass, so a gate that has
  // been reached must be released or its loading thread stays blocked.
  void release() {
    std::lock_guard guard(mutex_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  // Guards both flags. They are set under it and checked by the waits under it, so no wake-up is
  // lost between a check and the wait.
  std::mutex mutex_;
  std::condition_variable changed_;
  bool reached_ = false;
  bool open_ = false;
};

// Waits until the owner, asked to close on its engine's queue, has closed.
void waitClosed(NativeEngineOwner& owner) {
  // The request to close is made on another queue, so the ticket may not exist yet when this is
  // called; it is polled for up to 30 seconds.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!owner.closeTicket() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const auto ticket = owner.closeTicket();
  ASSERT_NE(ticket, nullptr) << "the owner was never asked to close";
  (void)owner.wait(ticket);
  // Waiting for the ticket is not enough to tell the outcome, so a query confirms that the owner
  // now refuses with the closed code.
  EXPECT_EQ(owner.query().error().code, NativeEngineOwner::Failure::closed().code);
}

class EngineRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* code : {"latin", "mn_cyrl", "bo"}) {
      // Skipping in SetUp also skips the test body, so a build without language data reports
      // skipped tests rather than failures.
      if (!fs::exists(kLangdata / code)) GTEST_SKIP() << "the language folders were not built";
    }
    ASSERT_TRUE(scratch.isValid());
    root = fs::path(scratch.path().toStdString());
    packs = root / "packs";
    // Only these three packs exist at first. The tests of failing loads rely on the others being
    // absent, and the Chinese tests make their own "zh" folder.
    for (const Language language : {Language::latin, Language::mnCyrl, Language::bo})
      linkPack(language, packs);
    settings =
        std::make_shared<ImeSettings>(platform::UserDefaults::atFile(root / "defaults.json"), false, &center);
    center.addObserver(std::string(EngineRegistry::chineseInputReadyNotification), nullptr,
                       [this](const platform::Notification& posted) { ready.push_back(posted); });
  }

  // A pack directory of the built folder: a new folder, so with an identity
  // of its own, whose files link to the built ones.
  static void linkPack(Language language, const fs::path& packRoot, std::string_view name = {}) {
    // A name other than the language code stages a pack beside the live one, as "latin.staged",
    // ready to be renamed into place.
    const fs::path directory = packRoot / (name.empty() ? languageCode(language) : name);
    fs::create_directories(directory);
    for (const auto& entry : fs::directory_iterator(kLangdata / languageCode(language))) {
      fs::create_symlink(entry.path(), directory / entry.path().filename());
    }
  }

  // The collaborators capture this fixture, so a registry must not outlive it; each test holds its
  // registry in a local variable, which goes first.
  std::shared_ptr<EngineRegistry> makeRegistry() {
    EngineRegistry::Collaborators collaborators{
        .preparePack = [this](Language language) -> Result<void, std::string> {
          // The gate and the failure are copied out under the lock, and the gate is passed only
          // after the lock is released. Waiting with the lock held would block the counters and
          // the loads of other languages.
          std::shared_ptr<Gate> gate;
          std::optional<std::string> failure;
          {
            std::lock_guard guard(mutex);
            // Counted before the gate, so a load that is being held already shows in the count.
            ++prepared[language];
            if (const auto found = gates.find(language); found != gates.end()) gate = found->second;
            if (const auto found = prepareFailures.find(language); found != prepareFailures.end()) {
              failure = found->second;
            }
          }
          if (gate) gate->pass();
          if (failure) return *failure;
          return {};
        },
        .openEngine =
            [this](Language language, const fs::path& directory, std::shared_ptr<ChineseInputAssets> assets) {
              std::shared_ptr<Gate> gate;
              {
                std::lock_guard guard(mutex);
                // Counted before the refusal, so refused openings are included.
                ++opened[language];
                if (refusedOpens.contains(language)) return std::shared_ptr<EngineHandle>();
                // Holds exactly the second opening of a language. The first goes through, so the
                // language can serve while its second engine waits.
                if (const auto found = secondOpenGates.find(language);
                    found != secondOpenGates.end() && opened[language] == 2) {
                  gate = found->second;
                }
              }
              if (gate) gate->pass();
              return LanguagePreparation::openEngine(language, directory, std::move(assets));
            },
        .configureOverlays = [](EngineHandle&) {},
        .openChineseInput = [this](const fs::path& directory, std::uint64_t identity)
            -> Result<std::shared_ptr<ChineseInputAssets>, std::string> {
          std::shared_ptr<Gate> gate;
          {
            std::lock_guard guard(mutex);
            // Taking the gate out makes it hold one opening only; a later load finds none and runs
            // on while the first is still held.
            gate = std::exchange(assetGate, nullptr);
          }
          if (gate) gate->pass();
          if (!fakeChineseInput) return LanguagePreparation::openChineseInput(directory, identity);
          auto assets = ChineseInputAssets::open(directory, identity, std::string(64, 'a'), std::nullopt,
                                                 testing::fakeChineseInput());
          if (!assets) return std::string("unexpected refusal");
          std::lock_guard guard(mutex);
          // Keeps a reference of its own, so a test can still ask assets that the registry refused
          // or revoked whether they are available.
          openedAssets.push_back(assets.value());
          return std::move(assets).value();
        },
    };
    // The registry gets the fixture's manual queue and notification center, so whatever it sends
    // to the main queue waits until the test runs it.
    return EngineRegistry::make(
        packs, std::move(collaborators),
        {.settings = settings, .mainQueue = &mainQueue, .notificationCenter = &center});
  }

  // Must be called before the load is requested. The gate stays in the map, so later loads of the
  // language meet it too and pass once it has been released.
  std::shared_ptr<Gate> gate(Language language) {
    std::lock_guard guard(mutex);
    return gates[language] = std::make_shared<Gate>();
  }
  int preparedCount(Language language) {
    std::lock_guard guard(mutex);
    return prepared[language];
  }
  int openedCount(Language language) {
    std::lock_guard guard(mutex);
    return opened[language];
  }

  // Runs a query on the language's engine and answers whether it loaded.
  static bool use(EngineRegistry& registry, Language language) {
    // A failed load gives an empty optional, which never equals a language, so the comparison
    // answers false without a separate check.
    return registry.withEngine(language, [](EngineHandle& handle) { return handle.language(); }) == language;
  }
  // isResident answers false while a load still finishes under the
  // registry's lock; this waits for the lock first.
  static bool resident(EngineRegistry& registry, Language language) {
    (void)registry.lastLoadMillis();
    return registry.isResident(language);
  }

  // Declared before the settings, whose file lies inside it, so the directory is removed after
  // they are destroyed.
  QTemporaryDir scratch;
  fs::path root;
  fs::path packs;
  // Declared before the settings, which are given its address, so that it is destroyed after them.
  platform::NotificationCenter center;
  // Runs nothing by itself: queued work waits for runPending, so a test decides when announcements
  // go out.
  platform::ManualScheduler mainQueue;
  std::shared_ptr<ImeSettings> settings;
  std::vector<platform::Notification> ready;

  std::mutex mutex;
  std::map<Language, std::shared_ptr<Gate>> gates;
  std::map<Language, std::string> prepareFailures;
  std::map<Language, int> prepared;
  std::map<Language, int> opened;
  std::set<Language> refusedOpens;
  // Hold each language's second engine opening.
  std::map<Language, std::shared_ptr<Gate>> secondOpenGates;
  // Chinese input assets of the stand-in library, for the built zh folder.
  bool fakeChineseInput = true;
  // Holds the next opening of Chinese input assets.
  std::shared_ptr<Gate> assetGate;
  // In the order of opening, including assets that were opened but never published.
  std::vector<std::shared_ptr<ChineseInputAssets>> openedAssets;
};

TEST_F(EngineRegistryTest, ClosesTheLeastRecentlyUsedLanguageOnceAThirdHasLoaded) {
  const auto registry = makeRegistry();
  ASSERT_EQ(registry->residentLimit(), 2);
  ASSERT_TRUE(use(*registry, Language::latin));
  ASSERT_TRUE(use(*registry, Language::mnCyrl));
  // Using latin again leaves mn_cyrl as the least recently used, although it was loaded last.
  // Eviction by age of loading would close latin instead.
  ASSERT_TRUE(use(*registry, Language::latin));
  // Lookups through the resident engine run at once and are no use of it.
  const auto caller = std::this_thread::get_id();
  // Getting the caller's own thread id back shows that the lookup ran on the calling thread. If it
  // counted as a use, loading bo below would evict latin rather than mn_cyrl.
  EXPECT_EQ(
      registry->withModelEngine(Language::mnCyrl, [](EngineHandle&) { return std::this_thread::get_id(); }),
      caller);
  // Held here so that the closing can be followed after the registry has let go of the owner.
  const auto mnCyrlOwner = registry->nativeOwner(Language::mnCyrl);
  ASSERT_NE(mnCyrlOwner, nullptr);
  EXPECT_TRUE(registry->queryModelIdentity(Language::mnCyrl));

  ASSERT_TRUE(use(*registry, Language::bo));
  EXPECT_TRUE(resident(*registry, Language::latin));
  EXPECT_TRUE(resident(*registry, Language::bo));
  EXPECT_FALSE(resident(*registry, Language::mnCyrl));
  EXPECT_EQ(registry->nativeOwner(Language::mnCyrl), nullptr);
  EXPECT_EQ(registry->queryModelIdentity(Language::mnCyrl), std::nullopt);
  // The registry forgets the language at once, but its engine closes later on its own queue, so
  // this has to wait.
  waitClosed(*mnCyrlOwner);
  EXPECT_EQ(registry->lastLoadMillis().size(), 3U) << "an evicted language keeps its load time";

  // It loads again on its next use, which evicts the next least recently used.
  ASSERT_TRUE(use(*registry, Language::mnCyrl));
  EXPECT_EQ(preparedCount(Language::mnCyrl), 2);
  // The last uses ran latin, bo, mn_cyrl, so this time latin is the one to go.
  EXPECT_FALSE(resident(*registry, Language::latin));
  EXPECT_TRUE(resident(*registry, Language::bo));
  EXPECT_TRUE(resident(*registry, Language::mnCyrl));
}

TEST_F(EngineRegistryTest, TwoThreadsAskingForOneLanguageShareOneLoad) {
  const auto registry = makeRegistry();
  // Set before either thread starts, so the first request is certain to stop in the middle of its
  // load.
  const auto held = gate(Language::latin);
  std::promise<const EngineHandle*> first;
  std::thread asker([&] {
    first.set_value(registry->withEngine(Language::latin, [](EngineHandle& handle) { return &handle; })
                        .value_or(nullptr));
  });
  held->waitReached();
  std::promise<const EngineHandle*> second;
  std::thread other([&] {
    registry->withEngineAsync(Language::latin,
                              [&second](EngineHandle& handle) { second.set_value(&handle); });
  });
  // The load is still held here, so this join returns only because the asynchronous request does
  // not wait for it.
  other.join();
  held->release();
  asker.join();

  // Equal addresses mean that both callers got the same engine. Taking the second value also waits
  // for the asynchronous callback, which writes to a promise on this stack.
  EXPECT_EQ(first.get_future().get(), second.get_future().get());
  EXPECT_EQ(preparedCount(Language::latin), 1);
  EXPECT_EQ(openedCount(Language::latin), 1);
}

TEST_F(EngineRegistryTest, ALanguageReinstalledOnDiskIsLoadedAgain) {
  const auto registry = makeRegistry();
  ASSERT_TRUE(use(*registry, Language::latin));
  // Keeps the replaced engine's owner for comparison and for watching it close.
  const auto before = registry->nativeOwner(Language::latin);
  ASSERT_TRUE(resident(*registry, Language::latin));

  // An installation swaps a freshly extracted directory into place.
  linkPack(Language::latin, packs, "latin.staged");
  fs::remove_all(packs / "latin");
  fs::rename(packs / "latin.staged", packs / "latin");
  // Noticed without any new request: the loaded engine no longer belongs to the directory now in
  // place.
  EXPECT_FALSE(resident(*registry, Language::latin));

  ASSERT_TRUE(use(*registry, Language::latin));
  EXPECT_TRUE(resident(*registry, Language::latin));
  EXPECT_EQ(openedCount(Language::latin), 2);
  EXPECT_NE(registry->nativeOwner(Language::latin), before);
  waitClosed(*before);
}

TEST_F(EngineRegistryTest, SaveAllWaitsForALoadInProgress) {
  const auto registry = makeRegistry();
  const auto held = gate(Language::bo);
  registry->withEngineAsync(Language::bo, [](EngineHandle&) {});
  held->waitReached();

  std::atomic<bool> residentWhenSaved = false;
  // Saving blocks while the load is held, so it needs a thread of its own; on this one the release
  // below would never be reached.
  std::thread saver([&] {
    registry->saveAll();
    residentWhenSaved = resident(*registry, Language::bo);
  });
  // The saver may begin before or after this. In either order saveAll returns only once the load
  // is over, so bo is resident by then.
  held->release();
  saver.join();
  EXPECT_TRUE(residentWhenSaved);
}

TEST_F(EngineRegistryTest, AFailedLoadIsRecordedUntilALoadSucceeds) {
  const auto registry = makeRegistry();
  // No "ug" folder exists, so the query is never run and the answer is empty.
  EXPECT_EQ(registry->withEngine(Language::ug, [](EngineHandle&) { return true; }), std::nullopt);
  const auto missing = registry->lastFailure(Language::ug);
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->language, Language::ug);
  EXPECT_EQ(missing->directory, packs / "ug");
  // The text looked for says that something does not exist; reasons are written in Chinese.
  EXPECT_NE(missing->reason.find("不存在"), std::string::npos) << missing->reason;
  EXPECT_FALSE(use(*registry, Language::ug));
  EXPECT_EQ(preparedCount(Language::ug), 2) << "every request without a slot tries again";
  EXPECT_FALSE(registry->isPackInstalled(Language::ug));

  {
    std::lock_guard guard(mutex);
    prepareFailures[Language::bo] = "安装失败";
  }
  EXPECT_FALSE(use(*registry, Language::bo));
  // The reason given by the preparation reaches the record word for word.
  EXPECT_EQ(registry->lastFailure(Language::bo)->reason, "安装失败");
  // A failed preparation ends the load before an engine is opened.
  EXPECT_EQ(openedCount(Language::bo), 0);
  {
    std::lock_guard guard(mutex);
    prepareFailures.clear();
  }
  EXPECT_TRUE(use(*registry, Language::bo));
  // The successful load clears the earlier record instead of leaving it beside a working language.
  EXPECT_EQ(registry->lastFailure(Language::bo), std::nullopt);
  EXPECT_TRUE(registry->isPackInstalled(Language::bo));
}

// A learned-word file the engine refuses no longer keeps the language from
// loading, now or at any later load: it is moved aside and the log says where.
TEST_F(EngineRegistryTest, ALanguageWhoseLearnedFileIsRefusedLoadsAndTheLogSaysWhereTheFileWent) {
  const fs::path learned = root / "user" / "mn_cyrl_user.json";
  fs::create_directories(learned.parent_path());
  // The JSON object is cut off before its closing brace, so it cannot be parsed.
  std::ofstream(learned) << "{\"v\": 2";
  const auto log = std::make_shared<testing::RecordingLog>();
  // The log is shared by the whole process, so the recorder goes in before the load and is taken
  // out again right after it; otherwise later tests would write to it.
  Log::useSystemLog(log);
  const auto registry = makeRegistry();
  EXPECT_TRUE(use(*registry, Language::mnCyrl));
  Log::useSystemLog(nullptr);
  EXPECT_EQ(registry->lastFailure(Language::mnCyrl), std::nullopt);
  // The refused file keeps its contents under its full old name with ".corrupt" added, here
  // "mn_cyrl_user.json.corrupt".
  const std::string aside = learned.string() + ".corrupt";
  EXPECT_TRUE(fs::exists(aside));
  const auto messages = log->take();
  EXPECT_TRUE(std::ranges::any_of(messages, [&](const std::string& message) {
    return message.starts_with("[TolvType] mn_cyrl 学习记录文件无法读取") &&
           message.find("已移到 " + aside + "；") != std::string::npos;
  })) << ::testing::PrintToString(messages);
}

// A learned-word file too large to read before the first key: the language
// serves at once without it, learning nothing, while a second engine reads
// it; what asks for the user model meanwhile (a reset, a backup's snapshot)
// waits for that engine and acts on the model read.
TEST_F(EngineRegistryTest, ALargeLearnedFileIsReadWhileTheLanguageAlreadyServes) {
  // Pads the word table with filler entries until it reaches 1 << 20, or 1048576, bytes, which
  // makes the file too large to be read before the first key. The word under test weighs 1000
  // against 0.5 for each filler.
  const auto write = [&](Language language, const std::string& word) {
    std::string uni = "\"" + word + "\": 1000";
    for (int filler = 0; uni.size() < (std::size_t{1} << 20); ++filler)
      uni += ", \"filler" + std::to_string(filler) + "\": 0.5";
    const fs::path file = root / "user" / (std::string(languageCode(language)) + "_user.json");
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "{\"v\": 1, \"lang\": \"" << languageCode(language) << "\", \"n\": 1, \"uni\": {" << uni
                        << "}, \"bi\": {}}";
  };
  // Tells whether the engine completes a prefix to the word, which for the made-up word here
  // depends on the learned file having been read.
  const auto offers = [](EngineHandle& handle, std::string_view prefix, std::string_view word) {
    const auto rows = handle.complete(prefix, {}, 20);
    return std::ranges::any_of(rows, [&](const Candidate& row) { return row.word == word; });
  };
  write(Language::latin, "zyzzyvaqq");
  write(Language::mnCyrl, "щщщэээ");
  const auto latinGate = std::make_shared<Gate>();
  const auto mongolianGate = std::make_shared<Gate>();
  // Set before the registry is made, so that neither second engine can open before the checks
  // below have run.
  secondOpenGates = {{Language::latin, latinGate}, {Language::mnCyrl, mongolianGate}};
  const auto registry = makeRegistry();

  for (const Language language : {Language::latin, Language::mnCyrl}) EXPECT_TRUE(use(*registry, language));
  // Both second openings are now known to be under way and held, so what follows really happens
  // during the reading.
  latinGate->waitReached();
  mongolianGate->waitReached();
  // The engine answers, so latin serves, but it does not know the learned word yet.
  EXPECT_EQ(registry->withEngine(Language::latin,
                                 [&](EngineHandle& handle) { return offers(handle, "zyzzyvaq", "zyzzyvaqq"); }),
            false);
  // Requested while the file is still being read. The reset has to apply to the model that comes
  // from the file, or the old words would return with the second engine.
  std::promise<bool> reset;
  registry->resetUserModel(Language::mnCyrl, [&](Result<void, EngineHandle::ModelError> result) {
    reset.set_value(result.ok());
  });
  // Blocks until the second engine is there, so it runs on a thread of its own while this one goes
  // on to open the gates.
  auto backup = std::async(std::launch::async, [&] {
    return registry->withModelEngine(Language::latin,
                                     [](EngineHandle& handle) { return handle.userSnapshot().value_or(""); });
  });
  // Fails only if the snapshot was answered while the reading was held; a slow machine times out
  // as well.
  EXPECT_EQ(backup.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);

  latinGate->release();
  mongolianGate->release();
  EXPECT_NE(backup.get().value_or("").find("zyzzyvaqq"), std::string::npos);
  // Waits for the reset to finish, which the snapshot checked at the end depends on.
  EXPECT_TRUE(reset.get_future().get());
  EXPECT_EQ(registry->withEngine(Language::latin,
                                 [&](EngineHandle& handle) { return offers(handle, "zyzzyvaq", "zyzzyvaqq"); }),
            true);
  // The word was in the file, so its absence shows that the reset acted after the reading and not
  // on the empty first model.
  EXPECT_EQ(registry->withModelEngine(Language::mnCyrl,
                                      [](EngineHandle& handle) { return handle.userSnapshot().value_or(""); })
                .value_or("")
                .find("щщщэээ"),
            std::string::npos);
}

TEST_F(EngineRegistryTest, ResettingALanguageThatCannotLoadReportsUnavailable) {
  const auto registry = makeRegistry();
  std::promise<Result<void, EngineHandle::ModelError>> outcome;
  // No pack exists for this language. The callback must still be called, with an error, because
  // the wait below has no time limit.
  registry->resetUserModel(Language::kkArab, [&](Result<void, EngineHandle::ModelError> result) {
    outcome.set_value(std::move(result));
  });
  const auto result = outcome.get_future().get();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), EngineHandle::ModelError(ChineseQueryFailure::unavailable));
}

TEST_F(EngineRegistryTest, EnginesFollowTheSettingsPolicyAtLoadAndAfterAChange) {
  // Changed before the registry exists, so the first load already has to follow it and leave fuzzy
  // recall out.
  settings->set(SettingsKey::typoCorrection, false);
  const auto registry = makeRegistry();
  ASSERT_FALSE(fs::exists(root / "user"));
  const auto recallFlags = [&] {
    return registry->withEngine(Language::mnCyrl, [](EngineHandle& handle) { return handle.recallFlags(); });
  };
  EXPECT_EQ(recallFlags(), settings->recallFlags());
  EXPECT_FALSE(settings->recallFlags().contains(RecallFlags::fuzzy));
  EXPECT_TRUE(fs::is_directory(root / "user")) << "made for the user model";

  settings->set(SettingsKey::typoCorrection, true);
  // Flips the value whatever its default is, so the flags expected below differ from the default
  // in this setting.
  settings->set(SettingsKey::morphRecall, !settings->get(SettingsKey::morphRecall));
  // Hands the changed settings to the engines; the flags are then read from the engine itself and
  // compared with the policy.
  registry->applyRuntimeSettings();
  EXPECT_EQ(recallFlags(), settings->recallFlags());
  EXPECT_TRUE(registry->auxCacheState(Language::mnCyrl).core);
}

// The Chinese engine takes seconds to open: one test walks its publication.
TEST_F(EngineRegistryTest, ChineseInputFromALoadRequestedBeforeARevocationIsNeverPublished) {
  if (!fs::exists(kLangdata / "zh")) GTEST_SKIP() << "the zh folder was not built";
  linkPack(Language::zh, packs);
  const auto registry = makeRegistry();

  // Chinese is dropped while its load opens the assets: the callers are
  // answered at once, and the load may not publish what it opened.
  const auto held = std::make_shared<Gate>();
  {
    std::lock_guard guard(mutex);
    assetGate = held;
  }
  std::optional<bool> withdrawn;
  std::thread asker([&] { withdrawn = use(*registry, Language::zh); });
  held->waitReached();
  // Chinese is not in the set to keep, so it is dropped while its assets are still being opened.
  registry->retain({Language::latin});
  // Returns although the gate is still closed: the waiting caller is answered without the load
  // having to end.
  asker.join();
  // False, and not empty, shows that the request was made and answered without an engine.
  EXPECT_EQ(withdrawn, false);
  held->release();

  // The next load, queued behind the withdrawn one, publishes.
  ASSERT_TRUE(use(*registry, Language::zh));
  // The first assets belong to the withdrawn load and the second to the one after it; only the
  // second may be published.
  ASSERT_EQ(openedAssets.size(), 2U);
  EXPECT_FALSE(openedAssets[0]->isAvailable()) << "refused assets are freed";
  EXPECT_EQ(openedCount(Language::zh), 1) << "the withdrawn load stopped before opening the engine";
  EXPECT_EQ(registry->lastFailure(Language::zh), std::nullopt) << "a withdrawn load records nothing";
  const auto assets = registry->chineseInputAssets();
  ASSERT_EQ(assets, openedAssets[1]);
  // The engine holds the very assets the registry publishes, not a second copy opened for itself.
  EXPECT_EQ(registry->withModelEngine(Language::zh,
                                      [](EngineHandle& handle) { return handle.chineseInputAssets(); }),
            assets);
  mainQueue.runPending();
  // One announcement for two openings: the withdrawn load queued nothing that was delivered. Its
  // generation matches the published assets, so an observer can tell which ones are meant.
  ASSERT_EQ(ready.size(), 1U);
  EXPECT_EQ(ready[0].object, registry.get());
  EXPECT_EQ(ready[0].userInfo.at("generation"),
            assets->identity().generation.toString(QUuid::WithoutBraces).toStdString());

  // Evicting Chinese revokes its assets.
  registry->setResidentLimit(1);
  ASSERT_TRUE(use(*registry, Language::latin));
  EXPECT_FALSE(resident(*registry, Language::zh));
  EXPECT_EQ(registry->chineseInputAssets(), nullptr);
  EXPECT_FALSE(assets->isAvailable());
}

TEST_F(EngineRegistryTest, AssetsPublishedBeforeTheChineseEngineFailsToOpenStayPublished) {
  fs::create_directories(packs / "zh");
  // Assets are opened before the engine, so this refusal strikes when they are already published.
  refusedOpens.insert(Language::zh);
  const auto registry = makeRegistry();
  EXPECT_FALSE(use(*registry, Language::zh));
  const auto failure = registry->lastFailure(Language::zh);
  ASSERT_TRUE(failure);
  EXPECT_FALSE(failure->reason.empty());
  ASSERT_EQ(openedAssets.size(), 1U);
  EXPECT_EQ(registry->chineseInputAssets(), openedAssets[0]) << "preedit works before the engine does";
}

TEST_F(EngineRegistryTest, AChinesePackPublishesItsAssetFileOrElseTheEnginesOwnAssets) {
  fakeChineseInput = false;
  const std::string digest = testing::makeSmallChinesePack(packs / "zh");
  const auto registry = makeRegistry();
  // Analyzes a short pinyin input and returns the generation of the assets the page was made with.
  // On failure it returns a null id, so the comparisons that use it fail too.
  const auto pageGeneration = [&] {
    return registry->withModelEngine(Language::zh, [](EngineHandle& handle) {
      const auto page = handle.zhAnalyze({"xian", 0, 0, false, {}, 2, false, 3}, std::nullopt, nullptr);
      EXPECT_TRUE(page) << page.error().description();
      return page ? page->inputGeneration : QUuid();
    });
  };

  ASSERT_TRUE(use(*registry, Language::zh));
  const auto fromFile = registry->chineseInputAssets();
  ASSERT_NE(fromFile, nullptr);
  EXPECT_EQ(fromFile->identity().installedSHA256, digest);
  EXPECT_EQ(pageGeneration(), fromFile->identity().generation)
      << "the engine composes with the published assets";

  // Reinstalled without its asset file, the pack still loads, with assets
  // derived from its engine.
  testing::makeSmallChinesePack(packs / "zh.staged");
  fs::remove(packs / "zh.staged" / ChineseInputAssets::kAssetFile);
  fs::remove_all(packs / "zh");
  fs::rename(packs / "zh.staged", packs / "zh");
  // Withdrawn as soon as the directory is replaced, before any request loads the new pack.
  EXPECT_EQ(registry->chineseInputAssets(), nullptr) << "published for the pack that was replaced";
  ASSERT_TRUE(use(*registry, Language::zh));
  const auto derived = registry->chineseInputAssets();
  ASSERT_NE(derived, nullptr);
  // Derived assets come from no installed file, so they have no digest; an empty one tells them
  // from assets read from a file.
  EXPECT_TRUE(derived->identity().installedSHA256.empty());
  EXPECT_EQ(pageGeneration(), derived->identity().generation);
  // Freed by the registry even though this test still holds a reference to them.
  EXPECT_FALSE(fromFile->isAvailable()) << "replaced assets are freed";
  // Two sets of assets have been published before the queue runs for the first time. The first is
  // no longer current, so only the second is announced.
  mainQueue.runPending();
  ASSERT_EQ(ready.size(), 1U) << "only assets still published when the main queue runs are announced";
  EXPECT_EQ(ready[0].userInfo.at("generation"),
            derived->identity().generation.toString(QUuid::WithoutBraces).toStdString());

  // An asset file changed after the install no longer has the digest its
  // manifest recorded: it is refused, and the engine's own assets serve.
  testing::makeSmallChinesePack(packs / "zh.staged");
  {
    // Opened for reading as well as writing because opening for writing alone would empty the
    // file.
    std::fstream file(packs / "zh.staged" / ChineseInputAssets::kAssetFile,
                      std::ios::in | std::ios::out | std::ios::binary);
    // Overwrites the last byte in place, so the length stays the same and only the digest can give
    // the change away. The stream closes with this block, before the pack is moved into place.
    file.seekp(-1, std::ios::end);
    file.put('\x7f');
  }
  fs::remove_all(packs / "zh");
  fs::rename(packs / "zh.staged", packs / "zh");
  // The load succeeds all the same: a refused asset file costs the pack its own assets, not the
  // language.
  ASSERT_TRUE(use(*registry, Language::zh));
  const auto afterChange = registry->chineseInputAssets();
  ASSERT_NE(afterChange, nullptr);
  EXPECT_TRUE(afterChange->identity().installedSHA256.empty()) << "derived from the engine";
}

}  // namespace
}  // namespace tolv::core
