// The sign-in form on a manual main queue: input checks, the two account
// calls, the status line and the resend countdown.
#include "TolvType/Panels/login_model.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Scheduling/manual_scheduler.h"
#include "TolvCore/Base/l10n.h"

namespace tolv::app {
namespace {

using core::AiError;
using core::EndUserProfile;
using core::SmsSendResult;
using std::chrono::seconds;

constexpr const char* kPhone = "13800138000";

// Stands in for the account service. The two functions given to the model record their arguments
// and keep the completion, so a request stays open until the test answers it. This makes the busy
// state between request and reply visible.
class LoginModelTest : public ::testing::Test {
 protected:
  void SetUp() override { core::L10n::apply(core::UiLanguage::en); }
  void TearDown() override { core::L10n::apply(core::UiLanguage::zh); }

  std::unique_ptr<LoginModel> makeModel() {
    return std::make_unique<LoginModel>(
        [this](std::string phone, LoginModel::Completion<SmsSendResult> done) {
          sent.push_back(std::move(phone));
          sendReply = std::move(done);
        },
        [this](std::string phone, std::string code, LoginModel::Completion<EndUserProfile> done) {
          verified.emplace_back(std::move(phone), std::move(code));
          verifyReply = std::move(done);
        },
        &queue);
  }
  // Answers the code request (as from another thread) and lets the main
  // queue run.
  void answerSend(core::Result<SmsSendResult, AiError> result) {
    // Fails if no request is open. The stored completion is cleared before it is called, so one
    // request can't be answered twice through this helper, and a request made during the reply can
    // store a new one.
    ASSERT_TRUE(sendReply);
    std::exchange(sendReply, nullptr)(std::move(result));
    queue.runPending();
  }
  void answerVerify(core::Result<EndUserProfile, AiError> result) {
    ASSERT_TRUE(verifyReply);
    // Running the queue is part of answering: the model applies a reply there and not inside the
    // completion.
    std::exchange(verifyReply, nullptr)(std::move(result));
    queue.runPending();
  }

  platform::ManualScheduler queue;
  std::vector<std::string> sent;
  std::vector<std::pair<std::string, std::string>> verified;
  LoginModel::Completion<SmsSendResult> sendReply;
  LoginModel::Completion<EndUserProfile> verifyReply;
  // Declared last on purpose of order: the queue and the reply slots are built before the model
  // that uses them, and the model is destroyed before they are.
  std::unique_ptr<LoginModel> model = makeModel();
};

// The phone is checked first, so an empty phone with a bad code reports the phone. Spaces around
// the phone are accepted, but the code is taken as it stands: five digits and a space are refused,
// and so are full-width digits.
TEST_F(LoginModelTest, OnlyAValidPhoneWithSixAsciiDigitsMaySignIn) {
  struct Case {
    const char* phone;
    const char* code;
    const char* error;  // none: acceptable
  };
  const Case cases[] = {
      {kPhone, "123456", nullptr},
      {kPhone, "12345", "login.codeRequired"},
      {kPhone, "1234567", "login.codeRequired"},
      {kPhone, "12345 ", "login.codeRequired"},
      {kPhone, " 12345", "login.codeRequired"},
      {kPhone, "１２３４５６", "login.codeRequired"},
      {kPhone, "12a456", "login.codeRequired"},
      {kPhone, "", "login.codeRequired"},
      {"12800138000", "123456", "login.phoneInvalid"},
      {"1380013800", "123456", "login.phoneInvalid"},
      {"", "12a", "login.phoneInvalid"},
      {" 13800138000 ", "123456", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.phone) + " / " + c.code);
    model->setPhone(c.phone);
    model->setCode(c.code);
    const auto error = model->verificationInputError();
    if (c.error == nullptr) {
      // The message is evaluated only when the expectation fails, which is when the optional holds
      // a text, so reading it here is valid.
      EXPECT_FALSE(error) << *error;
    } else {
      EXPECT_EQ(error, core::L10n::t(c.error));
    }
  }
  // The table compares looked-up texts with each other and would not notice a missing translation.
  // This pins the real wording of one of them.
  EXPECT_EQ(core::L10n::t("login.codeRequired"), "Enter the verification code");
}

// The reply's resendAfter starts the countdown and each second takes one off: 60, 59 after the
// first, 1 after 58 more, then 0. The timer must remove itself at 0, and only then does sendCode()
// reach the service again.
TEST_F(LoginModelTest, ASentCodeShowsItsValidityAndCountsDownSixtyTicks) {
  model->setPhone(kPhone);
  model->sendCode();
  EXPECT_TRUE(model->busy());
  EXPECT_EQ(model->status(), "Sending…");
  EXPECT_EQ(sent, std::vector<std::string>{kPhone});

  answerSend(SmsSendResult{.ttlSeconds = 300, .resendAfter = 60, .devMode = false});
  EXPECT_FALSE(model->busy());
  EXPECT_TRUE(model->codeSent());
  EXPECT_EQ(model->status(), "Code sent; valid for 300 seconds");
  EXPECT_EQ(model->resendCountdown(), 60);

  queue.advance(seconds(1));
  EXPECT_EQ(model->resendCountdown(), 59);
  // Neither a second request nor its status while counting down.
  model->sendCode();
  EXPECT_EQ(sent.size(), 1u);
  EXPECT_EQ(model->status(), "Code sent; valid for 300 seconds");

  queue.advance(seconds(58));
  EXPECT_EQ(model->resendCountdown(), 1);
  queue.advance(seconds(1));
  EXPECT_EQ(model->resendCountdown(), 0);
  EXPECT_EQ(queue.pendingCount(), 0u) << "the timer is gone after sixty ticks";

  model->sendCode();
  EXPECT_EQ(sent.size(), 2u);
}

// A refusal shows the service's message and starts no countdown. A reply with a wait of 0 or -5
// counts as sent but also leaves the countdown at 0, with no timer queued, so the next request can
// follow directly.
TEST_F(LoginModelTest, ARefusedOrEmptyCountdownLetsTheUserAskAgainAtOnce) {
  model->setPhone(kPhone);
  model->sendCode();
  // Nothing changes, not even the status, while a request runs.
  model->sendCode();
  EXPECT_EQ(sent.size(), 1u);
  EXPECT_EQ(model->status(), "Sending…");
  answerSend(AiError{"Not available in offline mode", 0, std::nullopt});
  EXPECT_EQ(model->status(), "Not available in offline mode");
  EXPECT_FALSE(model->codeSent());
  EXPECT_EQ(model->resendCountdown(), 0);

  for (const std::int64_t resendAfter : {0, -5}) {
    model->sendCode();
    answerSend(SmsSendResult{.ttlSeconds = 120, .resendAfter = resendAfter, .devMode = true});
    EXPECT_TRUE(model->codeSent());
    EXPECT_EQ(model->status(), "Code sent; valid for 120 seconds");
    EXPECT_EQ(model->resendCountdown(), 0);
    EXPECT_EQ(queue.pendingCount(), 0u);
  }

  model->setPhone("12345");
  model->sendCode();
  EXPECT_EQ(model->status(), core::L10n::t("login.phoneInvalid"));
  // One refused and two accepted requests make three; the call with the bad phone adds none.
  EXPECT_EQ(sent.size(), 3u) << "an invalid phone never reaches the service";
}

TEST_F(LoginModelTest, AWrongCodeShowsTheServicesTextAndKeepsTheForm) {
  model->setPhone(kPhone);
  model->sendCode();
  // The default reply carries a wait of 60 seconds, as the countdown check further down confirms.
  answerSend(SmsSendResult{});
  model->setCode("654321");
  model->verify();
  EXPECT_EQ(model->status(), "Signing in…");
  EXPECT_EQ(verified.at(0), std::make_pair(std::string(kPhone), std::string("654321")));

  int done = 0;
  model->onDone = [&] { ++done; };
  answerVerify(AiError{"验证码错误", 400, std::nullopt});
  EXPECT_EQ(model->status(), "验证码错误");
  EXPECT_FALSE(model->busy());
  // After a refused sign-in the typed code, the sent state and the running countdown all stay, so
  // the user can correct the code without asking for a new one.
  EXPECT_EQ(model->code(), "654321");
  EXPECT_TRUE(model->codeSent());
  EXPECT_EQ(model->resendCountdown(), 60);
  EXPECT_EQ(done, 0);

  // A code the input check refuses shows its text and sends nothing.
  model->setCode("65432");
  model->verify();
  EXPECT_EQ(model->status(), "Enter the verification code");
  // Still the one request from before: the five-digit code stopped at the input check.
  EXPECT_EQ(verified.size(), 1u);
}

TEST_F(LoginModelTest, ASuccessfulSignInClearsTheLineStopsTheCountdownThenCallsDoneAndClose) {
  model->setPhone(kPhone);
  model->sendCode();
  answerSend(SmsSendResult{});
  model->setCode("123456");
  std::vector<std::string> calls;
  // The checks sit inside the callback because the order matters: the status must be cleared and
  // the countdown stopped before onDone runs, and onClose comes after it.
  model->onDone = [&] {
    calls.push_back("done");
    EXPECT_TRUE(model->status().empty());
    EXPECT_EQ(model->resendCountdown(), 0);
  };
  model->onClose = [&] { calls.push_back("close"); };
  model->verify();
  // The reply arrives on the main queue, not inside the call that answers.
  verifyReply(EndUserProfile{});
  // Answering directly, without the helper that also runs the queue, is what lets the test look at
  // this moment.
  EXPECT_TRUE(calls.empty());
  queue.runPending();
  EXPECT_EQ(calls, (std::vector<std::string>{"done", "close"}));
  // The countdown had most of its sixty seconds left, so an empty queue means that its timer was
  // cancelled.
  EXPECT_EQ(queue.pendingCount(), 0u);
}

TEST_F(LoginModelTest, AResetKeepsThePhoneButARequestSentBeforeStillApplies) {
  model->setPhone(kPhone);
  model->sendCode();
  answerSend(SmsSendResult{});
  queue.advance(seconds(10));
  model->setCode("123456");
  model->verify();
  // Resets while a sign-in is open and the countdown stands at 50. The form forgets all but the
  // phone, and the timer leaves the queue.
  model->reset();
  EXPECT_EQ(model->phone(), kPhone);
  EXPECT_TRUE(model->code().empty());
  EXPECT_TRUE(model->status().empty());
  EXPECT_FALSE(model->busy());
  EXPECT_FALSE(model->codeSent());
  EXPECT_EQ(model->resendCountdown(), 0);
  EXPECT_EQ(queue.pendingCount(), 0u);

  int done = 0;
  model->onDone = [&] { ++done; };
  answerVerify(EndUserProfile{});
  // The reset doesn't cancel the open request: its late success still completes the sign-in
  // through the callback set after the reset.
  EXPECT_EQ(done, 1);
}

TEST_F(LoginModelTest, RepliesAndTicksAfterTheModelIsGoneDoNothing) {
  model->setPhone(kPhone);
  model->sendCode();
  answerSend(SmsSendResult{});
  model->setCode("123456");
  int done = 0;
  model->onDone = [&] { ++done; };
  model->verify();
  // This destroys the model through its smart pointer, unlike model->reset() in the test above. A
  // sign-in request and a countdown are both open at this point.
  model.reset();
  verifyReply(EndUserProfile{});
  // Goes well past the sixty seconds of the countdown, so both the late reply and any tick left
  // behind would run here and must find no model to act on.
  queue.advance(seconds(120));
  EXPECT_EQ(done, 0);
}

}  // namespace
}  // namespace tolv::app
