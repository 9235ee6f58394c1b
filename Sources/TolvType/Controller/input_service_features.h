#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace tolv::platform {
class Scheduler;
}  // namespace tolv::platform

namespace tolv::app {

// The service's work that is not needed to accept keystrokes: queued on idle
// passes of the main loop, one task a pass, once the program's own input
// source is enabled, and adjusted afterwards when the settings change. Main
// thread only.
class InputServiceFeatures {
 public:
  static constexpr std::chrono::hours kClipboardPruneInterval{24};

  struct Environment {
    // The is-enabled property of the program's own input source; none when
    // the source or the property is missing.
    std::function<std::optional<bool>()> ownSourceEnabled;
    // Calls the handler whenever the desktop's enabled input sources change,
    // until the returned function is called.
    std::function<std::function<void()>(std::function<void()>)> observeEnabledSources;
    // Runs the tasks in order, one per idle pass of the main loop.
    std::function<void(std::vector<std::function<void()>>)> whenIdle;
    platform::Scheduler* mainQueue = nullptr;
    // Seconds since 1970.
    std::function<double()> now;

    // The start-up tasks, in the order they run. A hook left empty (a part
    // this build lacks) is skipped.
    std::function<void()> installHotkeys;
    std::function<void()> refreshStatusBar;
    std::function<void()> loadAccountToken;
    std::function<void()> applyClipboardSettings;
    std::function<void()> startUpdater;
    std::function<void()> startClientConfig;
    std::function<void()> startSync;
    std::function<void()> startAutoBackup;
    std::function<void(double now)> pruneClipboard;

    // What a settings change adjusts.
    std::function<void()> reinstallHotkeys;
    std::function<bool()> emojiPanelEnabled;
    // Hides the emoji panel when it exists and is visible; may be empty.
    std::function<void()> hideVisibleEmojiPanel;
  };

  explicit InputServiceFeatures(Environment environment);
  InputServiceFeatures(const InputServiceFeatures&) = delete;
  InputServiceFeatures& operator=(const InputServiceFeatures&) = delete;

  // Watches the enabled input sources, so that a source enabled later starts
  // the tasks.
  void observeEnabledSources();
  // Queues the start-up tasks once, when the own source is enabled; the
  // watch of the enabled sources then ends.
  void startEnabledFeatures();
  // A setting changed: "*" for all of them.
  void settingsDidChange(std::string_view key);

  bool tasksQueued() const { return tasksQueued_; }
  bool observesEnabledSources() const { return static_cast<bool>(stopObservingSources_); }

 private:
  void stopObservingSources();
  void pruneClipboardDaily();

  Environment environment_;
  bool tasksQueued_ = false;
  std::function<void()> stopObservingSources_;
};

}  // namespace tolv::app
