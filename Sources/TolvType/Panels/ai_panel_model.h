#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include <QObject>

#include "Platform/Notifications/notification_center.h"
#include "TolvCore/Account/account_session_state.h"
#include "TolvCore/Base/language.h"
#include "TolvCore/Base/raw_values.h"
#include "TolvCore/Base/result.h"
#include "TolvCore/Service/ai_assistant.h"
#include "TolvCore/Service/ai_error.h"

namespace tolv::platform {
class Scheduler;
}  // namespace tolv::platform

namespace tolv::app {

class InputDeliveryRequest;
class ResultDestination;

// The model behind the AI panel: the text to work on, translation or a
// writing action, the languages, one status line and the result. It runs
// one request at a time and applies a reply only while its request is still
// the current one; a result goes straight into the client the panel was
// opened from when there is one, and is shown for copying otherwise. After a
// failure it offers a retry, or a sign-in for a refused account.
//
// Main thread only. Replies, deliveries and account changes come back on the
// main queue and are dropped once the model is gone. `changed` is emitted
// after every change of the published state.
class AiPanelModel final : public QObject {
  Q_OBJECT

 public:
  enum class Mode { translate, writing };

  using Completion = std::function<void(core::Result<std::string, core::AiError>)>;
  // The completions run once, on any thread.
  using TranslateService =
      std::function<void(std::string text, std::string from, std::string to, Completion completion)>;
  using WritingService = std::function<void(core::AiAssistant::Action action, std::string text,
                                            std::string imeLang, Completion completion)>;
  using ReadAccountState = std::function<core::AccountSessionState()>;
  // Opens the sign-in window; `onDone` runs after a successful sign-in.
  using ShowSignIn = std::function<void(std::function<void()> onDone)>;

  // What the model talks to; an unset member takes the process's own.
  struct Environment {
    platform::Scheduler* mainQueue = nullptr;
    platform::NotificationCenter* center = nullptr;
    // The AI router's translation.
    TranslateService translate;
    // The AI service's writing assistant.
    WritingService writing;
    // The one sign-in window.
    ShowSignIn showSignIn;
  };

  // Follows the account's changes from now on.
  explicit AiPanelModel(ReadAccountState readAccountState);
  AiPanelModel(ReadAccountState readAccountState, Environment environment, QObject* parent = nullptr);
  ~AiPanelModel() override;

  // Published state.
  Mode mode() const { return mode_; }
  void setMode(Mode mode);
  const std::string& input() const { return input_; }
  void setInput(std::string text);
  const std::string& output() const { return output_; }
  // Shows `text` as the result, as a finished request would.
  void setOutput(std::string text);
  // Localised; empty hides the line.
  const std::string& status() const { return status_; }
  // retryOnly also stands for no particular follow-up.
  core::AiErrorAction errorAction() const { return errorAction_; }
  bool busy() const { return busy_; }
  bool loggedIn() const { return loggedIn_; }
  const core::AccountSessionState& accountState() const { return accountState_; }
  core::AiAssistant::Action selectedAction() const { return selectedAction_; }
  void setSelectedAction(core::AiAssistant::Action action);
  // "auto" asks the service to detect the language.
  const std::string& sourceLang() const { return sourceLang_; }
  void setSourceLang(std::string code);
  const std::string& targetLang() const { return targetLang_; }
  void setTargetLang(std::string code);

  // Whose code goes with a writing request; the panel sets it at every show.
  core::Language imeLanguage = core::Language::mvf;
  // After a result was written into the client.
  std::function<void()> onDelivered;

  // A fresh show of the panel: the running request is abandoned, results go
  // to `destination` (none: they stay in the panel), and a non-empty
  // `material` becomes the input.
  void prepare(std::shared_ptr<ResultDestination> destination, std::string material);
  void refreshLoginState();
  void run();
  // Repeats the last run, translation or writing, whatever the mode is now.
  void retry();
  // Abandons the running request and its delivery; the status and the
  // result stay.
  void cancel();
  void copyOutput();
  // The status line's button: sign in, or retry.
  void handleErrorAction();

 Q_SIGNALS:
  void changed();

 private:
  // Refreshes the account state; false, with the reason in the status line,
  // while it is neither signed in nor signed out.
  bool passesAccountGate();
  void runTranslate();
  void runWriting();
  // Abandons the running request and makes a new one current.
  std::shared_ptr<InputDeliveryRequest> begin(std::string status);
  // A completion that brings the reply of `request` back to the main queue.
  Completion finishing(const std::shared_ptr<InputDeliveryRequest>& request);
  void finish(core::Result<std::string, core::AiError> result,
              const std::shared_ptr<InputDeliveryRequest>& request);
  bool isCurrent(const std::shared_ptr<InputDeliveryRequest>& request) const;
  void showResult(std::string text);

  TranslateService translateService_;
  WritingService writingService_;
  ShowSignIn showSignIn_;
  platform::Scheduler& mainQueue_;
  platform::NotificationCenter& center_;
  ReadAccountState readAccountState_;

  Mode mode_ = Mode::translate;
  std::string input_;
  std::string output_;
  std::string status_;
  core::AiErrorAction errorAction_ = core::AiErrorAction::retryOnly;
  bool busy_ = false;
  bool loggedIn_ = false;
  core::AccountSessionState accountState_ = core::AccountSessionState::loading();
  core::AiAssistant::Action selectedAction_ = core::AiAssistant::Action::polish;
  std::string sourceLang_ = "auto";
  std::string targetLang_ = "zh";

  std::shared_ptr<ResultDestination> destination_;
  std::shared_ptr<InputDeliveryRequest> request_;
  std::function<void()> lastRun_;
  platform::NotificationCenter::ObserverId accountObserver_ = 0;

  // Held weakly by every reply and callback; it goes with the model.
  std::shared_ptr<AiPanelModel*> life_ = std::make_shared<AiPanelModel*>(this);
};

}  // namespace tolv::app

namespace tolv::core {

template <>
struct RawValues<app::AiPanelModel::Mode> {
  static constexpr std::array<std::pair<app::AiPanelModel::Mode, std::string_view>, 2> rows{{
      {app::AiPanelModel::Mode::translate, "translate"},
      {app::AiPanelModel::Mode::writing, "writing"},
  }};
};

}  // namespace tolv::core
