// The input menu, and the door through which tool panels read from and
// deliver into the client: only into the client that was focused when the
// panel opened, while it still is, after the composition ended, with a
// check that the host took the text.
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Base/mongolian_encoding.h"
#include "TolvCore/Base/tolv_edition.h"
#include "TolvCore/Foundation/log.h"
#include "TolvCore/Session/host_insertion_evidence.h"
#include "TolvCore/Session/input_session.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/Controller/active_client.h"
#include "TolvType/Controller/imk_client_adapter.h"
#include "TolvType/Controller/input_delivery_request.h"
#include "TolvType/Controller/latin_mode.h"
#include "TolvType/Controller/tolv_input_controller.h"
#include "TolvType/Controller/tolv_input_controller_p.h"
#include "TolvType/Hotkeys/desktop_shortcut.h"

namespace tolv::app {

using core::HostWriteResult;
using core::L10n;
using core::Log;
using core::SettingsKey;
using platform::InputMenuItem;

namespace {

constexpr std::string_view kGap = "  ";

std::string_view latinKeyTitleKey(core::LatinSwitchKey key) {
  switch (key) {
    case core::LatinSwitchKey::capsLock:
      return "latinKey.capsLock";
    case core::LatinSwitchKey::shift:
      return "latinKey.shift";
    case core::LatinSwitchKey::off:
      return "latinKey.off";
  }
  // Reached only by a value outside the enumerators; it then reads as Shift.
  return "latinKey.shift";
}

std::string_view encodingTitleKey(core::MongolianEncoding encoding) {
  switch (encoding) {
    case core::MongolianEncoding::unicode:
      return "enc.unicode";
    case core::MongolianEncoding::gb2010:
      return "enc.gb2010";
    case core::MongolianEncoding::androidLegacy:
      return "enc.android";
    case core::MongolianEncoding::menksoft:
      return "enc.menksoft";
  }
  return "enc.unicode";
}

// Two spaces and the shortcut's label, nothing while it is disabled.
std::string shortcutSuffix(DesktopShortcut shortcut, const core::ImeSettings& settings) {
  // An empty string lets callers append the result without a test of their own.
  if (!isEnabled(shortcut, settings)) return {};
  return std::string(kGap).append(combo(shortcut, settings).label());
}

// The AI and translation items always name their shortcut, or end in "…"
// when its hot key is off.
std::string hotkeySuffix(DesktopShortcut shortcut, bool enabled, const core::ImeSettings& settings) {
  if (!enabled) return "…";
  return std::string(kGap).append(combo(shortcut, settings).label());
}

// An entry without an action is used for the encoding group, which only holds a submenu.
InputMenuItem entry(std::string title, std::function<void()> action = nullptr, bool checked = false) {
  InputMenuItem item;
  item.title = std::move(title);
  item.action = std::move(action);
  item.checked = checked;
  return item;
}

InputMenuItem separator() {
  InputMenuItem item;
  item.separator = true;
  return item;
}

}  // namespace

// Latin mode hides the language: its label is shown while the mode is on, whatever language_ is.
std::string TolvInputController::modeSymbol() const {
  return std::string(core::shortLabel(env_.latinMode->isOn() ? core::Language::latin : language_));
}

// Titles and check marks are a snapshot of the settings at this call, so a later change shows only
// in a menu built anew. The actions look up the controller and its hooks when they run.
platform::InputMenu TolvInputController::menu() {
  const core::ImeSettings& settings = *env_.settings;
  const bool latinOn = env_.latinMode->isOn();
  auto weak = weakSelf();
  // Menu actions reach the controller only while it exists.
  const auto act = [weak](std::function<void(TolvInputController&)> body) {
    return [weak, body = std::move(body)] {
      if (auto* self = Anchor::resolve(weak)) body(*self);
    };
  };
  // A hook of the tool windows, as a menu action.
  const auto tool = [act](std::function<void()> InputControllerEnvironment::Tools::*hook) {
    // The hook is kept as a member pointer and read at the click, so one set after the menu was
    // built still runs, and an empty one does nothing.
    return act([hook](TolvInputController& self) {
      if (const auto& run = self.env_.tools.*hook) run();
    });
  };

  platform::InputMenu menu;
  menu.title = "TolvType";
  auto& items = menu.items;
  // The check mark of a language needs Latin mode to be off. While it is on, the Latin item below
  // carries the mark instead.
  for (core::Language language : core::TolvEdition::current().languages()) {
    items.push_back(entry(core::displayName(language), act([language](TolvInputController& self) {
                            self.env_.activeClient->selectInputLanguage(language, *self.env_.settings);
                          }),
                          !latinOn && language == settings.inputLanguage()));
  }
  items.push_back(entry(L10n::t("latin.toggle") + std::string(kGap) +
                            L10n::t(latinKeyTitleKey(settings.get(SettingsKey::latinSwitchKey))),
                        act([](TolvInputController& self) { self.toggleLatinMode(); }), latinOn));
  InputMenuItem encodings = entry(L10n::t("lang.mvfEncoding.group"));
  const auto current = settings.get(SettingsKey::mvfEncoding);
  for (const auto& [encoding, raw] : core::RawValues<core::MongolianEncoding>::rows) {
    // The raw value is copied into a string the action owns, since the action runs long after this
    // loop. selectMvfEncoding turns it back into the encoding.
    encodings.submenu.push_back(
        entry(L10n::t(encodingTitleKey(encoding)),
              act([raw = std::string(raw)](TolvInputController& self) { self.selectMvfEncoding(raw); }),
              encoding == current));
  }
  items.push_back(std::move(encodings));
  items.push_back(separator());

  using Tools = InputControllerEnvironment::Tools;
  items.push_back(entry(L10n::t("hotkey.phrases") + shortcutSuffix(DesktopShortcut::phrases, settings),
                        tool(&Tools::togglePhrasePanel)));
  items.push_back(entry(L10n::t("hotkey.clipboard") + shortcutSuffix(DesktopShortcut::clipboard, settings),
                        tool(&Tools::toggleClipboardPanel)));
  if (settings.get(SettingsKey::emojiPanel)) {
    items.push_back(entry(L10n::t("panel.emoji.title") + shortcutSuffix(DesktopShortcut::emoji, settings),
                          tool(&Tools::toggleEmojiPanel)));
  }
  // The hook, when set, supplies the whole title, so the text can differ between one menu and the
  // next.
  const std::string voiceTitle =
      env_.tools.voiceButtonTitle ? env_.tools.voiceButtonTitle() : L10n::t("menu.voice");
  items.push_back(
      entry(voiceTitle + shortcutSuffix(DesktopShortcut::voice, settings), tool(&Tools::toggleVoice)));
  items.push_back(entry(L10n::t("menu.ocr") + shortcutSuffix(DesktopShortcut::ocr, settings),
                        tool(&Tools::recognizeScreenRegion)));
  items.push_back(
      entry(L10n::t("menu.aiToolbox") +
                hotkeySuffix(DesktopShortcut::ai, settings.get(SettingsKey::hotkeyAiEnabled), settings),
            tool(&Tools::showAiPanel)));
  items.push_back(entry(
      L10n::t("translate.title") + hotkeySuffix(DesktopShortcut::translate,
                                                settings.get(SettingsKey::hotkeyTranslateEnabled), settings),
      tool(&Tools::showTranslateWindow)));
  items.push_back(separator());

  // The tab is fixed when the item is built. Help and About both lead to the about tab.
  const auto settingsAt = [act](SettingsTab tab) {
    return act([tab](TolvInputController& self) {
      if (self.env_.tools.showSettings) self.env_.tools.showSettings(tab);
    });
  };
  items.push_back(entry(L10n::t("menu.settings"), settingsAt(SettingsTab::input)));
  items.push_back(entry(L10n::t("menu.help"), settingsAt(SettingsTab::about)));
  items.push_back(
      entry(L10n::t("menu.checkUpdates"), act([](TolvInputController& self) { self.checkForUpdates(); })));
  items.push_back(entry(L10n::t("menu.about"), settingsAt(SettingsTab::about)));
  return menu;
}

// A raw value that names no encoding changes nothing. The setting is stored before the session
// restarts, and the restart is needed only while mvf is the language in use.
void TolvInputController::selectMvfEncoding(std::string_view rawValue) {
  const auto encoding = core::fromRawValue<core::MongolianEncoding>(rawValue);
  if (!encoding) return;
  env_.settings->set(SettingsKey::mvfEncoding, *encoding);
  if (language_ == core::Language::mvf) startSession("mvfEncodingChange");
}

void TolvInputController::checkForUpdates() {
  // In offline mode the check ends here with a log line, before the hook that would start it is
  // called.
  if (env_.settings->get(SettingsKey::offlineMode)) {
    Log::info(Log::Category::panel, "单机模式:跳过更新检查");
    return;
  }
  if (env_.tools.checkForUpdates) env_.tools.checkForUpdates();
}

// A panel can keep this pointer and hand it back to commitFromPanel as expected, where it must
// still be the controller's own adapter. It is null while the controller does not own its target.
std::shared_ptr<IMKClientAdapter> TolvInputController::panelTarget() const {
  return ownsCurrentTarget() ? adapter_ : nullptr;
}

// An empty string can mean that there is no normal target or that the adapter gave no text; the
// caller cannot tell which.
std::string TolvInputController::textBeforeCursorForPanel(int maxLength) const {
  return ownsNormalTarget() ? adapter_->textBeforeCursor(maxLength) : std::string();
}

std::string TolvInputController::selectedTextForPanel(int maxLength) const {
  return ownsNormalTarget() ? adapter_->selectedText(maxLength) : std::string();
}

// Rejected means the text was not inserted. Unconfirmed means that insertText was called and may
// have worked, so repeating the call could put the text in twice. Accepted needs the host's own
// answer or evidence read back from it, and a request that is still current at the end.
HostWriteResult TolvInputController::commitFromPanel(std::string_view text,
                                                     const std::shared_ptr<IMKClientAdapter>& expected,
                                                     const std::shared_ptr<InputDeliveryRequest>& request) {
  // A move left by an earlier write must not run after this one, since the caret it was reckoned
  // from no longer holds.
  cancelCaretMovement();
  // Asked again after each step that may call into the host, because focus, adapter or request can
  // change during such a call.
  const auto current = [&] {
    return request != nullptr && request->isCurrent() && ownsCurrentTarget() && expected != nullptr &&
           adapter_ == expected;
  };
  // Every answer first hands on a caret move the write left pending.
  const auto finish = [&](HostWriteResult result) {
    if (request != nullptr) enqueueCaretMovement(request);
    return result;
  };
  if (text.empty() || !current()) return finish(HostWriteResult::rejected);

  // Read before the commit, because afterwards the session no longer tells whether there was a
  // composition.
  const bool hadComposition = session_->hasComposing();
  session_->commitComposition(true);
  hideCandidatePanel();
  // Committing may have called into the host, and the host into us.
  if (!current() || session_->hasComposing()) return finish(HostWriteResult::rejected);
  // The session may have let go of the composition while the host still shows it as marked text.
  // The panel's text is then refused rather than written on top of it. Without an earlier
  // composition the host is not asked.
  if (hadComposition && (!expected->isUsable() || core::holdsMarkedText(expected->markedUTF16()))) {
    return finish(HostWriteResult::rejected);
  }

  // Must be captured before the write, as it is the state the host is later compared with.
  // Capturing can involve the host too, hence the check that follows.
  const auto evidence = core::HostInsertionEvidence::capture(expected, text, 0, 0);
  if (!current()) return finish(HostWriteResult::rejected);
  const HostWriteResult result = expected->insertText(text);
  if (result == HostWriteResult::rejected) return finish(result);
  // The write has been made by now, so a lost target can no longer be called rejected.
  if (!current()) return finish(HostWriteResult::unconfirmed);
  // An accepted answer is taken without evidence. An unconfirmed one goes on only if evidence was
  // captured and the host now bears it out.
  if (result == HostWriteResult::unconfirmed && (!evidence || !evidence->isConfirmed(expected, 0))) {
    return finish(HostWriteResult::unconfirmed);
  }
  // Confirming may have reached the host once more, so the target is checked a last time before
  // the text counts as accepted.
  return finish(current() ? HostWriteResult::accepted : HostWriteResult::unconfirmed);
}

}  // namespace tolv::app
