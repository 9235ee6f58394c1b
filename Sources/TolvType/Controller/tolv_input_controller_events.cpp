// Event routing: every key, modifier change and click of the client, tested
// in a fixed order; what is not consumed reaches the client.
#include <QKeyEvent>

#include "Platform/InputMethod/input_method_event.h"
#include "Platform/InputMethod/us_keyboard.h"
#include "TolvCore/Foundation/log.h"
#include "TolvCore/Session/input_session.h"
#include "TolvCore/Session/key_layout_store.h"
#include "TolvCore/Session/key_translator.h"
#include "TolvCore/Session/physical_key.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/Controller/imk_client_adapter.h"
#include "TolvType/Controller/latin_mode.h"
#include "TolvType/Controller/tolv_input_controller.h"
#include "TolvType/Kit/Dropdown/we_dropdown_presenter.h"

namespace tolv::app {

using core::Log;
using core::SettingsKey;
using Event = platform::InputMethodEvent;

namespace {

constexpr std::uint16_t kLeftShift = 56;
constexpr std::uint16_t kRightShift = 60;
constexpr std::uint16_t kCapsLockKey = 57;
constexpr std::uint16_t kEscape = 53;
constexpr std::uint16_t kPeriod = 47;

// Shift is left out on purpose: Shift with a letter is ordinary typing and goes on to the session,
// while one of these three makes the key a shortcut for the client.
constexpr std::uint32_t kChordModifiers = Event::kCommand | Event::kOption | Event::kControl;

// True when at least one of the bits is set, not when all are, so a test against kChordModifiers
// succeeds for Command alone.
bool holds(const Event& event, std::uint32_t bits) { return (event.modifierFlags & bits) != 0; }

std::string_view boolText(bool value) { return value ? "true" : "false"; }

// The few keys a dropdown of the input method acts on, as the kit's keys.
std::optional<Qt::Key> dropdownKey(std::uint16_t keyCode) {
  switch (keyCode) {
    case 126:
      return Qt::Key_Up;
    case 125:
      return Qt::Key_Down;
    case 123:
      return Qt::Key_Left;
    case 124:
      return Qt::Key_Right;
    case 36:
      return Qt::Key_Return;
    case 76:
      return Qt::Key_Enter;
    case kEscape:
      return Qt::Key_Escape;
    default:
      return std::nullopt;
  }
}

// Pinyin is spelled with the letters the user's keyboard layout types,
// wherever that layout puts them; every other layout, and every other key,
// is read by its place, which the key code gives whatever the layout.
std::uint16_t layoutKeyCode(const Event& event, core::Language language) {
  // On a French layout the key at the US place of Q types "a". For Chinese the result is then the
  // code of the US A key, so Pinyin gets the letter the user meant. Text that is empty or longer
  // than one byte, and single bytes that are not ASCII letters, keep the event's own code.
  const std::string& typed = event.charactersIgnoringModifiers;
  if (language != core::Language::zh || typed.size() != 1) return event.keyCode;
  const auto letter = static_cast<unsigned char>(typed[0]);
  if ((letter < 'a' || letter > 'z') && (letter < 'A' || letter > 'Z')) return event.keyCode;
  const auto us = platform::usKeyTyping(typed[0]);
  return us ? us->keyCode : event.keyCode;
}

// Caps Lock and the numeric pad flag are not carried over, so a shortcut matches whether or not
// Caps Lock is on.
DesktopKeyCombo::Event comboEvent(const Event& event) {
  return {.keyCode = event.keyCode,
          .command = holds(event, Event::kCommand),
          .option = holds(event, Event::kOption),
          .control = holds(event, Event::kControl),
          .shift = holds(event, Event::kShift),
          .function = holds(event, Event::kFunction)};
}

}  // namespace

// Key releases are not asked for. Releases of Shift and Caps Lock are still seen, because they
// arrive as flagsChanged.
std::uint32_t TolvInputController::recognizedEvents(const Client&) const {
  return Event::maskOf(Event::Type::keyDown) | Event::maskOf(Event::Type::flagsChanged) |
         Event::maskOf(Event::Type::leftMouseDown);
}

// The order matters: a caret move left by the previous key is cancelled before routing, routing
// may schedule a new one, and only then is that one posted. Cancelling after routing would drop
// the move this very key asked for. A modifier change does not cancel a waiting move.
bool TolvInputController::handle(const Event& event, const Client& client) {
  const bool keyDown = event.type == Event::Type::keyDown;
  if (keyDown && env_.keyArrived) env_.keyArrived();
  if (keyDown || event.type == Event::Type::leftMouseDown) cancelCaretMovement();
  if (keyDown)
    Log::debug(Log::Category::ipc, std::string("IMK keyDown received active=").append(boolText(isActive_)));
  // This text serves the log alone. The return value decides what is consumed, and branches that
  // set no route, such as the one for chords, are logged as "unhandled".
  std::string route = "unhandled";
  const bool consumed = routeEvent(event, client, route);
  if (keyDown) {
    Log::debug(Log::Category::ipc, std::string("IMK keyDown route=")
                                       .append(route)
                                       .append(" composing=")
                                       .append(boolText(session_->hasComposing())));
  }
  // The guard has nothing to add here, because the request inside the move checks the client and
  // the key revision itself when it runs.
  dispatchCaretMove([] { return true; });
  return consumed;
}

// Returns true when the event is consumed. Only key presses can be: clicks and modifier changes
// return false on every path.
bool TolvInputController::routeEvent(const Event& event, const Client& client, std::string& route) {
  if (event.type == Event::Type::leftMouseDown) {
    routeMouseDown(event, client);
    return false;
  }
  // Tested before the client is bound, so during secure input a key neither starts editing nor
  // reaches the session.
  if (refreshSecureInputState()) {
    route = "secure";
    return false;
  }
  if (!bindForEvent(client)) {
    route = "invalid-client";
    return false;
  }
  if (event.type == Event::Type::flagsChanged) {
    if (isGameModePassThrough()) {
      route = "game-mode";
      return false;
    }
    // The event does not say whether the key went down or up, so that is read from the flags: code
    // 56 with the Shift bit set is a press, without it a release. For keys other than Shift and
    // Caps Lock it stays false.
    bool pressed = false;
    if (event.keyCode == kLeftShift || event.keyCode == kRightShift) pressed = holds(event, Event::kShift);
    if (event.keyCode == kCapsLockKey) pressed = holds(event, Event::kCapsLock);
    const bool otherModifiers = holds(event, kChordModifiers | Event::kFunction);
    if (latinDetector_.onFlagsChanged(event.keyCode, pressed, event.timestamp, otherModifiers))
      toggleLatinMode();
    // Modifier changes always reach the client.
    return false;
  }
  return routeKeyDown(event, route);
}

bool TolvInputController::bindForEvent(const Client& client) {
  // The quick path for a client that is already bound and active. For any other, an open dropdown
  // is closed and beginEditing decides whether the event can be routed at all.
  if (hasUsableClient() && adapter_->wraps(client.get()) && isActive_ && isOwning()) {
    if (needsPerAppRestore_) {
      // The first event after secure input ended.
      hasNormalEditingTarget_ = true;
      // The order counts: applyPerAppLatin returns at once unless hasNormalEditingTarget_ is
      // already true, and the session starts after the Latin mode of this application is settled.
      needsPerAppRestore_ = false;
      applyPerAppLatin();
      startSession("secureInputEnded");
    }
    return true;
  }
  dismissDropdown();
  return beginEditing(client, false);
}

// The first test that takes the key ends the routing, so the order is the priority: voice,
// dropdown, game mode, tool panel, shortcuts, chords, Latin mode and last the session. Moving a
// test changes who wins a shared key such as Escape.
bool TolvInputController::routeKeyDown(const Event& event, std::string& route) {
  auto& tools = env_.tools;
  const bool chord = holds(event, kChordModifiers);
  // cancelVoice is called only for Escape without Shift or a chord modifier. When it returns
  // false, Escape goes on to the dropdown and the tool panel.
  if (event.keyCode == kEscape && !holds(event, kChordModifiers | Event::kShift) && tools.cancelVoice &&
      tools.cancelVoice()) {
    return true;
  }
  if (env_.dropdown != nullptr && env_.dropdown->presentedForIME()) {
    if (dropdownTakesKey(event)) {
      route = "selection-menu";
      return true;
    }
    // A plain key the dropdown does not want closes it and is then routed as usual. A chord leaves
    // it open.
    if (!chord) dismissDropdown();
  }
  // Reached only by keys the dropdown did not take, so moving through its rows does not stop voice
  // input.
  if (tools.voiceRunning && tools.voiceRunning() && tools.stopVoice) tools.stopVoice(false);
  if (isGameModePassThrough()) {
    route = "game-mode";
    return false;
  }
  // Comes before the panel and shortcut branches return, so the detector also hears of the keys
  // they consume.
  latinDetector_.onKeyDown();

  // While a composition lasts, its keys go to the session even if a tool panel is visible, so
  // Escape does not hide the panel then.
  if (!session_->hasComposing() && tools.toolPanelVisible && tools.toolPanelVisible()) {
    bool taken = false;
    if (event.keyCode == kEscape) {
      if (tools.hideToolPanel) tools.hideToolPanel();
      taken = true;
    } else if (tools.toolPanelKeyDown) {
      taken = tools.toolPanelKeyDown(event);
    }
    if (taken) {
      route = "tool-panel";
      return true;
    }
  }

  // The key code is compared first, so the combo is built only for a likely match. If systemAllows
  // is missing or refuses, the key falls through and is treated like any other.
  if (inputModeShortcut_ && event.keyCode == inputModeShortcut_->code) {
    const auto pressed = DesktopKeyCombo::fromEvent(comboEvent(event));
    if (pressed && *pressed == *inputModeShortcut_ && env_.systemAllows && env_.systemAllows(*pressed)) {
      // A held shortcut toggles once; its repeats are swallowed.
      if (!event.isRepeat) toggleLatinMode();
      return true;
    }
  }

  // Caps Lock and the numeric pad flag are masked off, then the rest must equal Control exactly:
  // Control+Shift+period does not toggle. Repeats are consumed without toggling again.
  const std::uint32_t significant = event.modifierFlags & ~(Event::kCapsLock | Event::kNumericPad);
  if (event.keyCode == kPeriod && language_ == core::Language::zh && significant == Event::kControl &&
      env_.settings->get(SettingsKey::zhPunctCtrlPeriod)) {
    if (!event.isRepeat) toggleZhPunctuation();
    return true;
  }

  if (chord) {
    // The shortcut reaches the client after the composition is committed.
    session_->commitComposition(true);
    hideCandidatePanel();
    return false;
  }
  // Stands after the shortcuts, so the one that switches Latin mode also works to leave it.
  if (env_.latinMode->isOn()) {
    route = "latin";
    return false;
  }

  const bool shift = holds(event, Event::kShift);
  const std::string& characters =
      shift ? event.charactersWithoutModifiers : event.charactersIgnoringModifiers;
  core::RawKey raw{.keyCode = layoutKeyCode(event, language_),
                   .characters = characters.empty() ? std::nullopt : std::optional<std::string>(characters),
                   .shift = shift,
                   .capsLock = holds(event, Event::kCapsLock)};
  // Without a layout store, or when it has none for this language, the translator gets an empty
  // layout.
  std::optional<core::KeyLayout> layout;
  if (env_.layouts != nullptr) layout = env_.layouts->layout(language_);
  const auto stroke =
      core::KeyTranslator::stroke(raw, layout, env_.settings->get(SettingsKey::zhCommaPeriodPaging));
  // A key with no stroke goes to the client, so the composition is committed first and the client
  // acts on text that already holds it.
  if (!stroke) {
    session_->commitComposition(true);
    return false;
  }
  const bool handled = session_->handle(*stroke);
  route = handled ? "session-handled" : "session-passthrough";
  if (handled) playClick();
  return handled;
}

void TolvInputController::routeMouseDown(const Event& event, const Client& client) {
  auto& tools = env_.tools;
  if (tools.voiceRunning && tools.voiceRunning() && tools.stopVoice) tools.stopVoice(false);
  // Only a click in the bound client counts; one from another client leaves the candidates alone.
  if (hasUsableClient() && adapter_->wraps(client.get())) session_->invalidateCandidateSpace();
  // The click always reaches the client, which moves its caret.
  clickOnComposition(event, client);
}

void TolvInputController::clickOnComposition(const Event& event, const Client& client) {
  const auto composingClient = [this, &client] {
    return ownsCurrentTarget() && adapter_->wraps(client.get()) && session_->hasComposing();
  };
  if (!composingClient()) return;
  // markedUTF16 and characterIndex ask the host, and a key may arrive meanwhile. The revision is
  // compared after each call, so an old click cannot commit a composition that has since changed.
  const std::uint64_t revision = session_->keyRevision();
  const auto marked = adapter_->markedUTF16();
  if (!marked || marked->location == core::HostTextRange::kNotFound || marked->location < 0 ||
      marked->length <= 0) {
    return;
  }
  if (session_->keyRevision() != revision || !hasUsableClient()) return;
  const auto hit = adapter_->characterIndex(event.location);
  // An unknown position and one inside the marked text both leave the composition as it is. Only a
  // hit known to lie outside it goes on to the commit.
  if (!hit || hit->index == platform::TextRange::kNotFound || hit->index < 0 || hit->inMarkedText) return;
  if (session_->keyRevision() != revision || !hasUsableClient()) return;
  // A click beside the composition keeps what was typed.
  commitComposition(client);
}

// A running composition keeps game mode from taking effect, so it can still be finished. The
// fullscreen check comes last and runs only when the setting is on.
bool TolvInputController::isGameModePassThrough() {
  return env_.settings->get(SettingsKey::gameMode) && !session_->hasComposing() &&
         env_.isFrontmostAppFullscreen && env_.isFrontmostAppFullscreen();
}

bool TolvInputController::dropdownTakesKey(const Event& event) {
  const auto key = dropdownKey(event.keyCode);
  if (!key) return false;
  Qt::KeyboardModifiers modifiers;
  if (holds(event, Event::kShift)) modifiers |= Qt::ShiftModifier;
  if (holds(event, Event::kControl)) modifiers |= Qt::ControlModifier;
  if (holds(event, Event::kOption)) modifiers |= Qt::AltModifier;
  if (holds(event, Event::kCommand)) modifiers |= Qt::MetaModifier;
  // The event carries a key and modifiers but no text, so the dropdown can act on nothing else.
  const QKeyEvent keyEvent(QEvent::KeyPress, *key, modifiers);
  return env_.dropdown->handleKey(keyEvent);
}

void TolvInputController::dismissDropdown() {
  if (env_.dropdown != nullptr && env_.dropdown->presentedForIME()) env_.dropdown->dismiss(false);
}

void TolvInputController::playClick() {
  // The volume is a percentage: 40 is played at 0.4, and anything below 1 is silent.
  if (clickVolume_ >= 1 && env_.playKeyClick) env_.playKeyClick(clickVolume_ / 100.0);
}

}  // namespace tolv::app
