#include "Platform/InputMethod/fcitx5/addon/tolvtype_engine.h"

#include <unistd.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>

#include <fcitx-config/iniparser.h>
#include <fcitx-utils/misc.h>
#include <fcitx/addonmanager.h>
#include <fcitx/inputcontext.h>
#include <fcitx/inputcontextmanager.h>
#include <fcitx/inputpanel.h>
#include <fcitx/text.h>
#include <fcitx/userinterface.h>

#include "Platform/Files/temporary_folder_name.h"
#include "Platform/InputMethod/fcitx5/addon/client_update.h"
#include "Platform/InputMethod/fcitx5/addon/service_candidate_list.h"
#include "Platform/InputMethod/fcitx5/addon/tolvtype_log.h"

namespace tolv::fcitx5addon {

FCITX_DEFINE_LOG_CATEGORY(addonLog, "tolvtype");

namespace {

namespace protocol = platform::fcitx5;
using protocol::CandidateAction;

using UpdateStruct =
    fcitx::dbus::DBusStruct<std::uint32_t, std::string, std::int32_t, std::int32_t, std::uint32_t,
                            std::vector<std::string>, std::vector<std::string>>;
using BatchStruct = fcitx::dbus::DBusStruct<std::uint32_t, std::uint32_t, std::vector<UpdateStruct>>;

constexpr char kConfigFile[] = "conf/tolvtype.conf";
// How long after the service left the bus it is started again: an installer
// that stopped it to replace it starts the new one itself meanwhile.
constexpr std::uint64_t kRestartDelayMicroseconds = 1'000'000;
// How often a start waiting for the bus to tell the name's owner looks again.
constexpr std::uint64_t kOwnerQueryPauseMicroseconds = 50'000;
// The keys of a context that wait for a late service, at most.
constexpr std::size_t kMostWaitingKeys = 256;

// Reads an array of T, each element by `read`. fcitx5's own reader of an
// array reads every element into one object it reuses, so an array inside
// an element would keep the elements of the ones before it (the rows of
// every candidate page before, the updates of every batch before).
template <typename T, typename Read>
bool readArray(fcitx::dbus::Message& message, Read read) {
  using Signature = typename fcitx::dbus::DBusContainerSignatureTraits<std::vector<T>>::signature;
  if (!(message >> fcitx::dbus::Container(fcitx::dbus::Container::Type::Array,
                                          fcitx::dbus::Signature(Signature::data())))) {
    return false;
  }
  while (!message.end()) {
    if (!read()) return false;
  }
  return static_cast<bool>(message >> fcitx::dbus::ContainerEnd());
}

std::optional<std::vector<protocol::WireBatch>> readBatches(fcitx::dbus::Message& message) {
  using BatchSignature = fcitx::dbus::DBusContainerSignatureTraits<BatchStruct>::signature;
  std::vector<protocol::WireBatch> batches;
  const bool read = readArray<BatchStruct>(message, [&] {
    protocol::WireBatch batch;
    message >> fcitx::dbus::Container(fcitx::dbus::Container::Type::Struct,
                                      fcitx::dbus::Signature(BatchSignature::data()));
    message >> batch.sequence >> batch.serial;
    const bool updatesRead = message && readArray<UpdateStruct>(message, [&] {
      UpdateStruct update;
      if (!(message >> update)) return false;
      auto& [kind, text, first, second, flags, rows, labels] = update.data();
      batch.updates.push_back({kind, std::move(text), first, second, flags, std::move(rows), std::move(labels)});
      return true;
    });
    if (!updatesRead || !(message >> fcitx::dbus::ContainerEnd())) return false;
    batches.push_back(std::move(batch));
    return true;
  });
  if (!read) return std::nullopt;
  return batches;
}

// The composition as fcitx5 shows it; the apostrophes that part its
// syllables are left out where fcitx5 or the client commits it itself (a
// click, a switch of window), so the field gets the letters as typed.
fcitx::Text preeditText(const Preedit& preedit) {
  fcitx::Text text;
  std::string_view rest = preedit.text;
  while (!rest.empty()) {
    const auto separator = rest.find('\'');
    if (separator != 0) text.append(std::string(rest.substr(0, separator)), fcitx::TextFormatFlag::Underline);
    if (separator == std::string_view::npos) break;
    text.append("'", {fcitx::TextFormatFlag::Underline, fcitx::TextFormatFlag::DontCommit});
    rest.remove_prefix(separator + 1);
  }
  text.setCursor(preedit.caretBytes);
  return text;
}

// The context's capabilities as the service reads them: a context of the
// compositor's text input (fcitx5's "wayland" front ends) has no caret
// rectangle on the screen either, as one that says its rectangle is
// relative to its window; that front and X's input methods deliver the keys
// an input method forwards as keys, as the modules that say so do.
std::uint64_t capabilitiesOf(fcitx::InputContext& context) {
  auto flags = context.capabilityFlags();
  const std::string_view frontend = context.frontend();
  const bool compositors = frontend == "wayland" || frontend == "wayland_v2";
  if (compositors) flags |= fcitx::CapabilityFlag::RelativeRect;
  if (compositors || frontend == "xim") flags |= fcitx::CapabilityFlag::KeyEventOrderFix;
  return static_cast<std::uint64_t>(flags.toInteger());
}

std::uint64_t nowMilliseconds() { return fcitx::now(CLOCK_MONOTONIC) / 1000; }

// fcitx5's front for version 1 of the compositor's input-method protocol
// serves every field through one context.
bool servesEveryField(fcitx::InputContext& context) { return std::string_view(context.frontend()) == "wayland"; }

bool preeditShownByClient(fcitx::InputContext& context) {
  return context.capabilityFlags().test(fcitx::CapabilityFlag::Preedit);
}

// The command as fcitx5's configuration tool splits it (Qt's rules): a
// program path with white space goes in double quotes.
std::string settingsCommand(const std::string& program) {
  const bool quoted = program.find_first_of(" \t") != std::string::npos;
  return (quoted ? "\"" + program + "\"" : program) + " --settings";
}

}  // namespace

TolvTypeEngine::TolvTypeEngine(fcitx::Instance* instance)
    : instance_(instance),
      stateFactory_([this](fcitx::InputContext& context) {
        const auto id = nextContextId_++;
        contexts_.emplace(id, context.watch());
        return new ContextState(id);
      }),
      launchTurn_(platform::temporaryFolderName() / platform::serviceLaunchLockName(protocol::kBundleIdentifier)),
      self_(std::make_shared<TolvTypeEngine*>(this)) {
  reloadConfig();
  instance_->inputContextManager().registerProperty("tolvtypeState", &stateFactory_);
  menu_ = std::make_unique<ServiceMenu>(
      instance_->userInterfaceManager(),
      [this](fcitx::InputContext& context, const std::string& key) { menuItemChosen(context.watch(), key); },
      ServiceMenu::separatorTitle(fcitx::Instance::version()));
  const auto forOwnContexts = [this](auto action) {
    return [this, action](fcitx::Event& event) {
      auto& context = *static_cast<fcitx::InputContextEvent&>(event).inputContext();
      if (link_ != nullptr && usesTolvType(context) && stateOf(context).knownTo == link_->generation())
        action(context);
    };
  };
  watchers_.push_back(instance_->watchEvent(
      fcitx::EventType::InputContextFocusOut, fcitx::EventWatcherPhase::Default, [this](fcitx::Event& event) {
        auto& context = *static_cast<fcitx::InputContextEvent&>(event).inputContext();
        if (servesEveryField(context)) stateOf(context).holdsTextOfFieldBefore = true;
      }));
  watchers_.push_back(instance_->watchEvent(
      fcitx::EventType::InputContextSurroundingTextUpdated, fcitx::EventWatcherPhase::Default,
      [this, sendIfOwn = forOwnContexts([this](fcitx::InputContext& context) { sendSurroundingText(context); })](
          fcitx::Event& event) {
        stateOf(*static_cast<fcitx::InputContextEvent&>(event).inputContext()).holdsTextOfFieldBefore = false;
        sendIfOwn(event);
      }));
  watchers_.push_back(instance_->watchEvent(
      fcitx::EventType::InputContextCursorRectChanged, fcitx::EventWatcherPhase::Default,
      forOwnContexts([this](fcitx::InputContext& context) { sendCursorRect(context); })));
  watchers_.push_back(instance_->watchEvent(
      fcitx::EventType::InputContextCapabilityChanged, fcitx::EventWatcherPhase::Default,
      forOwnContexts([this](fcitx::InputContext& context) {
        auto message = link_->methodCall("SetCapabilities");
        message << stateOf(context).id << capabilitiesOf(context);
        link_->send(message);
      })));
  watchers_.push_back(
      instance_->watchEvent(fcitx::EventType::InputContextDestroyed, fcitx::EventWatcherPhase::Default,
                            [this](fcitx::Event& event) {
                              auto& context = *static_cast<fcitx::InputContextEvent&>(event).inputContext();
                              auto& state = stateOf(context);
                              contexts_.erase(state.id);
                              if (link_ == nullptr || state.knownTo != link_->generation()) return;
                              // A context of no focus group ends with the focus still in it (one
                              // of fcitx5's own D-Bus front without a display): the field is gone
                              // as if the focus had left it, and gets nothing more.
                              if (usesTolvType(context)) {
                                auto focusOut = contextCall("FocusOut", context);
                                focusOut << true;
                                call(focusOut);
                              }
                              auto message = link_->methodCall("DestroyContext");
                              message << state.id;
                              link_->send(message);
                            }));
  try {
    link_ = std::make_unique<ServiceLink>(
        instance_->eventLoop(),
        ServiceLink::Handlers{[this] { serviceAppeared(); }, [this] { serviceVanished(); },
                              [this](fcitx::dbus::Message& message) { updated(message); },
                              [this] { serviceAnswersAgain(); }, [this] { serviceHung(); }});
  } catch (const std::exception& error) {
    TOLV_ADDON_LOG(Error) << "no session bus for the TolvType service: " << error.what();
    return;
  }
  // The name's owner is known once the bus answers; a start before that
  // would race a service that is already there.
  ensureServiceLater(kRestartDelayMicroseconds);
}

TolvTypeEngine::~TolvTypeEngine() {
  self_.reset();
  menu_.reset();
  watchers_.clear();
  deferred_.clear();
  restart_.reset();
  link_.reset();
}

SettingsLauncher::SettingsLauncher(const std::string& program)
    : settings_(this, "Settings", "TolvType 设置 / Settings", settingsCommand(program)) {}

void TolvTypeEngine::reloadConfig() {
  fcitx::readAsIni(config_, kConfigFile);
  launcher_ = std::make_unique<SettingsLauncher>(program());
}

void TolvTypeEngine::setConfig(const fcitx::RawConfig& config) {
  config_.load(config, true);
  fcitx::safeSaveAsIni(config_, kConfigFile);
  launcher_ = std::make_unique<SettingsLauncher>(program());
}

std::string TolvTypeEngine::program() const {
  if (::access(config_.program->c_str(), X_OK) == 0) return *config_.program;
  return TOLV_FCITX5_PROGRAM;
}

ContextState& TolvTypeEngine::stateOf(fcitx::InputContext& context) {
  return *context.propertyFor(&stateFactory_);
}

bool TolvTypeEngine::usesTolvType(fcitx::InputContext& context) {
  return context.hasFocus() && instance_->inputMethodEngine(&context) == this;
}

void TolvTypeEngine::ensureService() {
  if (link_ == nullptr || link_->onBus()) return;
  // fcitx5 loads the add-on as a field first asks for it, which may be
  // before the bus answered who owns the name: a start then would race a
  // service already there (the installer's).
  if (!link_->ownerKnown()) {
    ensureServiceLater(kOwnerQueryPauseMicroseconds);
    return;
  }
  if (!launchTurn_.take()) {
    // The installer is starting the service.
    ensureServiceLater(kRestartDelayMicroseconds);
    return;
  }
  switch (starts_.tryStart(ServiceStarts::Clock::now())) {
    case ServiceStarts::Verdict::start:
      warnedTooOften_ = false;
      break;
    case ServiceStarts::Verdict::starting:
      return;
    case ServiceStarts::Verdict::tooOften:
      launchTurn_.release();
      if (!std::exchange(warnedTooOften_, true))
        TOLV_ADDON_LOG(Warn)
            << "the TolvType service ended too often; it is started again in a minute at the earliest";
      return;
  }
  const auto program = this->program();
  if (::access(program.c_str(), X_OK) != 0) {
    launchTurn_.release();
    TOLV_ADDON_LOG(Error) << "the TolvType program is missing: " << program;
    return;
  }
  TOLV_ADDON_LOG(Info) << "starting the TolvType service " << program;
  fcitx::startProcess({program});
}

// One timer, set again from its own callback as well.
void TolvTypeEngine::ensureServiceLater(std::uint64_t delayMicroseconds) {
  const auto due = fcitx::now(CLOCK_MONOTONIC) + delayMicroseconds;
  if (restart_ != nullptr) {
    restart_->setTime(due);
    restart_->setOneShot();
    return;
  }
  restart_ = instance_->eventLoop().addTimeEvent(CLOCK_MONOTONIC, due, 0,
                                                 [this](fcitx::EventSourceTime*, std::uint64_t) {
                                                   ensureService();
                                                   return true;
                                                 });
}

bool TolvTypeEngine::introduce(fcitx::InputContext& context) {
  if (link_ == nullptr) return false;
  if (!link_->onBus()) {
    ensureService();
    return false;
  }
  auto& state = stateOf(context);
  if (state.knownTo == link_->generation()) return true;
  if (state.acknowledgedOf != link_->generation()) {
    state.acknowledged = 0;
    state.acknowledgedOf = link_->generation();
  }
  if (state.abandoned) {
    // The field showed no composition since; the service drops its own.
    auto message = contextCall("FocusOut", context);
    message << true;
    if (!call(message)) return false;
    state.abandoned = false;
  }
  // The session starts with the text the field holds now, not with what
  // the service last heard of the context.
  sendSurroundingText(context);
  auto message = contextCall("FocusIn", context);
  state.focusSerial = state.serial;
  message << context.program() << capabilitiesOf(context);
  auto reply = call(message);
  if (!reply) return false;
  state.knownTo = link_->generation();
  sendSurroundingText(context);
  sendCursorRect(context);
  applyBatches(context, *reply, Source::answer);
  if (!state.chosenInputMethod.empty()) {
    auto choice = contextCall(protocol::kChooseInputSourceMethod, context);
    choice << std::exchange(state.chosenInputMethod, {});
    if (auto answer = call(choice)) applyBatches(context, *answer, Source::answer);
  }
  showMenu(context);
  return true;
}

void TolvTypeEngine::showMenu(fcitx::InputContext& context) {
  auto message = link_->methodCall(protocol::kMenuMethod);
  message << stateOf(context).id;
  auto reply = call(message);
  if (!reply) return;
  std::vector<fcitx::dbus::DBusStruct<std::string, std::string, std::uint32_t>> items;
  *reply >> items;
  std::vector<protocol::WireMenuItem> wire;
  for (auto& item : items) {
    auto& [key, title, flags] = item.data();
    wire.push_back({std::move(key), std::move(title), flags});
  }
  const auto entries = *reply ? readMenu(wire) : std::nullopt;
  if (!entries) {
    TOLV_ADDON_LOG(Warn) << "the TolvType service sent a menu of the wrong form";
    return;
  }
  menu_->show(context, *entries);
}

fcitx::dbus::Message TolvTypeEngine::contextCall(const char* member, fcitx::InputContext& context) {
  auto& state = stateOf(context);
  auto message = link_->methodCall(member);
  message << state.id << ++state.serial << state.acknowledged;
  return message;
}

std::optional<fcitx::dbus::Message> TolvTypeEngine::call(fcitx::dbus::Message& message) {
  auto reply = link_->call(message);
  if (!reply && !link_->onBus()) ensureService();
  return reply;
}

void TolvTypeEngine::sendSurroundingText(fcitx::InputContext& context) {
  const auto& surrounding = context.surroundingText();
  auto& state = stateOf(context);
  auto message = link_->methodCall("SetSurroundingText");
  if (surrounding.isValid() && !state.holdsTextOfFieldBefore) {
    message << state.id << true << surrounding.text() << surrounding.cursor() << surrounding.anchor();
  } else {
    message << state.id << false << std::string() << 0U << 0U;
  }
  link_->send(message);
}

void TolvTypeEngine::sendCursorRect(fcitx::InputContext& context) {
  const auto& rect = context.cursorRect();
  auto message = link_->methodCall("SetCursorRect");
  message << stateOf(context).id << static_cast<std::int32_t>(rect.left())
          << static_cast<std::int32_t>(rect.top()) << static_cast<std::int32_t>(rect.width())
          << static_cast<std::int32_t>(rect.height());
  link_->send(message);
}

void TolvTypeEngine::activate(const fcitx::InputMethodEntry& entry, fcitx::InputContextEvent& event) {
  auto& context = *event.inputContext();
  auto& state = stateOf(context);
  // The user switched to the input method, unlike a focus that returns to
  // it or a field that stopped being a password field.
  if (event.type() == fcitx::EventType::InputContextSwitchInputMethod &&
      static_cast<fcitx::InputContextSwitchInputMethodEvent&>(event).reason() !=
          fcitx::InputMethodSwitchedReason::CapabilityChanged) {
    state.chosenInputMethod = entry.uniqueName();
  }
  // Told anew: a field that gains the focus starts a session of its own.
  state.knownTo = 0;
  introduce(context);
}

void TolvTypeEngine::deactivate(const fcitx::InputMethodEntry&, fcitx::InputContextEvent& event) {
  auto& context = *event.inputContext();
  auto& state = stateOf(context);
  if (link_ != nullptr && state.knownTo == link_->generation()) {
    // On a focus change fcitx5 (or the client) commits the client preedit
    // itself; a field that is turning into a password field (fcitx5 then
    // switches the input method off before its new flags show) gets
    // nothing of it; when the user switches the input method away in the
    // same field, or the composition showed in fcitx5's panel (a terminal
    // through X's input methods), which nobody commits, the service
    // commits its composition.
    const bool turnsSecure =
        event.type() == fcitx::EventType::InputContextSwitchInputMethod &&
        static_cast<fcitx::InputContextSwitchInputMethodEvent&>(event).reason() ==
            fcitx::InputMethodSwitchedReason::CapabilityChanged;
    const bool focusLeft = event.type() == fcitx::EventType::InputContextFocusOut;
    const bool hostCommitted = (focusLeft && preeditShownByClient(context)) || turnsSecure;
    // Keys still waiting for a late service were typed into this field;
    // the composition shown goes in as fcitx5 or the client commits it.
    giveWaitingKeysToClient(context, !hostCommitted);
    auto message = contextCall("FocusOut", context);
    message << hostCommitted;
    if (auto reply = call(message))
      applyBatches(context, *reply, focusLeft ? Source::focusOutAnswer : Source::answer);
  }
  clearPanel(context);
}

void TolvTypeEngine::reset(const fcitx::InputMethodEntry&, fcitx::InputContextEvent& event) {
  auto& context = *event.inputContext();
  // The client drops its preedit on a reset, and one that commits it
  // itself (Qt's module) has committed it; the service ends the
  // composition, and commits it for any other client.
  const bool clientTookComposition =
      context.capabilityFlags().test(fcitx::CapabilityFlag::ClientUnfocusCommit) &&
      !context.inputPanel().clientPreedit().empty();
  if (clientTookComposition) {
    stateOf(context).composition = {};
    context.inputPanel().setClientPreedit({});
    context.updatePreedit();
  }
  // The reset follows the keys typed before it; those a late service has
  // not answered yet go to the client as typed, and so do all of them where
  // the client took the composition it showed (a browser has committed its
  // copy before it resets).
  if (!stateOf(context).waitingKeys.empty()) {
    const bool clientCommitted =
        clientTookComposition ||
        (protocol::commitsShownPreedit(context.program()) && !context.inputPanel().clientPreedit().empty());
    if (!clientCommitted) sendWaitingKeys(context);
    giveWaitingKeysToClient(context, !clientCommitted);
  }
  if (!context.hasFocus() || !introduce(context)) return;
  auto message = contextCall("Reset", context);
  if (auto reply = call(message)) applyBatches(context, *reply, Source::answer);
}

void TolvTypeEngine::keyEvent(const fcitx::InputMethodEntry&, fcitx::KeyEvent& event) {
  auto& context = *event.inputContext();
  auto& state = stateOf(context);
  if (event.time() != 0) state.keyClock.keyArrived(static_cast<std::uint32_t>(event.time()), nowMilliseconds());
  if (!state.waitingKeys.empty() || (link_ != nullptr && link_->late() && keyWaits(context))) {
    // Late since a call this key did not make: for how long is not known.
    if (state.waitingKeys.empty()) state.keysShowFrom.reset();
    addWaitingKey(context, event, 0);
    event.filterAndAccept();
    // Too many, or the client stopped taking forwarded keys: they go to it
    // as typed.
    if (state.waitingKeys.size() >= kMostWaitingKeys || !keyWaits(context)) {
      giveWaitingKeysToClient(context);
    } else if (link_->answers()) {
      sendWaitingKeys(context);
    }
    return;
  }
  // Until the service can type, the keys go to the application as typed.
  if (!introduce(context) || !link_->readyToType()) return;
  const auto handled = sendKey(context, event.rawKey(), event.isRelease(), 0);
  if (handled) {
    if (*handled) event.filterAndAccept();
    return;
  }
  if (link_->late() && keyWaits(context)) {
    // The service has the key and may still take it; it waits with those
    // typed after it until the service answers.
    state.keysShowFrom = state.keyClock.keyTimeAt(nowMilliseconds());
    addWaitingKey(context, event, state.serial);
    event.filterAndAccept();
  } else if (link_->onBus() && !link_->answers()) {
    // The key goes to the application after the composition's letters.
    abandonComposition(context);
  }
}

std::optional<bool> TolvTypeEngine::sendKey(fcitx::InputContext& context, const fcitx::Key& key, bool release,
                                            std::uint32_t serial) {
  auto& state = stateOf(context);
  auto modifiers = key.states().toInteger() & ~static_cast<std::uint32_t>(fcitx::KeyState::Repeat);
  if (release) modifiers |= protocol::kReleaseMask;
  // fcitx5 passes X key codes, which are evdev codes raised by 8.
  const auto keycode = static_cast<std::uint32_t>(key.code() >= 8 ? key.code() - 8 : 0);
  auto message = serial == 0 ? contextCall("ProcessKey", context) : link_->methodCall("ProcessKey");
  if (serial != 0) message << state.id << serial << state.acknowledged;
  message << static_cast<std::uint32_t>(key.sym()) << keycode << modifiers
          << static_cast<std::uint64_t>(fcitx::now(CLOCK_MONOTONIC));
  auto reply = call(message);
  if (!reply) return std::nullopt;
  bool handled = false;
  *reply >> handled;
  // What the modifiers are after this key: a modifier's own key changes
  // them only after it.
  auto held = key.states() & fcitx::KeyStates(fcitx::KeyState::SimpleMask);
  if (key.isModifier()) {
    const auto own = fcitx::Key::keySymToStates(key.sym());
    held = release ? held.unset(own) : held | own;
  }
  state.modifiersHeld = held != 0;
  applyBatches(context, *reply, Source::answer);
  if (!state.modifiersHeld) {
    for (const auto keysym : std::exchange(state.heldForwards, {})) forward(context, keysym);
  }
  return handled;
}

bool TolvTypeEngine::keyWaits(fcitx::InputContext& context) {
  return link_ != nullptr && link_->onBus() && usesTolvType(context) &&
         (capabilitiesOf(context) & protocol::kCapabilityKeyEventOrderFix) != 0;
}

void TolvTypeEngine::sendWaitingKeys(fcitx::InputContext& context) {
  auto& state = stateOf(context);
  while (!state.waitingKeys.empty()) {
    if (!keyWaits(context) || !link_->answers()) break;
    if (!introduce(context) || !link_->readyToType()) break;
    // Out of the queue while the service answers it: what the service
    // shows then shows the text of the keys after it only.
    auto key = state.waitingKeys.front();
    state.waitingKeys.pop_front();
    const auto handled = sendKey(context, key.key, key.release, key.serial);
    if (!handled && !link_->answers()) {
      state.waitingKeys.push_front(std::move(key));
      // The keys typed during this wait reach fcitx5 only after it.
      state.keysShowFrom.reset();
      if (!link_->late()) break;
      // Late again: the key has reached the service and waits for it.
      if (state.waitingKeys.front().serial == 0) state.waitingKeys.front().serial = state.serial;
      return;
    }
    // A key the service leaves reaches the client after the updates of
    // the keys before it.
    if (!handled.value_or(false)) forwardAsTyped(context, key);
    if (!key.shown.empty()) showComposition(context);
  }
  if (!link_->late()) giveWaitingKeysToClient(context);
}

void TolvTypeEngine::giveWaitingKeysToClient(fcitx::InputContext& context, bool commitShown) {
  auto& state = stateOf(context);
  if (state.waitingKeys.empty()) return;
  const auto keys = std::exchange(state.waitingKeys, {});
  abandonComposition(context, commitShown);
  // The keys shown went in with the composition.
  for (const auto& key : keys) {
    if (key.shown.empty()) forwardAsTyped(context, key);
  }
}

void TolvTypeEngine::addWaitingKey(fcitx::InputContext& context, const fcitx::KeyEvent& event,
                                   std::uint32_t serial) {
  auto& state = stateOf(context);
  const auto& composition = state.composition;
  // Shown where it lands as typed: behind a composition whose caret is at
  // its end, where the client shows it.
  const auto typed = static_cast<std::uint32_t>(event.time());
  const bool typedAfterWait = state.keysShowFrom && typed != 0 && KeyClock::typedAfter(typed, *state.keysShowFrom);
  const bool showable = typedAfterWait && preeditShownByClient(context) &&
                        (composition.cursor() < 0 ||
                         static_cast<std::size_t>(composition.cursor()) == composition.textLength());
  auto shown = showable ? textShownBy(state.waitingKeys, event.rawKey(), event.isRelease()) : std::string();
  state.waitingKeys.push_back({event.rawKey(), event.isRelease(), serial, std::move(shown)});
  if (!state.waitingKeys.back().shown.empty()) showComposition(context);
}

void TolvTypeEngine::showComposition(fcitx::InputContext& context) {
  auto& state = stateOf(context);
  auto text = state.composition;
  if (const auto waiting = textShown(state.waitingKeys); !waiting.empty()) {
    text.append(waiting, fcitx::TextFormatFlag::Underline);
    text.setCursor(static_cast<int>(text.textLength()));
  }
  context.inputPanel().setClientPreedit(text);
  context.updatePreedit();
}

void TolvTypeEngine::forwardAsTyped(fcitx::InputContext& context, const WaitingKey& key) {
  // A client may type a forwarded release (Qt's module does): one goes only
  // after its press.
  auto& pressed = stateOf(context).forwardedPresses;
  if (!key.release) {
    pressed.push_back(key.key.code());
  } else if (const auto press = std::ranges::find(pressed, key.key.code()); press != pressed.end()) {
    pressed.erase(press);
  } else {
    return;
  }
  context.forwardKey(key.key, key.release);
}

void TolvTypeEngine::abandonComposition(fcitx::InputContext& context, bool commitShown) {
  auto& state = stateOf(context);
  state.knownTo = 0;
  state.abandoned = true;
  state.staleThrough = state.serial;
  if (commitShown) {
    commitShownComposition(context);
  } else {
    clearPanel(context);
  }
}

void TolvTypeEngine::commitShownComposition(fcitx::InputContext& context) {
  auto& panel = context.inputPanel();
  const auto typed = (preeditShownByClient(context) ? panel.clientPreedit() : panel.preedit()).toStringForCommit();
  clearPanel(context);
  if (!typed.empty()) context.commitString(typed);
}

void TolvTypeEngine::serviceAnswersAgain() {
  // On the next turn: the ping's callback is no place for a call.
  defer([this] {
    for (const auto& [id, reference] : contexts_) {
      if (auto* context = reference.get(); context != nullptr && !stateOf(*context).waitingKeys.empty())
        sendWaitingKeys(*context);
    }
  });
}

void TolvTypeEngine::serviceHung() {
  for (const auto& [id, reference] : contexts_) {
    if (auto* context = reference.get()) giveWaitingKeysToClient(*context);
  }
}

void TolvTypeEngine::defer(std::function<void()> action) {
  deferred_.push_back(
      instance_->eventLoop().addDeferEvent([this, action = std::move(action)](fcitx::EventSource* source) {
        action();
        std::erase_if(deferred_, [source](const auto& held) { return held.get() == source; });
        return true;
      }));
}

void TolvTypeEngine::candidateAction(fcitx::TrackableObjectReference<fcitx::InputContext> context,
                                     CandidateAction action, int row) {
  defer([this, context, action, row] {
    if (auto* target = context.get(); target != nullptr && usesTolvType(*target) && introduce(*target)) {
      auto message = contextCall("CandidateAction", *target);
      message << static_cast<std::uint32_t>(action) << static_cast<std::int32_t>(row);
      if (auto reply = call(message)) applyBatches(*target, *reply, Source::answer);
    }
  });
}

void TolvTypeEngine::menuItemChosen(fcitx::TrackableObjectReference<fcitx::InputContext> context,
                                    std::string key) {
  defer([this, context, key = std::move(key)] {
    if (auto* target = context.get(); target != nullptr && usesTolvType(*target) && introduce(*target)) {
      auto message = contextCall(protocol::kChooseMenuItemMethod, *target);
      message << key;
      if (auto reply = call(message)) applyBatches(*target, *reply, Source::answer);
      // The choice changed what the menu ticks.
      if (link_->answers()) showMenu(*target);
    }
  });
}

void TolvTypeEngine::applyBatches(fcitx::InputContext& context, fcitx::dbus::Message& message,
                                  Source source) {
  const auto batches = readBatches(message);
  if (!batches) {
    TOLV_ADDON_LOG(Warn) << "the TolvType service sent updates of the wrong form";
    return;
  }
  auto& state = stateOf(context);
  for (const auto& wire : *batches) {
    if (wire.sequence <= state.acknowledged) continue;
    state.acknowledged = wire.sequence;
    // An answer's updates are in order with the call; a signal's are
    // stale once the field lost the focus or gained it again after the
    // service made them.
    if (!context.hasFocus() && source != Source::focusOutAnswer) continue;
    if (source == Source::signal && (!usesTolvType(context) || wire.serial < state.focusSerial)) continue;
    if (wire.serial <= state.staleThrough) continue;
    applyBatch(context, wire);
  }
}

void TolvTypeEngine::applyBatch(fcitx::InputContext& context, const protocol::WireBatch& batch) {
  bool panelChanged = false;
  auto& panel = context.inputPanel();
  for (const auto& wire : batch.updates) {
    const auto update = readUpdate(wire);
    if (!update) {
      TOLV_ADDON_LOG(Warn) << "an update of kind " << wire.kind << " from the TolvType service is left out";
      continue;
    }
    std::visit(
        [&](const auto& change) {
          using Change = std::decay_t<decltype(change)>;
          if constexpr (std::is_same_v<Change, Commit>) {
            context.commitString(change.text);
          } else if constexpr (std::is_same_v<Change, DeleteSurrounding>) {
            context.deleteSurroundingText(change.offset, change.count);
          } else if constexpr (std::is_same_v<Change, Preedit>) {
            auto text = preeditText(change);
            if (preeditShownByClient(context)) {
              stateOf(context).composition = std::move(text);
              showComposition(context);
            } else {
              panel.setPreedit(text);
            }
            panelChanged = true;
          } else if constexpr (std::is_same_v<Change, CandidatePage>) {
            panel.setCandidateList(std::make_unique<ServiceCandidateList>(
                change, [engine = std::weak_ptr<TolvTypeEngine*>(self_), target = context.watch()](
                            CandidateAction action, int row) {
                  if (const auto alive = engine.lock()) (*alive)->candidateAction(target, action, row);
                }));
            panelChanged = true;
          } else if constexpr (std::is_same_v<Change, HideCandidates>) {
            panel.setCandidateList(nullptr);
            panelChanged = true;
          } else if constexpr (std::is_same_v<Change, ForwardKey>) {
            forward(context, change.keysym);
          }
        },
        *update);
  }
  if (panelChanged) context.updateUserInterface(fcitx::UserInterfaceComponent::InputPanel);
}

void TolvTypeEngine::forward(fcitx::InputContext& context, std::uint32_t keysym) {
  auto& state = stateOf(context);
  if (state.modifiersHeld) {
    state.heldForwards.push_back(keysym);
    return;
  }
  context.forwardKey(fcitx::Key(static_cast<fcitx::KeySym>(keysym)), false);
  context.forwardKey(fcitx::Key(static_cast<fcitx::KeySym>(keysym)), true);
}

void TolvTypeEngine::updated(fcitx::dbus::Message& message) {
  std::uint64_t id = 0;
  message >> id;
  const auto found = contexts_.find(id);
  if (!message || found == contexts_.end()) return;
  if (auto* context = found->second.get()) applyBatches(*context, message, Source::signal);
}

void TolvTypeEngine::serviceAppeared() {
  starts_.arrived();
  launchTurn_.release();
  // On the next turn: the watcher's callback is no place for a call.
  defer([this] {
    if (auto* context = instance_->mostRecentInputContext(); context != nullptr && usesTolvType(*context)) {
      introduce(*context);
    }
  });
}

void TolvTypeEngine::serviceVanished() {
  menu_->clear();
  serviceHung();
  // Its compositions went with it; the letters the fields show of them go
  // in as typed.
  instance_->inputContextManager().foreachFocused([this](fcitx::InputContext* context) {
    if (usesTolvType(*context)) commitShownComposition(*context);
    return true;
  });
  ensureServiceLater(kRestartDelayMicroseconds);
}

void TolvTypeEngine::clearPanel(fcitx::InputContext& context) {
  // A caret move waiting for a modifier belonged to the composition's text.
  auto& state = stateOf(context);
  state.heldForwards.clear();
  state.modifiersHeld = false;
  state.composition = {};
  auto& panel = context.inputPanel();
  const bool hadClientPreedit = !panel.clientPreedit().empty();
  panel.reset();
  if (hadClientPreedit) context.updatePreedit();
  context.updateUserInterface(fcitx::UserInterfaceComponent::InputPanel);
}

fcitx::AddonInstance* TolvTypeEngineFactory::create(fcitx::AddonManager* manager) {
  return new TolvTypeEngine(manager->instance());
}

}  // namespace tolv::fcitx5addon

FCITX_ADDON_FACTORY(tolv::fcitx5addon::TolvTypeEngineFactory)
