/*
 * Turns the input-method server's calls for a client into the life of a core::InputSession: focus
 * starts a session, leaving the field ends its composition, and changes of language or settings
 * restart it. The candidate panel, status bar and Latin switch come from the environment and may
 * serve other controllers too, so work on them is mostly guarded by isOwning(). isActive_ says the
 * field has focus, hasNormalEditingTarget_ that it is no password field. A chosen language is
 * written to the settings first and reaches language_ from there, through switchLanguage() while
 * this controller is active.
 */
#include "TolvType/Controller/tolv_input_controller.h"

#include <set>

#include "Platform/InputMethod/input_method_server.h"
#include "Platform/Scheduling/scheduler.h"
#include "TolvCore/Backend/client_config_syncer.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Catalogs/clipboard_history.h"
#include "TolvCore/Engine/serial_query_executor.h"
#include "TolvCore/Foundation/log.h"
#include "TolvCore/Phrases/phrase_store.h"
#include "TolvCore/Registry/engine_registry.h"
#include "TolvCore/Session/input_session.h"
#include "TolvCore/Session/key_layout_store.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/Controller/active_client.h"
#include "TolvType/Controller/engine_proxy.h"
#include "TolvType/Controller/imk_client_adapter.h"
#include "TolvType/Controller/input_delivery_request.h"
#include "TolvType/Controller/language_sources.h"
#include "TolvType/Controller/latin_mode.h"
#include "TolvType/Controller/tolv_input_controller_p.h"
#include "TolvType/Hotkeys/desktop_shortcut.h"
#include "TolvType/Hud/hint_bar.h"
#include "TolvType/Kit/Dropdown/we_dropdown_presenter.h"

namespace tolv::app {

using core::Log;
using core::SettingsKey;

namespace {

constexpr std::string_view kQueryQueueLabel = "cn.sarvelun.tolvtype.query";
// How much text before the caret seeds a new session.
constexpr int kSessionContextLength = 64;
constexpr int kPhraseCandidateLimit = 3;

std::string_view boolText(bool value) { return value ? "true" : "false"; }

}  // namespace

std::unique_ptr<TolvInputController> TolvInputController::make(platform::InputMethodServer& server,
                                                               const Client& client,
                                                               InputControllerEnvironment environment) {
  // Callers must expect null: the constructor builds its adapter from the client and has no use
  // without one.
  if (client == nullptr) return nullptr;
  return std::make_unique<TolvInputController>(Passkey{}, server, client, std::move(environment));
}

TolvInputController::TolvInputController(Passkey, platform::InputMethodServer& server, const Client& client,
                                         InputControllerEnvironment environment)
    : server_(server), env_(std::move(environment)), anchor_(std::make_shared<Anchor>(this)) {
  deriveFromSettings();
  adapter_ = std::make_shared<IMKClientAdapter>(client);
  session_ = std::make_shared<core::InputSession>(adapter_);
  bindCaretMovement(adapter_);
  bindCompositionDisplay(adapter_);

  // The session talks to the anchor, not to this object, so the destructor can cut the tie by
  // releasing the anchor.
  session_->setDelegate(anchor_);
  if (env_.phrases != nullptr) {
    // The handlers capture the store itself and not the controller, so the store must outlive the
    // session.
    core::PhraseStore* phrases = env_.phrases;
    session_->setPhraseProvider(
        [phrases](std::string_view typed) { return phrases->matches(typed, kPhraseCandidateLimit); });
    session_->setPhraseUsedHandler([phrases](const std::string& id) { phrases->markUsed(id); });
  }
  language_ = env_.settings->inputLanguage();
  session_->setAsyncExecutor(
      std::make_shared<core::SerialQueryExecutor>(std::string(kQueryQueueLabel), *env_.mainQueue));
  latinDetector_.setTrigger(env_.settings->get(SettingsKey::latinSwitchKey));
  // Observing comes last, when the session and the detector that settingsChanged() uses exist.
  observe();
}

TolvInputController::~TolvInputController() {
  if (settingsObserver_) env_.notifications->removeObserver(*settingsObserver_);
  cancelCaretMovement();
  env_.activeClient->release(this);
  anchor_->release();
}

// Caches what would otherwise be looked up in the settings at each use; settingsChanged() runs it
// again to keep the copies current. A disabled shortcut is stored as none and a disabled key sound
// as volume 0, whatever volume is set.
void TolvInputController::deriveFromSettings() {
  const auto& settings = *env_.settings;
  if (isEnabled(DesktopShortcut::inputMode, settings)) {
    inputModeShortcut_ = combo(DesktopShortcut::inputMode, settings);
  } else {
    inputModeShortcut_.reset();
  }
  clickVolume_ =
      settings.get(SettingsKey::keySound) ? static_cast<int>(settings.get(SettingsKey::keySoundVolume)) : 0;
}

void TolvInputController::observe() {
  // A notice may still be waiting in the main queue when the controller goes, so the handler holds
  // a weak handle and does nothing once it no longer resolves.
  auto weak = weakSelf();
  settingsObserver_ = env_.notifications->addObserver(
      std::string(core::ImeSettings::didChangeNotification), env_.settings.get(),
      [weak](const platform::Notification& notification) {
        if (auto* self = Anchor::resolve(weak)) self->settingsChanged(notification);
      },
      env_.mainQueue);
}

// --- Predicates.

bool TolvInputController::hasUsableClient() const { return adapter_ != nullptr && adapter_->isUsable(); }

// Ownership is asked of the tracker each time and not stored, so it ends as soon as another
// controller is set there.
bool TolvInputController::isOwning() const { return env_.activeClient->controller() == this; }

bool TolvInputController::isSecure() const { return session_->isSecureInput(); }

bool TolvInputController::ownsNormalTarget() const {
  return isOwning() && !isSecure() && hasNormalEditingTarget_ && hasUsableClient();
}

// Stricter than ownsNormalTarget(): deactivateServer() clears isActive_ without giving up
// ownership, so a controller can still own a field that has lost focus.
bool TolvInputController::ownsCurrentTarget() const { return isActive_ && ownsNormalTarget(); }

void TolvInputController::hideCandidatePanel() {
  env_.candidatePanel->hide();
  hideHostCandidates();
}

// --- Life cycle.

bool TolvInputController::refreshSecureInputState() {
  const bool secure = server_.isSecureInput();
  // What the detector has gathered is dropped when the state flips, not at every refresh, so a
  // refresh in the middle of typing leaves it alone.
  if (secure != session_->isSecureInput()) {
    latinDetector_.reset();
    session_->setSecureInput(secure);
  }
  session_->setPrivateInput(server_.isPrivateInput());
  // Nothing copied from a password field may reach the clipboard history.
  if (env_.clipboard != nullptr) env_.clipboard->setSuspended(secure);
  // Entering a secure field takes the normal target away. Leaving one does not give it back here;
  // beginEditing() does that for the next field.
  if (secure) {
    hasNormalEditingTarget_ = false;
    needsPerAppRestore_ = true;
    hideCandidatePanel();
    hideComposition();
  }
  return secure;
}

// Gives whether the client was accepted. On success this controller owns the shared windows and
// has a running session; on failure it is inactive and has given up any ownership.
bool TolvInputController::beginEditing(const Client& client, bool secure) {
  cancelCaretMovement();
  std::shared_ptr<IMKClientAdapter> target = adapter_;
  // The adapter is kept for the same client, but replaced when it has become unusable.
  const bool sameClient = target != nullptr && target->wraps(client.get()) && target->isUsable();
  if (!sameClient) target = std::make_shared<IMKClientAdapter>(client);
  // Must run before adapter_ is replaced, so that a composition left open, as when no deactivation
  // came first, is ended against the field it was typed in.
  if (!secure && hasNormalEditingTarget_ && hasUsableClient()) endCompositionLeftBehind();

  if (target->isUsable()) {
    adapter_ = target;
    bindCaretMovement(adapter_);
    bindCompositionDisplay(adapter_);
    session_->attach(adapter_);
    isActive_ = true;
    language_ = env_.settings->inputLanguage();
    hasNormalEditingTarget_ = !secure;
    needsPerAppRestore_ = secure;
    latinDetector_.reset();
    // Ownership and isActive_ must be set before startSession(): it reads the text before the
    // caret only if ownsCurrentTarget() holds.
    env_.activeClient->setController(this);
    // The composition window showed another target's composition.
    hideComposition();
    if (!secure) applyPerAppLatin();
    startSession("activate");
    if (env_.tools.setStatusBarActive) env_.tools.setStatusBarActive(true);
    return true;
  }
  Log::debug(Log::Category::ipc, "IMK client rejected: invalid editing target");
  hasNormalEditingTarget_ = false;
  needsPerAppRestore_ = true;
  isActive_ = false;
  // Without ownership the windows may be showing another controller's work, so they are left
  // alone.
  if (isOwning()) {
    hideCandidatePanel();
    hideComposition();
    env_.activeClient->release(this);
  }
  return false;
}

void TolvInputController::activateServer(const Client& client) {
  if (env_.fieldFocused) env_.fieldFocused();
  // The server is asked first, because beginEditing() decides by this answer whether the field
  // becomes a normal target.
  const bool secure = refreshSecureInputState();
  Log::debug(Log::Category::ipc, std::string("IMK activate secure=").append(boolText(secure)));
  if (beginEditing(client, secure) && env_.refreshClientConfig) env_.refreshClientConfig();
}

void TolvInputController::deactivateServer(const Client& client) {
  // A late call for a client the adapter no longer wraps is ignored; otherwise it would shut down
  // the field that followed.
  if (!hasUsableClient() || !adapter_->wraps(client.get())) return;
  // The field's last commit is confirmed while its text is still the one the
  // application reported, before the next field takes its place.
  session_->confirmPendingHostInsertion();
  cancelCaretMovement();
  isActive_ = false;
  if (!isSecure() && hasNormalEditingTarget_) endCompositionLeftBehind();
  // When another controller was activated before this call, the panel and the status bar are
  // already its own and must stay.
  if (isOwning()) {
    dismissDropdown();
    hideCandidatePanel();
    hideComposition();
    if (env_.tools.dismissToolPanel) env_.tools.dismissToolPanel();
    if (env_.tools.setStatusBarActive) env_.tools.setStatusBarActive(false);
  }
  env_.registry->saveAll();
}

void TolvInputController::textReported(const Client& client) {
  if (!hasUsableClient() || !adapter_->wraps(client.get())) return;
  session_->confirmPendingHostInsertion();
}

// Ends the composition at the host's request. Unlike deactivateServer() it leaves the controller
// active and its session in place.
void TolvInputController::commitComposition(const Client& client) {
  if (!hasUsableClient() || !adapter_->wraps(client.get())) return;
  if (!isSecure() && hasNormalEditingTarget_) endCompositionLeftBehind();
  if (isOwning()) hideCandidatePanel();
}

void TolvInputController::endCompositionLeftBehind() {
  // A host that commits the marked text itself already did, in the field it
  // belongs to; a write now could land in the next one.
  session_->commitComposition(!adapter_->hostCommitsMarkedText());
}

// Reads the secure state, settings and engine afresh for language_, so callers set language_
// before the call. The session starts even without an engine and then gives no candidates, which
// is logged as a warning.
void TolvInputController::startSession(std::string_view reason) {
  const bool secure = refreshSecureInputState();
  const auto settings = env_.settings->snapshot(language_);
  std::shared_ptr<core::CandidateEngine> engine;
  const bool installed = env_.registry->isPackInstalled(language_);
  if (installed || (env_.hasBundledPack && env_.hasBundledPack(language_))) {
    engine = std::make_shared<EngineProxy>(language_, env_.registry);
  }
  std::optional<std::string> textBefore;
  // The context is read neither from a secure field nor from a field this controller does not own;
  // the session then starts without it.
  if (!secure && ownsCurrentTarget()) textBefore = adapter_->textBeforeCursor(kSessionContextLength);
  session_->startInput(language_, engine, settings, textBefore);
  // The log tells whether context was read, as "client=", and not the text itself.
  Log::debug(Log::Category::ipc, std::string("IMK session started reason=")
                                     .append(reason)
                                     .append(" engineAvailable=")
                                     .append(boolText(engine != nullptr))
                                     .append(" client=")
                                     .append(boolText(textBefore.has_value())));
  if (engine == nullptr) {
    const auto folder = core::EngineRegistry::packsRoot() / std::string(core::languageCode(language_));
    Log::warn(Log::Category::engine, std::string("[")
                                         .append(reason)
                                         .append("] ")
                                         .append(core::languageCode(language_))
                                         .append(" 词库未安装 → 无候选;目录 ")
                                         .append(folder.string()));
  }
}

void TolvInputController::switchLanguage(core::Language language) {
  if (language == language_) return;
  bool hint = false;
  if (!isSecure() && ownsCurrentTarget()) {
    // Committed before language_ changes, so the composed text is finished by the session of the
    // old language.
    session_->commitComposition(true);
    hint = true;
  }
  hideCandidatePanel();
  const core::Language old = language_;
  language_ = language;
  startSession("languageSwitch");
  // The language just left is named beside the new one: going from bo to ug names both, and going
  // on to zh names ug and zh.
  env_.registry->retain(std::set<core::Language>{language, old});
  if (hint) showSwitchHud();
}

void TolvInputController::turnLatinOff() {
  // Returns early so that the status bar is refreshed only when the mode really changes.
  if (!env_.latinMode->isOn()) return;
  env_.latinMode->setOn(false);
  if (env_.tools.refreshStatusBar) env_.tools.refreshStatusBar();
}

// Leaves Latin mode and stores the new language. Latin mode is left when this controller owns a
// normal field or has no usable client; in a secure field, or while another controller owns the
// target, it stays as it is. Latin itself is refused, as it is a mode here and not a stored input
// language.
void TolvInputController::chooseInputLanguage(core::Language language, core::ImeSettings& settings) {
  if (language == core::Language::latin) return;
  const bool secure = refreshSecureInputState();
  // Compared before the setting is written below; afterwards the two would agree and the answer
  // would be lost.
  const bool same = language == settings.inputLanguage();
  bool wasLatin = false;
  if (isOwning() && hasUsableClient() && hasNormalEditingTarget_ && !secure) {
    wasLatin = env_.latinMode->isOn();
    if (wasLatin && isActive_) {
      session_->commitComposition(true);
      hideCandidatePanel();
    }
    rememberLatinMode(false);
    turnLatinOff();
  } else if (!hasUsableClient()) {
    turnLatinOff();
  }
  if (!hasUsableClient() && isOwning()) hideCandidatePanel();
  settings.setInputLanguage(language);
  // With the language unchanged switchLanguage() would return at once, so leaving Latin has to
  // start the session and show the hint here.
  if (same && isActive_ && wasLatin) {
    startSession("latinOff");
    showSwitchHud();
  }
}

void TolvInputController::inputSourceChosen(const Client&, std::string_view source) {
  // The tracker may turn the report down, and then nothing changes. A source that names no
  // language, such as the one source, keeps the language last chosen.
  if (!env_.activeClient->inputSourceChosen(source)) return;
  const auto language = LanguageSources::languageOf(source);
  if (!language) return;
  if (*language == core::Language::latin) {
    // The call is a toggle, so it is made only while the mode is off: choosing Latin twice must
    // not turn it off again.
    if (!env_.latinMode->isOn()) toggleLatinMode();
    return;
  }
  chooseInputLanguage(*language, *env_.settings);
  // The desktop shows the language's symbol as the source starts: the
  // session switches now, not when the settings' notice arrives.
  const auto chosen = env_.settings->inputLanguage();
  // The language is read back from the settings, which have the last word. When their notice
  // arrives it finds language_ already equal and does not switch a second time.
  if (isActive_ && isOwning() && chosen != language_) switchLanguage(chosen);
}

void TolvInputController::showSwitchHud() {
  if (!isActive_ || !isOwning() || !hasNormalEditingTarget_ || !hasUsableClient()) return;
  // Latin mode hides the language beneath it, so the hint names Latin while the mode is on, even
  // though language_ keeps its value.
  const core::Language hinted = env_.latinMode->isOn() ? core::Language::latin : language_;
  env_.hintBar->flashLanguage(hinted, env_.candidatePanel->caretAnchor(adapter_.get()));
}

// Runs for every controller that observes the settings, so steps that touch the running session
// first ask whether this one is active and owns the target.
void TolvInputController::settingsChanged(const platform::Notification& notification) {
  deriveFromSettings();
  refreshSecureInputState();
  env_.registry->applyRuntimeSettings();
  if (isActive_ && isOwning()) session_->applyCandidatePolicy(env_.settings->candidatePolicy(language_));
  const auto key = notification.userInfo.find("key");
  // A change made by the config syncer ends here: the runtime settings and candidate policy above
  // are enough for it, and going on could restart the session under the user.
  if (key != notification.userInfo.end() && key->second == core::ClientConfigSyncer::changeKey) return;

  if (env_.layouts != nullptr) env_.layouts->syncFromSettings(*env_.settings);
  if (env_.tools.applyClipboardSettings) env_.tools.applyClipboardSettings();
  latinDetector_.setTrigger(env_.settings->get(SettingsKey::latinSwitchKey));
  core::L10n::apply(env_.settings->uiLanguage());

  const core::Language wanted = env_.settings->inputLanguage();
  if (wanted != language_) {
    if (isActive_ && isOwning()) {
      switchLanguage(wanted);
    } else {
      // An inactive controller just notes the language; its next session starts with it.
      language_ = wanted;
    }
  } else if (isActive_ && isOwning() && !session_->hasComposing()) {
    // Restarted to take in a new settings snapshot, but not while something is being composed,
    // since the user is in the middle of that text. The new snapshot then waits for the next
    // start.
    startSession("settingsChanged");
  }
}

}  // namespace tolv::app
