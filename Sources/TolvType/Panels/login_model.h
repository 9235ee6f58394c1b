#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QObject>

#include "Platform/Scheduling/scheduler.h"
#include "TolvCore/Backend/service_replies.h"
#include "TolvCore/Base/result.h"
#include "TolvCore/Service/ai_error.h"

namespace tolv::app {

// The sign-in form: a mainland phone number, an SMS code asked for it with a
// resend countdown, and the sign-in with both. It checks the input, runs the
// two account calls, keeps one status line and tells whoever opened the form
// when the sign-in succeeded. It stores no token itself: the account service
// has stored the session before it reports success.
//
// Main thread only. Replies come back on the main queue and are dropped once
// the model is gone; a reply that arrives after a reset still applies. The
// countdown ticks on the same queue, once a second. `changed` is emitted
// after every change of the published state.
class LoginModel final : public QObject {
  Q_OBJECT

 public:
  template <class T>
  using Completion = std::function<void(core::Result<T, core::AiError>)>;
  using SendSms = std::function<void(std::string phone, Completion<core::SmsSendResult>)>;
  using VerifySms =
      std::function<void(std::string phone, std::string code, Completion<core::EndUserProfile>)>;

  // Each function defaults to the process's account service, looked up at
  // every call. Completions may run on any thread.
  explicit LoginModel(SendSms sendSms = {}, VerifySms verifySms = {},
                      platform::Scheduler* mainQueue = nullptr, QObject* parent = nullptr);
  ~LoginModel() override;

  const std::string& phone() const { return phone_; }
  void setPhone(std::string phone);
  const std::string& code() const { return code_; }
  void setCode(std::string code);
  // Empty hides the line.
  const std::string& status() const { return status_; }
  bool busy() const { return busy_; }
  bool codeSent() const { return codeSent_; }
  // Seconds before another code may be asked for; 0 while none runs.
  std::int64_t resendCountdown() const { return resendCountdown_; }

  // Why the inputs cannot sign in yet; none when they can.
  std::optional<std::string> verificationInputError() const;

  // Asks for a code for the phone; nothing while busy or counting down.
  void sendCode();
  // Signs in with the phone and the code; nothing while busy.
  void verify();
  // Back to a fresh form that keeps the phone and the callbacks; a request
  // already sent still completes.
  void reset();

  // After a successful sign-in, `onDone` and then `onClose`.
  std::function<void()> onDone;
  std::function<void()> onClose;

 Q_SIGNALS:
  void changed();

 private:
  // Runs `step` on the main queue while the model lives.
  template <class T>
  Completion<T> onMainQueue(std::function<void(LoginModel&, core::Result<T, core::AiError>)> step);
  void startCountdown(std::int64_t seconds);
  void stopCountdown();
  void scheduleTick();
  void tick();

  SendSms sendSms_;
  VerifySms verifySms_;
  platform::Scheduler& mainQueue_;
  std::string phone_;
  std::string code_;
  std::string status_;
  bool busy_ = false;
  bool codeSent_ = false;
  std::int64_t resendCountdown_ = 0;
  // The next tick of the running countdown.
  std::optional<platform::Scheduler::TaskId> timer_;
  // Held weakly by replies and ticks; reset when the model goes.
  std::shared_ptr<LoginModel*> life_ = std::make_shared<LoginModel*>(this);
};

}  // namespace tolv::app
