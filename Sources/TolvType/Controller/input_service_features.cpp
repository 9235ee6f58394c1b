/*
 * Holds back work that keystrokes do not need until the program's own input source is enabled,
 * then queues it once. A change of sources repeats the check, and a successful start ends the
 * watch and lets later settings changes take effect.
 */
#include "TolvType/Controller/input_service_features.h"

#include <utility>

#include "Platform/Scheduling/scheduler.h"

namespace tolv::app {

InputServiceFeatures::InputServiceFeatures(Environment environment) : environment_(std::move(environment)) {}

void InputServiceFeatures::observeEnabledSources() {
  stopObservingSources();
  stopObservingSources_ = environment_.observeEnabledSources([this] { startEnabledFeatures(); });
}

void InputServiceFeatures::stopObservingSources() {
  // The member is emptied before the call, so a repeated stop, or one without a watch, does
  // nothing.
  if (const auto stop = std::exchange(stopObservingSources_, nullptr)) stop();
}

void InputServiceFeatures::startEnabledFeatures() {
  if (tasksQueued_) return;
  // An unknown state (none) also differs from true, so nothing is queued and the watch stays in
  // place.
  if (environment_.ownSourceEnabled() != true) return;
  tasksQueued_ = true;
  stopObservingSources();
  const auto& e = environment_;
  // A service this build has no part for is left out, not failed.
  const auto task = [](const std::function<void()>& hook) {
    return [hook] {
      if (hook) hook();
    };
  };
  e.whenIdle({task(e.installHotkeys), task(e.refreshStatusBar), task(e.loadAccountToken),
              task(e.applyClipboardSettings), task(e.startUpdater), task(e.startClientConfig),
              task(e.startSync), task(e.startAutoBackup), [this] { pruneClipboardDaily(); }});
}

void InputServiceFeatures::pruneClipboardDaily() {
  environment_.pruneClipboard(environment_.now());
  // Each run queues the next one with a captured this, so the object must outlive that pending
  // work.
  environment_.mainQueue->postAfter(kClipboardPruneInterval, [this] { pruneClipboardDaily(); });
}

void InputServiceFeatures::settingsDidChange(std::string_view key) {
  if (!tasksQueued_) return;
  if (key == "*" || key == "emoji_panel") {
    if (!environment_.emojiPanelEnabled() && environment_.hideVisibleEmojiPanel)
      environment_.hideVisibleEmojiPanel();
    if (environment_.reinstallHotkeys) environment_.reinstallHotkeys();
  } else if (key.starts_with("hotkey_") && environment_.reinstallHotkeys) {
    environment_.reinstallHotkeys();
  }
}

}  // namespace tolv::app
