#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/InputMethod/input_method_controller.h"
#include "Platform/Notifications/notification_center.h"
#include "TolvCore/Base/language.h"
#include "TolvCore/Catalogs/latin_switch_detector.h"
#include "TolvCore/Session/input_session_delegate.h"
#include "TolvCore/Session/text_client.h"
#include "TolvType/CandidatePanel/candidate_panel.h"
#include "TolvType/Controller/input_controller_environment.h"
#include "TolvType/Hotkeys/desktop_key_combo.h"

namespace tolv::core {
class InputSession;
}  // namespace tolv::core

namespace tolv::platform {
class InputMethodServer;
}  // namespace tolv::platform

namespace tolv::app {

class IMKClientAdapter;
class InputDeliveryRequest;

// The input method's controller of one client connection: it binds the
// connection's client through an IMKClientAdapter, runs an input session on
// it, routes the client's keys, modifier changes and clicks, shows the
// session's candidates in the candidate panel, keeps Latin mode, moves the
// caret after host insertions, builds the input menu and delivers tool-panel
// results into the client. Of all controllers, the one that last bound a
// usable client owns the process-wide panels and hints (ActiveClient);
// everything that shows something or writes into a client first checks
// that this controller is that owner, active, outside secure input and
// bound to a usable client. Main thread only.
class TolvInputController final : public platform::InputMethodController {
 public:
  // None without a client.
  static std::unique_ptr<TolvInputController> make(platform::InputMethodServer& server, const Client& client,
                                                   InputControllerEnvironment environment);
  ~TolvInputController() override;
  TolvInputController(const TolvInputController&) = delete;
  TolvInputController& operator=(const TolvInputController&) = delete;

  // The server's entry points.
  void activateServer(const Client& client) override;
  void deactivateServer(const Client& client) override;
  void commitComposition(const Client& client) override;
  // A commit the field now shows is confirmed at once, and what it teaches
  // is learned before the next key asks for candidates.
  void textReported(const Client& client) override;
  std::uint32_t recognizedEvents(const Client& client) const override;
  bool handle(const platform::InputMethodEvent& event, const Client& client) override;
  platform::InputMenu menu() override;
  // The input language's short label, Latin's while Latin mode is on.
  std::string modeSymbol() const override;
  // The desktop's candidate panel pages, moves the highlight or chooses, as
  // the session's own keys and clicks do.
  void candidateListAction(const Client& client, const platform::HostCandidateAction& action) override;
  // A language's input source chosen on the desktop selects the language
  // (Latin's turns Latin mode on), as the input menu does; the one source
  // of every language changes nothing, and the source chosen last, chosen
  // once more, keeps what the user switched to since.
  void inputSourceChosen(const Client& client, std::string_view source) override;

  // Life cycle.
  // Follows the system's secure-input state; answers it.
  bool refreshSecureInputState();
  // Binds `client`, committing a composition left in the previous target;
  // false when the client cannot be edited.
  bool beginEditing(const Client& client, bool secure);
  // Starts (again) the session for the controller's language; `reason` is
  // for the log.
  void startSession(std::string_view reason);
  void switchLanguage(core::Language language);
  // A language chosen in the input menu or the status bar.
  void chooseInputLanguage(core::Language language, core::ImeSettings& settings);
  // Flashes the language now typed (or Latin) at the caret.
  void showSwitchHud();

  // Latin mode.
  void toggleLatinMode();
  // Applies what the client's application remembers, or its place in the
  // list of applications that start in Latin mode.
  void applyPerAppLatin();
  void rememberLatinMode(bool latin);

  // Flips Chinese punctuation and shows the hint.
  void toggleZhPunctuation();

  // Deferred caret moves.
  void cancelCaretMovement();
  // Dispatches a pending move, guarded by a panel's delivery `request`.
  void enqueueCaretMovement(const std::shared_ptr<InputDeliveryRequest>& request);

  // Tool panels: the adapter a panel delivers into, none unless this
  // controller owns a usable, normal, active client.
  std::shared_ptr<IMKClientAdapter> panelTarget() const;
  // Writes a panel's result into `expected` while it is still the current
  // target, after ending the composition, and checks that the host took it.
  core::HostWriteResult commitFromPanel(std::string_view text,
                                        const std::shared_ptr<IMKClientAdapter>& expected,
                                        const std::shared_ptr<InputDeliveryRequest>& request);
  std::string textBeforeCursorForPanel(int maxLength) const;
  std::string selectedTextForPanel(int maxLength) const;

  // State, as the other parts of the program and tests read it.
  core::InputSession& session() const { return *session_; }
  const std::shared_ptr<IMKClientAdapter>& adapter() const { return adapter_; }
  core::Language language() const { return language_; }
  bool isActive() const { return isActive_; }
  bool hasNormalEditingTarget() const { return hasNormalEditingTarget_; }
  bool needsPerAppRestore() const { return needsPerAppRestore_; }
  const std::optional<DesktopKeyCombo>& inputModeShortcut() const { return inputModeShortcut_; }
  int clickVolume() const { return clickVolume_; }
  const core::LatinSwitchDetector& latinDetector() const { return latinDetector_; }
  bool hasPendingCaretMove() const { return static_cast<bool>(pendingCaretMove_); }

 private:
  struct Passkey {};

 public:
  // Through make() only.
  TolvInputController(Passkey, platform::InputMethodServer& server, const Client& client,
                      InputControllerEnvironment environment);

 private:
  class Anchor;
  using CaretMoveRun = std::function<void(std::function<bool()> guard)>;

  // Predicates shared by every part.
  bool hasUsableClient() const;
  bool isOwning() const;
  bool isSecure() const;
  // Active, owning, outside secure input, with a normal target and a usable client.
  bool ownsCurrentTarget() const;
  // The same without requiring activity.
  bool ownsNormalTarget() const;
  std::weak_ptr<Anchor> weakSelf() const { return anchor_; }

  void deriveFromSettings();
  void observe();
  void settingsChanged(const platform::Notification& notification);
  void hideCandidatePanel();
  void turnLatinOff();
  // Ends the composition of a target the host moved away from or reset:
  // commits it, unless the host commits the marked text itself.
  void endCompositionLeftBehind();

  // Event routing.
  bool routeEvent(const platform::InputMethodEvent& event, const Client& client, std::string& route);
  bool bindForEvent(const Client& client);
  bool routeKeyDown(const platform::InputMethodEvent& event, std::string& route);
  void routeMouseDown(const platform::InputMethodEvent& event, const Client& client);
  void clickOnComposition(const platform::InputMethodEvent& event, const Client& client);
  bool isGameModePassThrough();
  bool dropdownTakesKey(const platform::InputMethodEvent& event);
  void dismissDropdown();
  void playClick();

  // Caret moves.
  void bindCaretMovement(const std::shared_ptr<IMKClientAdapter>& adapter);
  bool scheduleCaretMove(const std::shared_ptr<IMKClientAdapter>& adapter,
                         std::function<void(core::HostTextRange, std::function<bool()>)> move);
  void dispatchCaretMove(std::function<bool()> guard);

  // The composition of a client that cannot show it.
  void bindCompositionDisplay(const std::shared_ptr<IMKClientAdapter>& adapter);
  void showComposition(const std::shared_ptr<IMKClientAdapter>& adapter, const std::string& composition);
  void hideComposition();

  // Candidate panel wiring (the session's delegate).
  std::optional<core::CandidatePagePlanner> pagePlanner(core::CommitMode mode);
  std::vector<core::IndexRange> pageRanges(const std::vector<core::Candidate>& candidates,
                                           core::CandidateSource source, core::CommitMode mode);
  void showCandidates(const std::vector<core::Candidate>& candidates, core::CandidateSource source,
                      core::CommitMode mode, std::optional<int> selectedIndex, bool expanded);
  bool delegateMayAct() const;
  void installPanelCallbacks(std::uint64_t presentation);
  // Whether lists show in the own candidate window rather than the host's.
  bool showsOwnCandidateWindow() const;
  void showHostCandidates(const std::vector<core::Candidate>& candidates, std::optional<int> selectedIndex,
                          bool expanded, std::uint64_t presentation);
  void hideHostCandidates();
  // Drops the click the host reports as the button that turned a page goes up.
  void awaitReleaseOfPageTurn();

  // Menu.
  void selectMvfEncoding(std::string_view rawValue);
  void checkForUpdates();

  platform::InputMethodServer& server_;
  InputControllerEnvironment env_;
  std::shared_ptr<core::InputSession> session_;
  std::shared_ptr<IMKClientAdapter> adapter_;
  std::shared_ptr<InputDeliveryRequest> caretMoveRequest_;
  CaretMoveRun pendingCaretMove_;
  core::Language language_ = core::Language::mvf;
  std::optional<DesktopKeyCombo> inputModeShortcut_;
  int clickVolume_ = 0;
  std::shared_ptr<CandidatePanel::PagePlan> scheduledPagePlan_;
  // The list the host's candidate window shows, as the session gave it.
  struct HostList {
    std::uint64_t presentation = 0;
    // The row of the host's list at which the shown page starts, and the
    // row that holds the session's first shown candidate.
    int pageRow = 0;
    int firstShownRow = 0;
    int shownCount = 0;
    bool vertical = false;
  };
  std::optional<HostList> hostList_;
  // A page turn of the host's, whose button release is still to come, and
  // how many the host made (a later one outlasts an earlier one's end).
  bool pageTurnReleasePending_ = false;
  std::uint64_t hostPageTurns_ = 0;
  bool isActive_ = false;
  bool hasNormalEditingTarget_ = false;
  bool needsPerAppRestore_ = true;
  std::optional<platform::NotificationCenter::ObserverId> settingsObserver_;
  core::LatinSwitchDetector latinDetector_{core::LatinSwitchKey::shift};
  // Held weakly by deferred work and callbacks; it stops reaching this
  // controller when it is destroyed. Also the session's delegate.
  std::shared_ptr<Anchor> anchor_;
};

}  // namespace tolv::app
