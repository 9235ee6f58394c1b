/*
 * Checks when InputServiceFeatures queues its start-up tasks, what they run and how later settings
 * changes are passed on. The Environment made by Fixture replaces the outside services with
 * functions that write a name to `calls`; time comes from a ManualScheduler, and idle blocks wait
 * in idleLists. A test moves step by step: enable the source, start the features, run the idle
 * passes, advance the clock, then compare the recorded calls. No event loop or real time is
 * involved, so order and counts are exact.
 */
#include "TolvType/Controller/input_service_features.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Scheduling/manual_scheduler.h"

namespace tolv::app {
namespace {

using namespace std::chrono_literals;

// The desktop's input sources, the idle passes of the main loop and every
// service a task starts, scripted; `calls` records what ran.
struct Fixture {
  platform::ManualScheduler mainQueue;
  std::optional<bool> sourceEnabled = false;
  bool emojiPanelEnabled = true;
  std::function<void()> sourcesChanged;  // the enabled-sources observation, while it lasts
  int observations = 0;
  std::vector<std::vector<std::function<void()>>> idleLists;
  std::vector<std::string> calls;

  // Declared last because environment() binds to the members above, which must be constructed
  // before it runs.
  InputServiceFeatures features{environment()};

  std::function<void()> record(std::string name) {
    return [this, name] { calls.push_back(name); };
  }

  InputServiceFeatures::Environment environment() {
    InputServiceFeatures::Environment e;
    e.ownSourceEnabled = [this] { return sourceEnabled; };
    e.observeEnabledSources = [this](std::function<void()> changed) -> std::function<void()> {
      ++observations;
      sourcesChanged = std::move(changed);
      // The returned function ends the observation. Clearing sourcesChanged is how the tests can
      // see that it was called.
      return [this] { sourcesChanged = nullptr; };
    };
    e.whenIdle = [this](std::vector<std::function<void()>> blocks) {
      // The blocks are only kept here; they run when a test calls runIdlePasses(), so queueing and
      // running can be checked apart.
      idleLists.push_back(std::move(blocks));
    };
    e.mainQueue = &mainQueue;
    // The clock follows the scheduler, so advancing mainQueue by 24 hours adds exactly 86400 to
    // the time handed to pruneClipboard.
    e.now = [this] { return 1'700'000'000.0 + std::chrono::duration<double>(mainQueue.now()).count(); };
    e.installHotkeys = record("hotkeys.install");
    e.refreshStatusBar = record("statusBar.refresh");
    e.loadAccountToken = record("account.load");
    e.applyClipboardSettings = record("clipboard.apply");
    e.startUpdater = record("updater.start");
    e.startClientConfig = record("clientConfig.start");
    e.startSync = record("sync.start");
    e.startAutoBackup = record("autoBackup.start");
    e.pruneClipboard = [this](double now) {
      calls.push_back("clipboard.prune " + std::to_string(std::int64_t(now)));
    };
    e.reinstallHotkeys = record("hotkeys.reinstall");
    e.emojiPanelEnabled = [this] { return emojiPanelEnabled; };
    e.hideVisibleEmojiPanel = record("emojiPanel.hide");
    return e;
  }

  // Runs the blocks of the queued lists, one per idle pass as the loop would.
  void runIdlePasses() {
    for (auto& list : idleLists) {
      for (auto& block : list) block();
    }
    idleLists.clear();
  }
};

TEST(InputServiceFeatures, ADisabledSourceQueuesNothingUntilTheDesktopEnablesIt) {
  // A source without an enabled property must be treated like a disabled one, so both states walk
  // through the same steps.
  for (const std::optional<bool> state : {std::optional<bool>(false), std::optional<bool>()}) {
    SCOPED_TRACE(state ? "disabled" : "no enabled property");
    Fixture f;
    f.sourceEnabled = state;
    f.features.observeEnabledSources();
    f.features.startEnabledFeatures();  // the first idle pass
    EXPECT_FALSE(f.features.tasksQueued());
    EXPECT_TRUE(f.idleLists.empty());
    ASSERT_TRUE(f.sourcesChanged);

    f.sourcesChanged();  // another source changed: ours still is not enabled
    EXPECT_TRUE(f.idleLists.empty());

    f.sourceEnabled = true;
    f.sourcesChanged();
    EXPECT_TRUE(f.features.tasksQueued());
    ASSERT_EQ(f.idleLists.size(), 1U);
    // Eight recorded services and the clipboard prune make nine blocks.
    EXPECT_EQ(f.idleLists[0].size(), 9U) << "one task per idle pass";
    EXPECT_FALSE(f.sourcesChanged) << "the observation ends with the first start";
    EXPECT_FALSE(f.features.observesEnabledSources());

    f.features.startEnabledFeatures();
    EXPECT_EQ(f.idleLists.size(), 1U) << "the tasks are queued once";
  }
}

TEST(InputServiceFeatures, RunsTheStartUpTasksInOrderAndPrunesTheClipboardDaily) {
  Fixture f;
  f.sourceEnabled = true;
  f.features.observeEnabledSources();
  f.features.startEnabledFeatures();
  EXPECT_TRUE(f.calls.empty()) << "nothing runs before the idle passes";
  f.runIdlePasses();
  EXPECT_EQ(f.calls,
            (std::vector<std::string>{"hotkeys.install", "statusBar.refresh", "account.load",
                                      "clipboard.apply", "updater.start", "clientConfig.start", "sync.start",
                                      "autoBackup.start", "clipboard.prune 1700000000"}));

  f.calls.clear();
  // The first prune ran at scheduler time 0, so nothing is due after 86399 seconds. One more
  // second brings the prune at 1700086400, and another day the one at 1700172800, which shows that
  // the timer repeats.
  f.mainQueue.advance(24h - 1s);
  EXPECT_TRUE(f.calls.empty());
  f.mainQueue.advance(1s);
  f.mainQueue.advance(24h);
  EXPECT_EQ(f.calls, (std::vector<std::string>{"clipboard.prune 1700086400", "clipboard.prune 1700172800"}));
}

TEST(InputServiceFeatures, SkipsATaskThisBuildHasNoPartFor) {
  Fixture f;
  f.sourceEnabled = true;
  auto environment = f.environment();
  // An empty function stands for a part the build lacks. Without the status bar, eight of the nine
  // calls remain and account.load moves up to index 1. The other functions still record into
  // f.calls, as they captured `f`.
  environment.refreshStatusBar = nullptr;
  environment.hideVisibleEmojiPanel = nullptr;
  InputServiceFeatures features(std::move(environment));
  features.startEnabledFeatures();
  f.runIdlePasses();
  EXPECT_EQ(f.calls.size(), 8U);
  EXPECT_EQ(f.calls[1], "account.load");
  // With the panel off, the change would also hide it; as that function is empty, only the hot
  // keys are reinstalled.
  f.emojiPanelEnabled = false;
  features.settingsDidChange("emoji_panel");
  EXPECT_EQ(f.calls.back(), "hotkeys.reinstall");
}

TEST(InputServiceFeatures, SettingsChangesAdjustTheHotKeysAndTheEmojiPanelOnceStarted) {
  // "emoji_panel" and "*" hide the panel only where it is now off, and reinstall the hot keys
  // either way. Keys that begin with "hotkey_" only reinstall; "hotkeys" lacks the underscore and
  // does nothing.
  const struct {
    const char* key;
    bool emojiPanelEnabled;
    std::vector<std::string> calls;
  } cases[] = {
      {"emoji_panel", false, {"emojiPanel.hide", "hotkeys.reinstall"}},
      {"emoji_panel", true, {"hotkeys.reinstall"}},
      {"*", false, {"emojiPanel.hide", "hotkeys.reinstall"}},
      {"hotkey_combinations", false, {"hotkeys.reinstall"}},
      {"hotkey_", true, {"hotkeys.reinstall"}},
      {"theme", false, {}},
      {"hotkeys", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    Fixture f;
    f.emojiPanelEnabled = c.emojiPanelEnabled;
    f.features.settingsDidChange(c.key);
    EXPECT_TRUE(f.calls.empty()) << "changes before the start-up tasks are ignored";

    f.sourceEnabled = true;
    // No idle pass runs here: queueing the tasks is enough for changes to count, and `calls` then
    // holds only what the change itself caused.
    f.features.startEnabledFeatures();
    f.features.settingsDidChange(c.key);
    EXPECT_EQ(f.calls, c.calls);
  }
}

}  // namespace
}  // namespace tolv::app
