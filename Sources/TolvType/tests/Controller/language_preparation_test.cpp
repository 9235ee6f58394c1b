#include "TolvType/Controller/language_preparation.h"

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/manual_scheduler.h"

namespace tolv::app {
namespace {

using core::Language;

// The registry, the bundle and the two background queues, scripted: work
// waits until the test runs it, results come from the tables.
struct Fixture {
  platform::ManualScheduler mainQueue;
  Language current = Language::zh;
  std::set<Language> bundled{Language::mvf, Language::zh, Language::bo};
  std::vector<Language> bundleOrder{Language::mvf, Language::zh, Language::bo};
  std::set<Language> resident;
  std::map<Language, std::string> loadFailures;
  std::map<Language, std::string> installFailures;
  bool tasksQueued = true;

  std::deque<std::function<void()>> urgent;
  std::deque<std::function<void()>> background;
  std::vector<Language> loads;
  std::vector<Language> installs;
  std::vector<std::string> log;

  LanguagePreparation preparation{environment()};

  LanguagePreparation::Environment environment() {
    LanguagePreparation::Environment e;
    e.inputLanguage = [this] { return current; };
    e.hasBundledPack = [this](Language language) { return bundled.contains(language); };
    e.isResident = [this](Language language) { return resident.contains(language); };
    e.loadEngine = [this](Language language) -> std::optional<std::string> {
      loads.push_back(language);
      if (const auto failure = loadFailures.find(language); failure != loadFailures.end())
        return failure->second;
      resident.insert(language);
      return std::nullopt;
    };
    e.bundledLanguages = [this] { return bundleOrder; };
    e.installPack = [this](Language language) -> std::optional<std::string> {
      installs.push_back(language);
      if (const auto failure = installFailures.find(language); failure != installFailures.end())
        return failure->second;
      return std::nullopt;
    };
    e.runUrgently = [this](std::function<void()> work) { urgent.push_back(std::move(work)); };
    e.runInBackground = [this](std::function<void()> work) { background.push_back(std::move(work)); };
    e.mainQueue = &mainQueue;
    e.startUpTasksQueued = [this] { return tasksQueued; };
    e.logFailure = [this](const std::string& line) { log.push_back(line); };
    return e;
  }

  // Runs the queued loads, then what they hand back to the main queue.
  void finishLoads() {
    while (!urgent.empty()) {
      auto work = std::move(urgent.front());
      urgent.pop_front();
      work();
    }
    mainQueue.runPending();
  }
  void finishInstalls() {
    while (!background.empty()) {
      auto work = std::move(background.front());
      background.pop_front();
      work();
    }
  }
};

TEST(LanguagePreparation, LoadsALanguageOnceAtATimeAndNotWhenResident) {
  Fixture f;
  f.tasksQueued = false;
  f.preparation.prepareInputLanguage(Language::zh);
  f.preparation.prepareInputLanguage(Language::zh);
  EXPECT_TRUE(f.preparation.isPreparing(Language::zh));
  EXPECT_EQ(f.urgent.size(), 1U) << "a second request while loading starts no second load";

  f.finishLoads();
  EXPECT_EQ(f.loads, std::vector<Language>{Language::zh});
  EXPECT_FALSE(f.preparation.isPreparing(Language::zh));
  f.preparation.prepareInputLanguage(Language::zh);
  EXPECT_TRUE(f.urgent.empty()) << "a resident engine is not loaded again";
  EXPECT_TRUE(f.log.empty());
}

TEST(LanguagePreparation, AFailedLoadIsLoggedAndALaterRequestRetries) {
  const struct {
    const char* reason;
    const char* line;
  } cases[] = {
      {"词库目录不存在", "[TolvType] zh 词库装载失败：词库目录不存在"},
      {"", "[TolvType] zh 词库装载失败：词库不可用"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Fixture f;
    f.loadFailures[Language::zh] = c.reason;
    f.preparation.prepareInputLanguage(Language::zh);
    f.finishLoads();
    EXPECT_EQ(f.log, std::vector<std::string>{c.line});
    EXPECT_FALSE(f.preparation.otherLanguagesStarted())
        << "only a successful load goes on to the other packs";

    f.loadFailures.clear();
    f.preparation.prepareInputLanguage(Language::zh);
    f.finishLoads();
    EXPECT_EQ(f.loads.size(), 2U);
    EXPECT_TRUE(f.preparation.otherLanguagesStarted());
  }
}

TEST(LanguagePreparation, OtherPacksWaitForTheStartUpTasksAndTheCurrentEngine) {
  Fixture f;
  f.tasksQueued = false;
  f.preparation.prepareOtherLanguagesIfReady();
  EXPECT_FALSE(f.preparation.otherLanguagesStarted()) << "not before the start-up tasks";

  f.tasksQueued = true;
  f.preparation.prepareOtherLanguagesIfReady();
  EXPECT_FALSE(f.preparation.otherLanguagesStarted())
      << "not before the current language's engine is resident";

  // The successful load asks again.
  f.preparation.prepareInputLanguage(Language::zh);
  f.finishLoads();
  ASSERT_TRUE(f.preparation.otherLanguagesStarted());
  f.finishInstalls();
  EXPECT_EQ(f.installs, (std::vector<Language>{Language::mvf, Language::bo})) << "never the current language";

  f.preparation.prepareOtherLanguagesIfReady();
  f.finishInstalls();
  EXPECT_EQ(f.installs.size(), 2U) << "once per process";
}

TEST(LanguagePreparation, OtherPacksGoOnAtOnceWithoutABundledPackAndPastFailures) {
  Fixture f;
  f.current = Language::ug;  // the bundle has no pack for it: nothing to wait for
  f.installFailures[Language::mvf] = "磁盘已满";
  f.preparation.prepareOtherLanguagesIfReady();
  f.finishInstalls();
  EXPECT_EQ(f.installs, (std::vector<Language>{Language::mvf, Language::zh, Language::bo}));
  EXPECT_EQ(f.log, std::vector<std::string>{"[TolvType] mvf 词库准备失败：磁盘已满"});
}

}  // namespace
}  // namespace tolv::app
