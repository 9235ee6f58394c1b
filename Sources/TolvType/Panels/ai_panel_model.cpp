/*
 * Runs the panel's translation and writing requests and settles where each result goes: into the
 * client through destination_, or into output_ for copying. A run passes the account gate, begin
 * makes a new request object, and the service's reply travels through finishing to the main queue
 * and into finish. That object is the request's identity: a reply counts only while request_ still
 * points to it and it is not cancelled. Callbacks hold life_ weakly, so one that arrives after the
 * model is gone does nothing.
 */
#include "TolvType/Panels/ai_panel_model.h"

#include <utility>

#include "Platform/Scheduling/qt_scheduler.h"
#include "TolvCore/Account/account_token_store.h"
#include "TolvCore/Backend/ai_service.h"
#include "TolvCore/Base/l10n.h"
#include "TolvType/Controller/input_delivery_request.h"
#include "TolvType/Kit/system_clipboard.h"
#include "TolvType/Offline/ai_router.h"
#include "TolvType/Panels/login_window_controller.h"
#include "TolvType/Panels/result_destination.h"

namespace tolv::app {
namespace {

using Kind = core::AccountSessionState::Kind;

}  // namespace

AiPanelModel::AiPanelModel(ReadAccountState readAccountState)
    : AiPanelModel(std::move(readAccountState), Environment{}) {}

// A service, sign-in, queue or centre left empty in `environment` falls back to the process's own,
// so each can be replaced alone. `readAccountState` has no fallback and must be callable.
AiPanelModel::AiPanelModel(ReadAccountState readAccountState, Environment environment, QObject* parent)
    : QObject(parent),
      translateService_(environment.translate
                            ? std::move(environment.translate)
                            : TranslateService([](std::string text, std::string from, std::string to,
                                                  Completion completion) {
                                AiRouter::provider().translate(text, from, to,
                                                               core::AiTextCompletion(std::move(completion)));
                              })),
      writingService_(environment.writing
                          ? std::move(environment.writing)
                          : WritingService([](core::AiAssistant::Action action, std::string text,
                                              std::string imeLang, Completion completion) {
                              core::AiService::shared().writing(action, text, imeLang, std::move(completion));
                            })),
      showSignIn_(environment.showSignIn ? std::move(environment.showSignIn)
                                         : ShowSignIn([](std::function<void()> onDone) {
                                             LoginWindowController::shared().show(std::move(onDone));
                                           })),
      mainQueue_(environment.mainQueue != nullptr ? *environment.mainQueue : platform::QtScheduler::main()),
      center_(environment.center != nullptr ? *environment.center : platform::NotificationCenter::local()),
      readAccountState_(std::move(readAccountState)) {
  // Account changes are handled on the main queue, where the rest of the state is changed. The
  // weak life_ covers a notification that comes after the destructor.
  accountObserver_ = center_.addObserver(
      std::string(core::AccountTokenStore::didChangeNotification), nullptr,
      [life = std::weak_ptr<AiPanelModel*>(life_)](const platform::Notification&) {
        if (const auto model = life.lock()) (*model)->refreshLoginState();
      },
      &mainQueue_);
}

AiPanelModel::~AiPanelModel() {
  center_.removeObserver(accountObserver_);
  // A delivery still waiting to write must not outlive the panel it was for.
  if (request_) request_->cancel();
}

// An equal value emits nothing, so a view that writes its value back while handling changed() does
// not start a loop. The setters below keep the same rule.
void AiPanelModel::setMode(Mode mode) {
  if (mode == mode_) return;
  mode_ = mode;
  Q_EMIT changed();
}

void AiPanelModel::setInput(std::string text) {
  if (text == input_) return;
  input_ = std::move(text);
  Q_EMIT changed();
}

void AiPanelModel::setOutput(std::string text) {
  if (text == output_) return;
  output_ = std::move(text);
  Q_EMIT changed();
}

void AiPanelModel::setSelectedAction(core::AiAssistant::Action action) {
  if (action == selectedAction_) return;
  selectedAction_ = action;
  Q_EMIT changed();
}

void AiPanelModel::setSourceLang(std::string code) {
  if (code == sourceLang_) return;
  sourceLang_ = std::move(code);
  Q_EMIT changed();
}

void AiPanelModel::setTargetLang(std::string code) {
  if (code == targetLang_) return;
  targetLang_ = std::move(code);
  Q_EMIT changed();
}

// Cancelling comes first, so that a reply to the previous client's request cannot be written to
// the new destination.
void AiPanelModel::prepare(std::shared_ptr<ResultDestination> destination, std::string material) {
  cancel();
  destination_ = std::move(destination);
  // Empty material keeps the old input: "abc" stays when the client offers nothing, and is
  // replaced when it offers "xy".
  if (!material.empty()) input_ = std::move(material);
  output_.clear();
  status_.clear();
  errorAction_ = core::AiErrorAction::retryOnly;
  Q_EMIT changed();
}

// Emits changed() even when the state is the same, and leaves status_, errorAction_ and the
// request alone.
void AiPanelModel::refreshLoginState() {
  accountState_ = readAccountState_();
  loggedIn_ = accountState_.kind() == Kind::kSignedIn;
  Q_EMIT changed();
}

// Reads the account afresh instead of relying on loggedIn_. A state that is neither signed in nor
// signed out stops the run, with its own error's message or, if it has none, the loading message.
bool AiPanelModel::passesAccountGate() {
  refreshLoginState();
  const auto kind = accountState_.kind();
  // Signed out goes ahead: the service refuses it with a 401, and the status
  // line then offers the sign-in.
  if (kind == Kind::kSignedIn || kind == Kind::kSignedOut) return true;
  status_ = accountState_.requestError().value_or(core::AccountSessionState::loadingError()).message;
  Q_EMIT changed();
  return false;
}

void AiPanelModel::run() {
  if (!passesAccountGate()) {
    // Replaces a reLogin left by an earlier failure, which would not fit the message now shown.
    errorAction_ = core::AiErrorAction::retryOnly;
    Q_EMIT changed();
    return;
  }
  if (mode_ == Mode::writing) {
    runWriting();
  } else {
    runTranslate();
  }
}

// Repeats the kind of the last run but with the present input and languages: after a translation,
// a retry translates again even if the mode has since been set to writing.
void AiPanelModel::retry() {
  if (!passesAccountGate()) return;
  if (!lastRun_) return;
  // A copy: the run replaces `lastRun_`.
  auto again = lastRun_;
  again();
}

// The stored closure calls this method again instead of keeping the texts, and holds the model
// weakly because the model owns it.
void AiPanelModel::runTranslate() {
  lastRun_ = [life = std::weak_ptr<AiPanelModel*>(life_)] {
    if (const auto model = life.lock()) (*model)->runTranslate();
  };
  const auto request = begin(core::L10n::t("ai.status.translating"));
  translateService_(input_, sourceLang_, targetLang_, finishing(request));
}

void AiPanelModel::runWriting() {
  lastRun_ = [life = std::weak_ptr<AiPanelModel*>(life_)] {
    if (const auto model = life.lock()) (*model)->runWriting();
  };
  // Taken before begin, which emits changed(): a handler that picks another action then cannot
  // make the status line and the request disagree.
  const auto action = selectedAction_;
  const auto request = begin(core::L10n::t("ai.status.working", core::AiAssistant::label(action)));
  writingService_(action, input_, std::string(core::languageCode(imeLanguage)), finishing(request));
}

// Starts a request and makes it the current one. The previous one is cancelled first, so its late
// reply fails isCurrent.
std::shared_ptr<InputDeliveryRequest> AiPanelModel::begin(std::string status) {
  if (request_) request_->cancel();
  request_ = std::make_shared<InputDeliveryRequest>([life = std::weak_ptr<AiPanelModel*>(life_)] {
    // Without a destination there is no client that could have changed, so the answer is true and
    // the result will be shown in the panel.
    const auto model = life.lock();
    if (!model || !(*model)->destination_) return true;
    return (*model)->destination_->isCurrent();
  });
  busy_ = true;
  status_ = std::move(status);
  output_.clear();
  errorAction_ = core::AiErrorAction::retryOnly;
  Q_EMIT changed();
  return request_;
}

// Wraps a request into the completion the service gets. The reply is posted, so finish runs on the
// main queue whichever thread the service answers on, and not inside the service call. The queue
// is captured by itself because the model may be gone when the reply comes.
AiPanelModel::Completion AiPanelModel::finishing(const std::shared_ptr<InputDeliveryRequest>& request) {
  return [life = std::weak_ptr<AiPanelModel*>(life_), queue = &mainQueue_,
          request](core::Result<std::string, core::AiError> result) mutable {
    queue->post([life, request = std::move(request), result = std::move(result)]() mutable {
      if (const auto model = life.lock()) (*model)->finish(std::move(result), request);
    });
  };
}

// Compares objects, not contents, so two runs over the same text stay distinct. A null request is
// not current, even when none is running.
bool AiPanelModel::isCurrent(const std::shared_ptr<InputDeliveryRequest>& request) const {
  return request_ != nullptr && request_ == request && !request->isCancelled();
}

void AiPanelModel::finish(core::Result<std::string, core::AiError> result,
                          const std::shared_ptr<InputDeliveryRequest>& request) {
  // Replies of cancelled, replaced or abandoned requests change nothing.
  if (!isCurrent(request)) return;
  if (!result) {
    busy_ = false;
    request_.reset();
    output_.clear();
    status_ = result.error().message;
    errorAction_ = result.error().action();
    Q_EMIT changed();
    // The service refused the credentials, so the account is read again; the message and the
    // sign-in action set above remain.
    if (result.error().statusCode == 401) refreshLoginState();
    return;
  }
  std::string text = std::move(*result);
  // An empty result is not delivered: showResult reports it as an error, and the client's text is
  // left alone.
  if (text.empty() || !destination_) {
    busy_ = false;
    showResult(std::move(text));
    return;
  }
  // While the delivery waits, busy_ stays true and request_ stays set, so cancel or a new run can
  // still stop it. The callback holds the request weakly; once it has been dropped, lock gives
  // null and isCurrent refuses it.
  destination_->deliver(text, request,
                        [life = std::weak_ptr<AiPanelModel*>(life_),
                         request = std::weak_ptr<InputDeliveryRequest>(request), text](bool written) {
                          const auto model = life.lock();
                          if (!model) return;
                          auto& self = **model;
                          if (!self.isCurrent(request.lock())) return;
                          self.busy_ = false;
                          self.request_.reset();
                          if (!written) {
                            // The client went away or changed: the result
                            // stays here for copying, without a message.
                            self.showResult(text);
                            return;
                          }
                          self.output_.clear();
                          self.status_.clear();
                          Q_EMIT self.changed();
                          // Comes last, with the state already settled, because the panel closes
                          // its window here and that calls cancel on this model.
                          if (self.onDelivered) {
                            // A copy: the callback may replace itself.
                            auto delivered = self.onDelivered;
                            delivered();
                          }
                        });
}

// Ends the request with its text kept in the panel. Callers clear busy_ first, so that changed()
// shows the finished state.
void AiPanelModel::showResult(std::string text) {
  request_.reset();
  status_ = text.empty() ? core::L10n::t("ai.err.empty") : std::string();
  output_ = std::move(text);
  errorAction_ = core::AiErrorAction::retryOnly;
  Q_EMIT changed();
}

// Can be called with no request running. The input, output, status and destination stay, so a
// closed panel loses no text.
void AiPanelModel::cancel() {
  if (request_) request_->cancel();
  request_.reset();
  busy_ = false;
  Q_EMIT changed();
}

void AiPanelModel::copyOutput() {
  if (output_.empty()) return;
  copyTextToClipboard(output_);
  status_ = core::L10n::t("ai.status.copied");
  Q_EMIT changed();
}

void AiPanelModel::handleErrorAction() {
  switch (errorAction_) {
    case core::AiErrorAction::reLogin:
      // The failed request is not repeated: the user presses Retry or Run.
      showSignIn_([life = std::weak_ptr<AiPanelModel*>(life_), queue = &mainQueue_] {
        // Refreshes in a later turn of the main queue, not inside the sign-in window's own
        // callback.
        queue->post([life] {
          if (const auto model = life.lock()) (*model)->refreshLoginState();
        });
      });
      return;
    case core::AiErrorAction::retryOnly:
      retry();
      return;
  }
}

}  // namespace tolv::app
