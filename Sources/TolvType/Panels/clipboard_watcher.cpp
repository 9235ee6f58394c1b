#include "TolvType/Panels/clipboard_watcher.h"

#include <utility>

#include <QMimeData>

#include "Platform/clipboard.h"
#include "Platform/qt_scheduler.h"
#include "Platform/scheduler.h"
#include "TolvCore/Catalogs/clipboard_copy_marking.h"
#include "TolvCore/Catalogs/clipboard_history.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/Kit/system_clipboard.h"
#include "TolvType/Panels/clipboard_panel.h"
#include "TolvType/Sync/sync_center.h"

namespace tolv::app {

ClipboardWatcher::Environment ClipboardWatcher::Environment::standard() {
  Environment environment;
  environment.history = &core::ClipboardHistory::shared();
  environment.clipboard = &SystemClipboard::shared();
  environment.settings = core::ImeSettings::shared();
  environment.mainQueue = &platform::QtScheduler::main();
  environment.now = [] {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  };
  environment.refreshPanel = [] { ClipboardPanel::shared().refreshIfVisible(); };
  environment.copied = [](const std::string& text) { SyncCenter::shared()->clipboardCopied(text); };
  return environment;
}

ClipboardWatcher& ClipboardWatcher::shared() {
  static auto* const watcher = new ClipboardWatcher(Environment::standard());
  return *watcher;
}

ClipboardWatcher::ClipboardWatcher(Environment environment)
    : environment_(std::move(environment)), lastChangeCount_(environment_.clipboard->changeCount()) {}

ClipboardWatcher::~ClipboardWatcher() { stop(); }

void ClipboardWatcher::applySettings() {
  const bool enabled = environment_.settings->get(core::SettingsKey::clipboardEnabled);
  environment_.history->setRecordingEnabled(enabled);
  environment_.history->setLimit(environment_.settings->clipboardLimit());
  if (enabled) {
    start();
  } else {
    stop();
  }
}

void ClipboardWatcher::start() {
  if (timer_) return;
  // The first tick offers what is on the clipboard now.
  lastChangeCount_ = environment_.clipboard->changeCount() - 1;
  scheduleTick();
}

void ClipboardWatcher::stop() {
  if (!timer_) return;
  environment_.mainQueue->cancel(*timer_);
  timer_.reset();
}

void ClipboardWatcher::scheduleTick() {
  // The task is cancelled before the watcher goes, so it may hold `this`.
  timer_ = environment_.mainQueue->postAfter(kInterval, [this] {
    scheduleTick();
    poll();
  });
}

void ClipboardWatcher::poll() {
  const std::int64_t count = environment_.clipboard->changeCount();
  if (count == lastChangeCount_) return;
  // Each change is looked at once, text or not.
  lastChangeCount_ = count;
  const QMimeData* contents = environment_.clipboard->contents();
  if (contents == nullptr || !contents->hasText()) return;
  const std::string text = contents->text().toStdString();
  if (!environment_.history->add(text, environment_.now(), core::markingOf(*contents))) return;
  if (environment_.refreshPanel) environment_.refreshPanel();
  if (environment_.copied) environment_.copied(text);
}

}  // namespace tolv::app
