/*
 * Drives LanguagePreparation through an environment built from plain containers, so a load
 * advances just when the test says so. A request puts work into urgent; finishLoads runs that
 * work, which either finds a scripted failure or marks the language resident, and then drains the
 * main queue. The tests afterwards read the outcome from loads, ended and log.
 */
#include "TolvType/Controller/language_preparation.h"

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Scheduling/manual_scheduler.h"

namespace tolv::app {
namespace {

using core::Language;

// The registry and the background queue, scripted: work waits until the
// test runs it, results come from the table.
struct Fixture {
  platform::ManualScheduler mainQueue;
  std::set<Language> resident;
  std::map<Language, std::string> loadFailures;

  std::deque<std::function<void()>> urgent;
  std::vector<Language> loads;
  std::vector<Language> ended;
  std::vector<std::string> log;

  // Stays below the members above: they are initialised in declaration order, and environment()
  // hands out the address of mainQueue and callbacks that write to the containers. Those callbacks
  // capture this, so a copied or moved Fixture would still write into the first one.
  LanguagePreparation preparation{environment()};

  LanguagePreparation::Environment environment() {
    LanguagePreparation::Environment e;
    e.isResident = [this](Language language) { return resident.contains(language); };
    e.loadEngine = [this](Language language) -> std::optional<std::string> {
      loads.push_back(language);
      // The table is read when the work runs, not when it is queued, and a failure leaves resident
      // untouched. Clearing the table is therefore enough to let the next attempt succeed.
      if (const auto failure = loadFailures.find(language); failure != loadFailures.end())
        return failure->second;
      resident.insert(language);
      return std::nullopt;
    };
    e.runUrgently = [this](std::function<void()> work) { urgent.push_back(std::move(work)); };
    e.mainQueue = &mainQueue;
    e.loadEnded = [this](Language language) { ended.push_back(language); };
    e.logFailure = [this](const std::string& line) { log.push_back(line); };
    return e;
  }

  // Runs the queued loads, then what they hand back to the main queue.
  void finishLoads() {
    while (!urgent.empty()) {
      // Taken off the queue before it runs, so work that queues more work cannot disturb the entry
      // being run; the loop picks the new entry up.
      auto work = std::move(urgent.front());
      urgent.pop_front();
      work();
    }
    mainQueue.runPending();
  }
};

TEST(LanguagePreparation, LoadsALanguageOnceAtATimeAndNotWhenResident) {
  Fixture f;
  f.preparation.prepareInputLanguage(Language::zh);
  f.preparation.prepareInputLanguage(Language::zh);
  EXPECT_TRUE(f.preparation.isPreparing(Language::zh));
  EXPECT_EQ(f.urgent.size(), 1U) << "a second request while loading starts no second load";

  f.finishLoads();
  EXPECT_EQ(f.loads, std::vector<Language>{Language::zh});
  EXPECT_EQ(f.ended, std::vector<Language>{Language::zh});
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
    EXPECT_EQ(f.ended, std::vector<Language>{Language::zh}) << "a failed load ends too";

    f.loadFailures.clear();
    f.preparation.prepareInputLanguage(Language::zh);
    f.finishLoads();
    // loads counts attempts, not successes: one failed and one succeeded, which makes 2.
    EXPECT_EQ(f.loads.size(), 2U);
    EXPECT_TRUE(f.resident.contains(Language::zh));
  }
}

}  // namespace
}  // namespace tolv::app
