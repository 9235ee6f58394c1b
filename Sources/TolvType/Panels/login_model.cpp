/*
 * Turns two callback-based account calls into the state of one form. sendCode and verify check the
 * input, set busy_ and emit changed before they call out; onMainQueue wraps the reply so that it
 * is posted to the queue and dropped once life_ has expired. A sent code starts a countdown that
 * re-arms one task a second, and sendCode does nothing until it is back at 0. startCountdown and
 * stopCountdown emit nothing themselves, so their callers emit changed once the whole state is
 * set.
 */
#include "TolvType/Panels/login_model.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "Platform/Scheduling/qt_scheduler.h"
#include "TolvCore/Backend/account_service.h"
#include "TolvCore/Base/l10n.h"

namespace tolv::app {
namespace {

constexpr std::chrono::milliseconds kTick{1000};

// Compares bytes, so full-width digits cannot pass: one takes three bytes in UTF-8, and two of
// them fill the six bytes but fail the range test.
bool isSixAsciiDigits(const std::string& code) {
  return code.size() == 6 &&
         std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// The queue is kept by reference: one passed in must outlive the model, whose destructor may still
// cancel a tick on it.
LoginModel::LoginModel(SendSms sendSms, VerifySms verifySms, platform::Scheduler* mainQueue, QObject* parent)
    : QObject(parent),
      sendSms_(sendSms ? std::move(sendSms)
                       : SendSms([](std::string phone, Completion<core::SmsSendResult> completion) {
                           core::AccountService::shared().sendSms(std::move(phone), std::move(completion));
                         })),
      verifySms_(verifySms ? std::move(verifySms)
                           : VerifySms([](std::string phone, std::string code,
                                          Completion<core::EndUserProfile> completion) {
                               core::AccountService::shared().verifySms(std::move(phone), std::move(code),
                                                                        std::move(completion));
                             })),
      mainQueue_(mainQueue != nullptr ? *mainQueue : platform::QtScheduler::main()) {}

LoginModel::~LoginModel() {
  if (timer_) mainQueue_.cancel(*timer_);
}

void LoginModel::setPhone(std::string phone) {
  if (phone == phone_) return;
  phone_ = std::move(phone);
  Q_EMIT changed();
}

void LoginModel::setCode(std::string code) {
  if (code == code_) return;
  code_ = std::move(code);
  Q_EMIT changed();
}

// The phone is tested first, so with both inputs wrong its message is the one returned.
std::optional<std::string> LoginModel::verificationInputError() const {
  if (!core::AccountService::isValidPhone(phone_)) return core::L10n::t("login.phoneInvalid");
  // Untrimmed on purpose: a space, a seventh character or a full-width digit
  // is a code the service would refuse.
  if (isSixAsciiDigits(code_)) return std::nullopt;
  return core::L10n::t("login.codeRequired");
}

template <class T>
LoginModel::Completion<T> LoginModel::onMainQueue(
    std::function<void(LoginModel&, core::Result<T, core::AiError>)> step) {
  // The completion carries the queue's address and a weak life_, nothing that keeps the model
  // alive. It gives `step` away when called, so it serves one reply.
  return [life = std::weak_ptr<LoginModel*>(life_), queue = &mainQueue_,
          step = std::move(step)](core::Result<T, core::AiError> result) mutable {
    // Always a later turn, also when the reply came on the main thread.
    queue->post([life, step = std::move(step), result = std::move(result)]() mutable {
      // Tested here and not when the reply arrives, since the model may go while the task waits in
      // the queue.
      if (const auto model = life.lock()) step(**model, std::move(result));
    });
  };
}

void LoginModel::sendCode() {
  if (busy_ || resendCountdown_ != 0) return;
  if (!core::AccountService::isValidPhone(phone_)) {
    status_ = core::L10n::t("login.phoneInvalid");
    Q_EMIT changed();
    return;
  }
  // Set before the call, so that a second request is turned away while this one runs.
  busy_ = true;
  status_ = core::L10n::t("login.sending");
  Q_EMIT changed();
  sendSms_(phone_, onMainQueue<core::SmsSendResult>(
                       [](LoginModel& model, core::Result<core::SmsSendResult, core::AiError> result) {
                         model.busy_ = false;
                         if (!result) {
                           model.status_ = result.error().message;
                           Q_EMIT model.changed();
                           return;
                         }
                         model.codeSent_ = true;
                         // Two separate times: ttlSeconds goes into the message, resendAfter sets
                         // the wait before the next request.
                         model.status_ = core::L10n::t("login.codeSent", std::to_string(result->ttlSeconds));
                         model.startCountdown(result->resendAfter);
                         Q_EMIT model.changed();
                       }));
}

void LoginModel::verify() {
  if (busy_) return;
  if (auto problem = verificationInputError()) {
    status_ = std::move(*problem);
    Q_EMIT changed();
    return;
  }
  busy_ = true;
  status_ = core::L10n::t("login.loggingIn");
  Q_EMIT changed();
  verifySms_(phone_, code_,
             onMainQueue<core::EndUserProfile>(
                 [](LoginModel& model, core::Result<core::EndUserProfile, core::AiError> result) {
                   model.busy_ = false;
                   if (!result) {
                     model.status_ = result.error().message;
                     Q_EMIT model.changed();
                     return;
                   }
                   // The state is settled and announced first, so the callbacks find the form idle
                   // and no tick pending.
                   model.status_.clear();
                   model.stopCountdown();
                   Q_EMIT model.changed();
                   // Copies: a callback may show the window again and so
                   // replace both while it runs.
                   if (auto done = model.onDone) done();
                   if (auto close = model.onClose) close();
                 }));
}

void LoginModel::reset() {
  code_.clear();
  status_.clear();
  busy_ = false;
  codeSent_ = false;
  stopCountdown();
  Q_EMIT changed();
}

// With 60 the count stands at 60 at once, at 59 after the first tick and at 0 after the sixtieth.
// Zero or a negative value schedules nothing.
void LoginModel::startCountdown(std::int64_t seconds) {
  stopCountdown();
  resendCountdown_ = std::max<std::int64_t>(seconds, 0);
  if (resendCountdown_ == 0) return;
  scheduleTick();
}

void LoginModel::stopCountdown() {
  if (timer_) mainQueue_.cancel(*timer_);
  timer_.reset();
  resendCountdown_ = 0;
}

void LoginModel::scheduleTick() {
  timer_ = mainQueue_.postAfter(kTick, [life = std::weak_ptr<LoginModel*>(life_)] {
    if (const auto model = life.lock()) (*model)->tick();
  });
}

void LoginModel::tick() {
  // This task has already run, so its id is dropped first; otherwise stopCountdown would cancel a
  // spent one.
  timer_.reset();
  resendCountdown_ -= 1;
  if (resendCountdown_ <= 0) {
    stopCountdown();
  } else {
    scheduleTick();
  }
  Q_EMIT changed();
}

}  // namespace tolv::app
