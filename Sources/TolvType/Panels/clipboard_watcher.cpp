#include "TolvType/Panels/clipboard_watcher.h"

#include <utility>

#include <QMimeData>

#include "Platform/Desktop/clipboard.h"
#include "Platform/Scheduling/qt_scheduler.h"
#include "Platform/Scheduling/scheduler.h"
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
  if (watching_) return;
  watching_ = true;
  // The first look, on a later turn, offers what is on the clipboard now.
  lastChangeCount_ = environment_.clipboard->changeCount() - 1;
  // Both calls end before the watcher goes (stop), so they may hold `this`.
  firstLook_ = environment_.mainQueue->post([this] {
    firstLook_.reset();
    look();
  });
  environment_.clipboard->onChange([this] { look(); });
}

void ClipboardWatcher::stop() {
  if (!watching_) return;
  watching_ = false;
  environment_.clipboard->onChange(nullptr);
  if (firstLook_) environment_.mainQueue->cancel(*firstLook_);
  firstLook_.reset();
}

void ClipboardWatcher::look() {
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
