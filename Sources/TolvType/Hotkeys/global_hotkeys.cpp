/*
 * Keeps the tool shortcuts registered as system-wide hot keys and runs the matching action when
 * one fires. entries() turns the current settings into candidates, and registerEntries() offers
 * them to the registry and stores the accepted ones in registered_ by id. An event from the
 * registry is posted to the main queue, where handle() looks its id up afresh, so an event whose
 * hot key has since gone is dropped. A settings change leads through reinstall(), which releases
 * the old registrations before making new ones. The static systemAllows() and keyCode() use none
 * of this state.
 */
#include "TolvType/Hotkeys/global_hotkeys.h"

#include <map>
#include <string>
#include <utility>

#include "Platform/Scheduling/scheduler.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Base/text_case.h"
#include "TolvCore/Foundation/log.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/Hotkeys/hotkey_registry.h"

namespace tolv::app {
namespace {

using core::ImeSettings;
using core::Log;
using Key = core::SettingsKey;

std::string labelOf(DesktopShortcut shortcut, DesktopKeyCombo combo) {
  return combo.label() + " " + core::L10n::t(titleKey(shortcut));
}

// Runs `action` when there is one.
void run(const std::function<void()>& action) {
  if (action) action();
}

}  // namespace

GlobalHotkeys::GlobalHotkeys(HotkeyRegistry& registry, ImeSettings& settings, Actions actions,
                             platform::Scheduler& mainQueue)
    : registry_(registry), settings_(settings), actions_(std::move(actions)), mainQueue_(mainQueue) {}

// Cuts the three ways back into this object: events already queued (the flag), settings changes
// (the observer) and new key events (uninstall()).
GlobalHotkeys::~GlobalHotkeys() {
  *alive_ = false;
  if (settingsObserver_) settings_.notificationCenter().removeObserver(*settingsObserver_);
  uninstall();
}

// The order matters: when two actions share a combination, the registry refuses the second id, so
// the entry listed earlier wins. The toggle entries capture this and must not be run after the
// object is gone.
std::vector<GlobalHotkeys::Entry> GlobalHotkeys::entries() const {
  // Wraps a copy of the action, so an entry stays callable even if its action is empty; run() then
  // does nothing.
  const auto call = [](const std::function<void()>& action) { return [action] { run(action); }; };
  std::vector<Entry> built{
      {1, DesktopShortcut::clipboard, call(actions_.toggleClipboardPanel), nullptr},
      {2, DesktopShortcut::voice, call(actions_.beginVoiceInput), call(actions_.endVoicePush)},
      {4, DesktopShortcut::ocr, call(actions_.recognizeScreenRegion), nullptr},
      {11, DesktopShortcut::phrases, call(actions_.togglePhrasePanel), nullptr},
  };
  // Emoji has to pass two tests: this setting here and its disabled marker in the filter at the
  // end.
  if (settings_.get(Key::emojiPanel)) {
    built.push_back({3, DesktopShortcut::emoji, call(actions_.toggleEmojiPanel), nullptr});
  }
  built.push_back({5, DesktopShortcut::ai, call(actions_.toggleAiPanel), nullptr});
  built.push_back({10, DesktopShortcut::translate, call(actions_.toggleTranslationWindow), nullptr});
  built.push_back({7, DesktopShortcut::traditional,
                   [this] { toggle(Key::zhTraditional, "hint.zh.trad", "hint.zh.simp"); }, nullptr});
  built.push_back({8, DesktopShortcut::fullwidth,
                   [this] { toggle(Key::zhFullwidthAscii, "hint.fullwidth.on", "hint.fullwidth.off"); },
                   nullptr});
  built.push_back({9, DesktopShortcut::punctuation,
                   [this] { toggle(Key::zhPunctChinese, "hint.zhpunct.zh", "hint.zhpunct.en"); }, nullptr});
  // The five with a switch of their own follow it; the others follow their
  // disabled marker.
  std::erase_if(built, [this](const Entry& entry) { return !isEnabled(entry.shortcut, settings_); });
  return built;
}

void GlobalHotkeys::install() {
  if (!handlerInstalled_) {
    // The closure holds a weak pointer to the flag, so a queued event does not prolong its life.
    // Both checks are made when the posted job runs, not when the key is pressed, because the
    // object may go in between.
    registry_.installHandler(
        [this, alive = std::weak_ptr<bool>(alive_)](std::uint32_t id, HotkeyRegistry::EventKind kind) {
          mainQueue_.post([this, alive, id, kind] {
            if (const auto living = alive.lock(); living && *living)
              handle(id, kind == HotkeyRegistry::EventKind::released);
          });
        });
    handlerInstalled_ = true;
  }
  registerEntries();
}

void GlobalHotkeys::registerEntries() {
  std::vector<std::string> labels;
  for (auto& entry : entries()) {
    const auto combination = combo(entry.shortcut, settings_);
    const auto status = registry_.registerHotkey(entry.id, combination);
    // A refusal costs only this entry: it gets neither a registration nor a label, and the loop
    // goes on with the rest.
    if (status != 0) {
      Log::info(Log::Category::panel,
                "快捷键注册失败(可能被其他 app 占用):" + labelOf(entry.shortcut, combination) +
                    " OSStatus=" + std::to_string(status));
      continue;
    }
    registered_[entry.id] = {std::move(entry.action), std::move(entry.onRelease)};
    labels.push_back(labelOf(entry.shortcut, combination));
  }
  // Replaced as a whole, so labels of an earlier registration never linger; with every entry
  // refused the list becomes empty.
  labels_ = std::move(labels);
  std::string joined;
  for (const auto& label : labels_) joined += (joined.empty() ? "" : " / ") + label;
  Log::info(Log::Category::panel, "快捷键已注册:" + joined);
}

// Leaves labels_ alone: registerEntries() replaces them on a reinstall, and uninstall() clears
// them itself.
void GlobalHotkeys::unregisterAll() {
  for (const auto& [id, registration] : registered_) registry_.unregisterHotkey(id);
  registered_.clear();
}

// Releasing first matters when two actions swap combinations: with the old ones still held, the
// registry would refuse each as taken under another id.
void GlobalHotkeys::reinstall() {
  unregisterAll();
  install();
}

void GlobalHotkeys::uninstall() {
  unregisterAll();
  labels_.clear();
  if (handlerInstalled_) registry_.removeHandler();
  handlerInstalled_ = false;
}

void GlobalHotkeys::reinstallOnSettingsChanges() {
  // One observer is enough; a second call would otherwise register twice for every change and lose
  // the first observer's id.
  if (settingsObserver_) return;
  settingsObserver_ = settings_.notificationCenter().addObserver(
      std::string(ImeSettings::didChangeNotification), &settings_,
      [this](const platform::Notification&) { reinstall(); }, &mainQueue_);
}

// Ids without a registration are ignored. A release does something for voice input alone, as the
// other entries have an empty onRelease.
void GlobalHotkeys::handle(std::uint32_t id, bool released) {
  const auto found = registered_.find(id);
  if (found == registered_.end()) return;
  // A copy: the action may change the settings, and a re-registration
  // replaces the registrations.
  const auto action = released ? found->second.onRelease : found->second.action;
  run(action);
}

// The hint names the new state: a setting that was false is stored as true and shows onHint.
void GlobalHotkeys::toggle(core::BoolKey key, std::string_view onHint, std::string_view offHint) const {
  const bool on = !settings_.get(key);
  settings_.set(key, on);
  if (actions_.flash) actions_.flash(core::L10n::t(on ? onHint : offHint));
}

bool GlobalHotkeys::systemAllows(DesktopKeyCombo combo) const {
  return systemAllows(combo, registry_.systemHotkeys());
}

// Errs on the side of refusal: a missing list, or a malformed entry reached before the loop ends,
// gives false even if no entry matches. An empty list allows everything.
bool GlobalHotkeys::systemAllows(DesktopKeyCombo combo, const std::optional<nlohmann::json>& systemHotkeys) {
  constexpr std::uint64_t kLockBits = 0x400 | 0x10000;
  if (!systemHotkeys || !systemHotkeys->is_array()) return false;
  for (const auto& entry : *systemHotkeys) {
    if (!entry.is_object()) return false;
    const auto enabled = entry.find("enabled");
    const auto code = entry.find("code");
    const auto modifiers = entry.find("modifiers");
    if (enabled == entry.end() || !enabled->is_boolean()) return false;
    if (code == entry.end() || !code->is_number()) return false;
    if (modifiers == entry.end() || !modifiers->is_number()) return false;
    // A number that is no whole number names no key.
    if (!code->is_number_integer() || !modifiers->is_number_integer()) continue;
    // Modifiers must be equal once the lock bits are gone, not merely overlap: an entry with the
    // combination's own bits plus 0x10400 still matches, while one with an additional Shift does
    // not.
    if (enabled->get<bool>() && code->get<std::int64_t>() == combo.code &&
        (static_cast<std::uint64_t>(modifiers->get<std::int64_t>()) & ~kLockBits) == combo.modifiers) {
      return false;
    }
  }
  return true;
}

// Code 0 is a real key (the letter a), so callers must test for absence and not for zero. "B" is
// lower-cased and gives 11; "ab" or an empty text gives none.
std::optional<std::uint32_t> GlobalHotkeys::keyCode(std::string_view letter) {
  static const std::map<std::string, std::uint32_t, std::less<>> codes{
      {"a", 0},  {"b", 11}, {"c", 8},  {"d", 2},  {"e", 14}, {"f", 3},  {"g", 5},  {"h", 4},
      {"i", 34}, {"j", 38}, {"k", 40}, {"l", 37}, {"m", 46}, {"n", 45}, {"o", 31}, {"p", 35},
      {"q", 12}, {"r", 15}, {"s", 1},  {"t", 17}, {"u", 32}, {"v", 9},  {"w", 13}, {"x", 7},
      {"y", 16}, {"z", 6},  {".", 47}, {",", 43}, {"/", 44}, {";", 41}, {"'", 39},
  };
  const auto found = codes.find(core::lowerCased(letter));
  if (found == codes.end()) return std::nullopt;
  return found->second;
}

}  // namespace tolv::app
