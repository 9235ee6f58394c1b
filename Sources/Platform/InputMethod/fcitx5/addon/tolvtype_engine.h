#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <fcitx-config/configuration.h>
#include <fcitx-config/option.h>
#include <fcitx-utils/event.h>
#include <fcitx-utils/handlertable.h>
#include <fcitx-utils/key.h>
#include <fcitx-utils/trackableobject.h>
#include <fcitx/addonfactory.h>
#include <fcitx/inputcontextproperty.h>
#include <fcitx/inputmethodengine.h>
#include <fcitx/instance.h>
#include <fcitx/text.h>

#include "Platform/InputMethod/fcitx5/addon/launch_turn.h"
#include "Platform/InputMethod/fcitx5/addon/service_link.h"
#include "Platform/InputMethod/fcitx5/addon/service_menu.h"
#include "Platform/InputMethod/fcitx5/addon/service_starts.h"
#include "Platform/InputMethod/fcitx5/addon/waiting_keys.h"
#include "Platform/InputMethod/fcitx5/fcitx5_protocol.h"

namespace tolv::fcitx5addon {

FCITX_CONFIGURATION(TolvTypeConfig, fcitx::Option<std::string> program{this, "Program", "TolvType program",
                                                                       TOLV_FCITX5_PROGRAM};);

// What fcitx5's configuration tool shows for each of TolvType's input
// methods: a button that opens TolvType's own settings window.
class SettingsLauncher final : public fcitx::Configuration {
 public:
  explicit SettingsLauncher(const std::string& program);
  const char* typeName() const override { return "TolvTypeSettings"; }

 private:
  fcitx::ExternalOption settings_;
};

// What the add-on keeps for each input context.
class ContextState final : public fcitx::InputContextProperty {
 public:
  explicit ContextState(std::uint64_t id) : id(id) {}

  const std::uint64_t id;
  // The serial of the last call about the context, and of the last FocusIn.
  std::uint32_t serial = 0;
  std::uint32_t focusSerial = 0;
  // The last batch of updates read (applied or left out as stale), of the
  // service generation that sent it: a service that took over the name
  // counts its batches from 1 again.
  std::uint32_t acknowledged = 0;
  std::uint64_t acknowledgedOf = 0;
  // The service generation that was told of the context; 0: none.
  std::uint64_t knownTo = 0;
  // The service was given up on (it did not answer in time): the
  // composition it keeps is dropped before the next call, and what it
  // answers to the calls until then is left out.
  bool abandoned = false;
  std::uint32_t staleThrough = 0;
  // The keys that wait, in order, for a late service (the first may have
  // reached it).
  std::deque<WaitingKey> waitingKeys;
  // The composition the service showed last where the client shows it,
  // without the text of the waiting keys shown behind it.
  fcitx::Text composition;
  // fcitx5's clock mapped onto the client's key times.
  KeyClock keyClock;
  // The key time from which waiting keys show their text: when fcitx5
  // stopped waiting for the key that made them wait. A key typed before
  // reaches fcitx5 only after that wait, behind any click typed meanwhile,
  // which took the composition the client had then. None: unknown, no key
  // shows.
  std::optional<std::uint32_t> keysShowFrom;
  // The key codes of the waiting keys forwarded to the client as pressed.
  std::vector<int> forwardedPresses;
  // A modifier is held after the last key, and the caret moves the service
  // asked for meanwhile: sent once it is released, since a compositor may
  // add the held Shift to a forwarded arrow (a selection, not a move).
  bool modifiersHeld = false;
  std::vector<std::uint32_t> heldForwards;
  // The context's text is still that of the field that had the focus
  // before: fcitx5 keeps one context for every field of the compositor's
  // input-method protocol (version 1, KWin's), and the field that gains the
  // focus reports its own text only after fcitx5 tells of the focus.
  bool holdsTextOfFieldBefore = false;
  // The input method the user switched the context to, until the service
  // is told: one of TolvType's per language selects its language.
  std::string chosenInputMethod;
};

// The input method "tolvtype" in fcitx5: every key of an input context that
// uses it goes to the TolvType service over the session bus, and what the
// service answers goes to the client and to fcitx5's panel. The add-on
// starts the service when its name is missing on the bus and again after it
// went away, within ServiceStarts' limit, and leaves the keys to the
// application until the service is ready to type. Without the service the keys go
// to the application. A service that does not answer a key in time (a busy
// machine stalls it) has that key and the ones typed after it wait for it in
// order, where the client takes a key fcitx5 forwards as a key, their
// letters shown behind the composition meanwhile (a client that commits its
// copy of the composition at a click puts them where they were typed); when
// it stays silent, they go to the application after the letters of the
// composition it showed. A service that ends leaves the letters of the
// compositions shown in their fields. Nothing of TolvType's own runs in
// fcitx5's process.
class TolvTypeEngine final : public fcitx::InputMethodEngineV2 {
 public:
  explicit TolvTypeEngine(fcitx::Instance* instance);
  ~TolvTypeEngine() override;

  void keyEvent(const fcitx::InputMethodEntry& entry, fcitx::KeyEvent& event) override;
  void activate(const fcitx::InputMethodEntry& entry, fcitx::InputContextEvent& event) override;
  void deactivate(const fcitx::InputMethodEntry& entry, fcitx::InputContextEvent& event) override;
  void reset(const fcitx::InputMethodEntry& entry, fcitx::InputContextEvent& event) override;

  void reloadConfig() override;
  const fcitx::Configuration* getConfig() const override { return &config_; }
  void setConfig(const fcitx::RawConfig& config) override;
  const fcitx::Configuration* getConfigForInputMethod(const fcitx::InputMethodEntry&) const override {
    return launcher_.get();
  }
  // The launcher has nothing to keep.
  void setConfigForInputMethod(const fcitx::InputMethodEntry&, const fcitx::RawConfig&) override {}

  // What the user did in fcitx5's candidate panel, done on a later turn of
  // the loop (the panel is in the middle of drawing the list).
  void candidateAction(fcitx::TrackableObjectReference<fcitx::InputContext> context,
                       platform::fcitx5::CandidateAction action, int row);
  // The user chose an item of the service's menu in fcitx5's tray or
  // panel, done on a later turn of the loop likewise.
  void menuItemChosen(fcitx::TrackableObjectReference<fcitx::InputContext> context, std::string key);

 private:
  // Where batches come from: the answer to a call, the answer to the call
  // that tells of the focus leaving (the field no longer has it, and takes
  // the composition committed there), or the signal.
  enum class Source { answer, focusOutAnswer, signal };

  ContextState& stateOf(fcitx::InputContext& context);
  bool usesTolvType(fcitx::InputContext& context);
  // The configured program, else the one installed with the add-on.
  std::string program() const;
  // Starts the service when it is not on the bus, within the limit, unless
  // the installer is starting one (then looks again a second later) or the
  // bus has not yet told whether one is there.
  void ensureService();
  void ensureServiceLater(std::uint64_t delayMicroseconds);
  // Tells the service of the context when it does not know it yet; false
  // when the service is not there.
  bool introduce(fcitx::InputContext& context);
  // A call about the context with its serial and acknowledgement.
  fcitx::dbus::Message contextCall(const char* member, fcitx::InputContext& context);
  std::optional<fcitx::dbus::Message> call(fcitx::dbus::Message& message);
  void sendSurroundingText(fcitx::InputContext& context);
  void sendCursorRect(fcitx::InputContext& context);
  // Asks the service for the context's menu and shows it among fcitx5's actions.
  void showMenu(fcitx::InputContext& context);
  // Runs `action` on a later turn of fcitx5's loop.
  void defer(std::function<void()> action);
  // Reads the batches at the message's position and applies them.
  void applyBatches(fcitx::InputContext& context, fcitx::dbus::Message& message, Source source);
  void applyBatch(fcitx::InputContext& context, const platform::fcitx5::WireBatch& batch);
  // Sends a key to the client now, or once no modifier is held.
  void forward(fcitx::InputContext& context, std::uint32_t keysym);
  // Sends a key to the service (again, with `serial`, when its answer came
  // too late) and applies the answer; whether the service took it, none
  // without an answer.
  std::optional<bool> sendKey(fcitx::InputContext& context, const fcitx::Key& key, bool release,
                              std::uint32_t serial);
  // Whether a key of the context waits for a late service, behind the
  // keys before it: only where the client takes a key fcitx5 forwards as a
  // key, as one the service leaves then reaches it.
  bool keyWaits(fcitx::InputContext& context);
  // Sends the context's waiting keys in order while the service answers;
  // the keys it leaves go to the client.
  void sendWaitingKeys(fcitx::InputContext& context);
  // The service answered again, or is given up on: the waiting keys of
  // every context go to it, or to the clients.
  void serviceAnswersAgain();
  void serviceHung();
  // The waiting keys go to the client as typed, after the composition
  // (unless fcitx5 or the client commits it).
  void giveWaitingKeysToClient(fcitx::InputContext& context, bool commitShown = true);
  // A waiting key goes to the client; a release only after its press.
  void forwardAsTyped(fcitx::InputContext& context, const WaitingKey& key);
  // A key waits for a late service, shown behind the composition where it
  // can be.
  void addWaitingKey(fcitx::InputContext& context, const fcitx::KeyEvent& event, std::uint32_t serial);
  // The client shows the composition with the text of the waiting keys.
  void showComposition(fcitx::InputContext& context);
  // The service is given up on for now: the composition it showed goes
  // into the field as typed (its letters), and the service drops its own
  // at the next call.
  void abandonComposition(fcitx::InputContext& context, bool commitShown = true);
  // The composition shown goes into the field as typed (its letters, with
  // the waiting keys shown behind it).
  void commitShownComposition(fcitx::InputContext& context);
  void updated(fcitx::dbus::Message& message);
  void serviceAppeared();
  void serviceVanished();
  void clearPanel(fcitx::InputContext& context);

  fcitx::Instance* instance_;
  TolvTypeConfig config_;
  std::unique_ptr<SettingsLauncher> launcher_;
  fcitx::FactoryFor<ContextState> stateFactory_;
  std::uint64_t nextContextId_ = 1;
  std::unordered_map<std::uint64_t, fcitx::TrackableObjectReference<fcitx::InputContext>> contexts_;
  std::unique_ptr<ServiceMenu> menu_;
  std::unique_ptr<ServiceLink> link_;
  ServiceStarts starts_;
  LaunchTurn launchTurn_;
  bool warnedTooOften_ = false;
  std::unique_ptr<fcitx::EventSourceTime> restart_;
  std::vector<std::unique_ptr<fcitx::EventSource>> deferred_;
  std::vector<std::unique_ptr<fcitx::HandlerTableEntry<fcitx::EventHandler>>> watchers_;
  // Shared with the candidate lists, which outlive nothing of the engine's
  // but may be drawn after it is gone.
  std::shared_ptr<TolvTypeEngine*> self_;
};

class TolvTypeEngineFactory final : public fcitx::AddonFactory {
 public:
  fcitx::AddonInstance* create(fcitx::AddonManager* manager) override;
};

}  // namespace tolv::fcitx5addon
