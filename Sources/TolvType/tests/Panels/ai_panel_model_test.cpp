// The AI panel's model over fake services, a manual main queue and a fake
// destination: the account gate, which replies count, delivery into the
// client, retry and sign-in, and the commands of the view.
#include "TolvType/Panels/ai_panel_model.h"

#include <gtest/gtest.h>
#include <QClipboard>
#include <QGuiApplication>

#include "Platform/Scheduling/manual_scheduler.h"
#include "TolvCore/Account/account_token_store.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/tests/Backend/backend_test_support.h"
#include "TolvType/Controller/input_delivery_request.h"
#include "TolvType/tests/Translate/translate_model_fixture.h"

namespace tolv::app {
namespace {

using core::AccountSessionState;
using core::AiError;
using core::AiErrorAction;
using core::L10n;
using Action = core::AiAssistant::Action;
using Mode = AiPanelModel::Mode;
using testing::FakeDestination;

// One request a fake service was asked, with the completion the test answers.
struct Call {
  std::string kind;  // "translate" or "writing"
  std::string text;
  std::string first;   // the source, or the action's raw value
  std::string second;  // the target, or the input-language code
  // Kept rather than called, so a test chooses when a reply comes, in which order, and whether the
  // same request is answered twice.
  AiPanelModel::Completion completion;
};

core::AccountSessionIdentity identity() {
  return *core::AccountSessionIdentity::make(core::testing::accountToken(7), 1, false);
}

class AiPanelModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The expected status texts are in English, so the language is set before the model is made.
    L10n::apply(core::UiLanguage::en);
    model = makeModel();
  }
  void TearDown() override {
    // The model goes first and the queue runs afterwards, so work it left behind is run without it
    // while the fixture's members still exist.
    model.reset();
    queue.runPending();
    L10n::apply(core::UiLanguage::zh);
  }

  std::unique_ptr<AiPanelModel> makeModel() {
    // The services only record what they were asked. Nothing is answered until a test calls the
    // stored completion, so the model stays busy in between.
    AiPanelModel::Environment environment{
        .mainQueue = &queue,
        .center = &center,
        .translate =
            [this](std::string text, std::string from, std::string to, AiPanelModel::Completion done) {
              calls.push_back(
                  {"translate", std::move(text), std::move(from), std::move(to), std::move(done)});
            },
        .writing =
            [this](Action action, std::string text, std::string lang, AiPanelModel::Completion done) {
              calls.push_back({"writing", std::move(text), std::string(core::rawValue(action)),
                               std::move(lang), std::move(done)});
            },
        .showSignIn = [this](std::function<void()> onDone) { signIns.push_back(std::move(onDone)); },
    };
    // The model gets a function instead of a state: a test changes the account member and the
    // change shows at the next read, which is counted.
    auto made = std::make_unique<AiPanelModel>(
        [this] {
          ++accountReads;
          return account;
        },
        std::move(environment));
    made->onDelivered = [this] { ++delivered; };
    return made;
  }
  // Answers the last request and lets the reply reach the model.
  void answer(core::Result<std::string, AiError> reply) {
    // Leaves this helper only, not the test that called it, if no request was recorded.
    ASSERT_FALSE(calls.empty());
    calls.back().completion(std::move(reply));
    queue.runPending();
  }

  platform::ManualScheduler queue;
  platform::NotificationCenter center;
  AccountSessionState account = AccountSessionState::signedIn(identity());
  int accountReads = 0;
  std::vector<Call> calls;
  std::vector<std::function<void()>> signIns;
  int delivered = 0;
  std::shared_ptr<FakeDestination> destination = std::make_shared<FakeDestination>();
  // As the last member it would be destroyed first, ahead of the queue and the centre it points
  // to; TearDown has normally released it by then.
  std::unique_ptr<AiPanelModel> model;
};

TEST_F(AiPanelModelTest, StartsTranslatingIntoChineseFromADetectedLanguage) {
  EXPECT_EQ(model->mode(), Mode::translate);
  EXPECT_EQ(model->selectedAction(), Action::polish);
  EXPECT_EQ(model->sourceLang(), "auto");
  EXPECT_EQ(model->targetLang(), "zh");
  EXPECT_EQ(model->imeLanguage, core::Language::mvf);
  // The fixture's account is signed in, yet a new model reports loading: it shows what it has read
  // so far, and here the queue has not run.
  EXPECT_EQ(model->accountState(), AccountSessionState::loading());
  EXPECT_FALSE(model->loggedIn());
  EXPECT_FALSE(model->busy());
  EXPECT_EQ(model->errorAction(), AiErrorAction::retryOnly);
}

TEST_F(AiPanelModelTest, ATranslationIsWrittenIntoTheCurrentClientAndThePanelIsToldToClose) {
  model->prepare(destination, " hello \n");
  model->setTargetLang("mn_cyrl");
  model->run();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].kind, "translate");
  EXPECT_EQ(calls[0].text, " hello \n") << "sent as typed";
  EXPECT_EQ(calls[0].first, "auto");
  EXPECT_EQ(calls[0].second, "mn_cyrl");
  EXPECT_TRUE(model->busy());
  EXPECT_TRUE(model->loggedIn());
  EXPECT_EQ(model->status(), "Translating…");

  answer(std::string("сайн уу"));
  ASSERT_EQ(destination->delivered, std::vector<std::string>{"сайн уу"});
  EXPECT_TRUE(model->busy()) << "busy until the client answers";
  const auto& request = destination->requests[0];
  // Currency is asked afresh at every call, as the two flips of the destination's flag show.
  // Cancelling the request is the other way to make it stale.
  EXPECT_TRUE(request->isCurrent());
  destination->current = false;
  EXPECT_FALSE(request->isCurrent()) << "the request follows the destination";
  destination->current = true;

  // The destination reports that the client took the text. Only this ends the busy state, clears
  // the output and calls onDelivered, which in the panel's use is the signal to close.
  destination->completions[0](true);
  EXPECT_FALSE(model->busy());
  EXPECT_EQ(model->output(), "");
  EXPECT_EQ(model->status(), "");
  EXPECT_EQ(delivered, 1);
}

TEST_F(AiPanelModelTest, AResultTheClientDidNotTakeStaysInThePanelWithoutAMessage) {
  model->prepare(destination, "hello");
  model->run();
  answer(std::string("你好"));
  // False means that the client did not take the text. The result then stays in the output so that
  // it is not lost, and onDelivered is not called.
  destination->completions[0](false);
  EXPECT_FALSE(model->busy());
  EXPECT_EQ(model->output(), "你好");
  EXPECT_EQ(model->status(), "");
  EXPECT_EQ(model->errorAction(), AiErrorAction::retryOnly);
  EXPECT_EQ(delivered, 0);
}

TEST_F(AiPanelModelTest, WithoutADestinationOrWithAnEmptyReplyTheResultIsShown) {
  struct Case {
    const char* name;
    bool withDestination;
    std::string reply;
    std::string status;
  };
  // An empty reply is not delivered even when there is a destination; it ends the run with a
  // message instead. A missing destination is no error, so the status stays empty.
  const Case cases[] = {
      {"no client", false, "你好", ""},
      {"empty reply", true, "", "No result; please try again"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new destination for each case, so that the check for an empty delivery list concerns this
    // case alone.
    destination = std::make_shared<FakeDestination>();
    model->prepare(c.withDestination ? destination : nullptr, "hello");
    model->run();
    answer(c.reply);
    EXPECT_TRUE(destination->delivered.empty());
    EXPECT_FALSE(model->busy());
    EXPECT_EQ(model->output(), c.reply);
    EXPECT_EQ(model->status(), c.status);
    EXPECT_EQ(model->errorAction(), AiErrorAction::retryOnly);
  }
  // Counted over both cases: showing a result in the panel is not a delivery.
  EXPECT_EQ(delivered, 0);
}

TEST_F(AiPanelModelTest, ALateReplyChangesNothing) {
  struct Case {
    const char* name;
    // What happens between the request and its reply. Both ways must make the running request
    // stale.
    std::function<void(AiPanelModel&)> overtake;
  };
  const Case cases[] = {
      {"cancelled", [](AiPanelModel& m) { m.cancel(); }},
      {"panel shown afresh", [](AiPanelModel& m) { m.prepare(nullptr, ""); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    model->prepare(destination, "hello");
    model->run();
    model->setInput("edited meanwhile");
    c.overtake(*model);
    // Taken after the overtaking step and compared later, so the test does not depend on which
    // status that step leaves.
    const std::string status = model->status();
    EXPECT_FALSE(model->busy());
    answer(std::string("迟到"));
    EXPECT_EQ(model->output(), "");
    EXPECT_EQ(model->status(), status);
    EXPECT_FALSE(model->busy());
    // The same request is answered a second time, now with a failure, because an error from a
    // stale request must not show up either.
    calls.back().completion(AiError{"late failure", 500, std::nullopt});
    queue.runPending();
    EXPECT_EQ(model->status(), status);
  }
  EXPECT_TRUE(destination->delivered.empty());
}

TEST_F(AiPanelModelTest, ANewRunCancelsTheOneBeforeAndOnlyItsReplyCounts) {
  model->prepare(destination, "first");
  model->run();
  answer(std::string("第一"));
  // Holds on to the request of the first result, which has reached the destination but has not
  // been confirmed, so its state can be checked after the next run.
  const auto firstDelivery = destination->requests.at(0);
  model->setInput("second");
  model->run();
  EXPECT_TRUE(firstDelivery->isCancelled()) << "the first result, still waiting to be written, is dropped";
  // The client's late confirmation of the cancelled delivery neither counts nor ends the busy
  // state, which now belongs to the second request.
  destination->completions[0](true);
  EXPECT_EQ(delivered, 0);
  EXPECT_TRUE(model->busy());

  ASSERT_EQ(calls.size(), 2u);
  // Answers come in reverse order. The second request's reply is delivered; the repeated one from
  // the first request is ignored although it arrives last. The "第一" in the list below is the
  // delivery made before the second run.
  calls[1].completion(std::string("第二"));
  calls[0].completion(std::string("第一 again"));
  queue.runPending();
  EXPECT_EQ(destination->delivered, (std::vector<std::string>{"第一", "第二"}));
  destination->completions[1](true);
  EXPECT_EQ(delivered, 1);
}

TEST_F(AiPanelModelTest, CancellingWhileTheResultWaitsToBeWrittenStopsTheDelivery) {
  model->prepare(destination, "hello");
  model->run();
  answer(std::string("你好"));
  model->cancel();
  // The destination itself is still current here, so it is the cancellation that makes the request
  // stale.
  EXPECT_FALSE(destination->requests[0]->isCurrent());
  EXPECT_FALSE(model->busy());
  destination->completions[0](true);
  EXPECT_EQ(delivered, 0);
  // A cancelled result is not kept for display, unlike one that the client declined.
  EXPECT_EQ(model->output(), "");
}

TEST_F(AiPanelModelTest, ReleasingTheModelStopsADeliveryStillWaiting) {
  model->prepare(destination, "hello");
  model->run();
  answer(std::string("你好"));
  // This reference outlives the model, so the request can still be asked after the release.
  const auto request = destination->requests[0];
  model.reset();
  EXPECT_FALSE(request->isCurrent());
  // The destination may answer after the model is gone; the completion must cope with that and
  // must not report a delivery.
  destination->completions[0](true);
  EXPECT_EQ(delivered, 0);
}

TEST_F(AiPanelModelTest, NothingIsSentWhileTheAccountIsLoadingOrFailed) {
  struct Case {
    const char* name;
    AccountSessionState state;
    std::string status;
  };
  const Case cases[] = {
      {"loading", AccountSessionState::loading(), "Reading sign-in status…"},
      {"failed", AccountSessionState::failed(AiError{"keychain locked", 0, std::nullopt}), "keychain locked"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A refused account from the run before offered the sign-in.
    account = AccountSessionState::signedOut();
    model->prepare(nullptr, "hello");
    model->run();
    answer(AiError{"Not Signed In", 401, std::nullopt});
    ASSERT_EQ(model->errorAction(), AiErrorAction::reLogin);
    // Calls add up over the cases, so the check is against this count and not a fixed number: it
    // is 1 in the first case and 2 in the second.
    const auto sent = calls.size();

    // No notification is posted and the queue does not run, so the refusal below shows that
    // retry() reads the account itself before sending.
    account = c.state;
    model->retry();
    EXPECT_EQ(calls.size(), sent);
    EXPECT_EQ(model->status(), c.status);
    EXPECT_EQ(model->errorAction(), AiErrorAction::reLogin) << "a refused retry keeps the follow-up";

    model->run();
    EXPECT_EQ(calls.size(), sent);
    EXPECT_EQ(model->status(), c.status);
    EXPECT_FALSE(model->busy());
    // Unlike the refused retry above, a refused run() puts the follow-up back to a plain retry, so
    // the old sign-in offer does not linger beside the new status.
    EXPECT_EQ(model->errorAction(), AiErrorAction::retryOnly);
    EXPECT_EQ(model->accountState(), c.state);
  }
}

TEST_F(AiPanelModelTest, ARefusedAccountOffersTheSignInWhichDoesNotRepeatTheRequest) {
  account = AccountSessionState::signedOut();
  model->prepare(nullptr, "hello");
  model->run();
  ASSERT_EQ(calls.size(), 1u) << "a signed-out request goes to the service, which refuses it";
  EXPECT_FALSE(model->loggedIn());
  // Taken after run(), which may read the account itself, so that the difference below is due to
  // the reply alone.
  const int reads = accountReads;
  answer(AiError{L10n::t("account.loggedOut"), 401, std::nullopt});
  EXPECT_EQ(model->status(), "Not Signed In");
  EXPECT_EQ(model->errorAction(), AiErrorAction::reLogin);
  EXPECT_EQ(model->output(), "");
  EXPECT_FALSE(model->busy());
  EXPECT_EQ(accountReads, reads + 1) << "a 401 reads the account again";

  // With reLogin pending, the button opens the sign-in and sends nothing.
  model->handleErrorAction();
  ASSERT_EQ(signIns.size(), 1u);
  account = AccountSessionState::signedIn(identity());
  // Finishing the sign-in does not update the model at once; the new state arrives with the queue.
  // The refused request is not sent again, so the user has to run it anew.
  signIns[0]();
  EXPECT_FALSE(model->loggedIn()) << "on the main queue";
  queue.runPending();
  EXPECT_TRUE(model->loggedIn());
  EXPECT_EQ(calls.size(), 1u);

  // Another failure offers a retry, and nothing else re-reads the account.
  model->run();
  const int before = accountReads;
  answer(AiError{"Too many requests", 429, std::nullopt});
  EXPECT_EQ(model->errorAction(), AiErrorAction::retryOnly);
  EXPECT_EQ(accountReads, before);
  model->handleErrorAction();
  // The three calls are the refused one, the second run and this retry.
  EXPECT_EQ(calls.size(), 3u) << "the status line's button retries";
}

TEST_F(AiPanelModelTest, RetryRepeatsTheLastKindOfRunWhateverTheModeIsNow) {
  model->retry();
  EXPECT_TRUE(calls.empty()) << "nothing ran yet";

  model->prepare(nullptr, "hello");
  model->run();
  answer(AiError{"Server error", 500, std::nullopt});
  model->setMode(Mode::writing);
  model->setInput("changed");
  model->retry();
  // The kind is remembered from the last run(), while the text is read at the time of the retry.
  // Here the mode is already writing, yet a translation goes out with the changed input.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].kind, "translate");
  EXPECT_EQ(calls[1].text, "changed") << "the input as it is now";

  // Starts while the retry is still unanswered and takes its place. The mode is writing now, so
  // this is calls[2], and the retry after it becomes calls[3] although the mode has gone back to
  // translate.
  model->run();
  answer(AiError{"Server error", 500, std::nullopt});
  model->setMode(Mode::translate);
  model->retry();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[3].kind, "writing");
}

TEST_F(AiPanelModelTest, WritingSendsTheActionAndTheInputLanguagesCode) {
  struct Case {
    core::Language language;
    Action action;
    const char* code;
    const char* raw;
  };
  // The raw value sent to the service differs from the label shown in the status: translateZh goes
  // out as "translate_zh".
  const Case cases[] = {
      {core::Language::kkArab, Action::shorten, "kk_arab", "shorten"},
      {core::Language::mnCyrl, Action::polish, "mn_cyrl", "polish"},
      {core::Language::latin, Action::translateZh, "latin", "translate_zh"},
  };
  model->prepare(nullptr, "бичвэр");
  model->setMode(Mode::writing);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    model->imeLanguage = c.language;
    model->setSelectedAction(c.action);
    // The runs are left unanswered, so each one replaces the one before; the input set once above
    // serves them all.
    model->run();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().kind, "writing");
    EXPECT_EQ(calls.back().text, "бичвэр");
    EXPECT_EQ(calls.back().first, c.raw);
    EXPECT_EQ(calls.back().second, c.code);
    EXPECT_EQ(model->status(), core::AiAssistant::label(c.action) + "…");
  }
  // Answers the request of the last case. There is no destination, so the text stays in the
  // output.
  answer(std::string("товч"));
  EXPECT_EQ(model->output(), "товч");
}

TEST_F(AiPanelModelTest, PreparingKeepsThePreviousInputForEmptyMaterialAndClearsTheResult) {
  model->prepare(nullptr, "hello");
  model->run();
  answer(std::string("你好"));
  ASSERT_EQ(model->output(), "你好");
  model->setMode(Mode::writing);

  // Empty material replaces the destination and clears the old result but leaves the input alone,
  // so opening the panel without a selection does not wipe what was typed.
  model->prepare(destination, "");
  EXPECT_EQ(model->input(), "hello");
  EXPECT_EQ(model->output(), "");
  EXPECT_EQ(model->status(), "");
  EXPECT_EQ(model->mode(), Mode::writing) << "the choices last made stay";

  model->prepare(destination, "new material");
  EXPECT_EQ(model->input(), "new material");
}

TEST_F(AiPanelModelTest, CopyingPutsTheResultOnTheClipboard) {
  auto* clipboard = QGuiApplication::clipboard();
  // A known text to start from, since the clipboard may hold anything. Copying with an empty
  // output must leave it untouched and set no status.
  clipboard->setText("before");
  model->copyOutput();
  EXPECT_EQ(clipboard->text().toStdString(), "before") << "nothing to copy";
  EXPECT_EQ(model->status(), "");

  model->prepare(nullptr, "hello");
  model->run();
  answer(std::string("你好"));
  model->copyOutput();
  EXPECT_EQ(clipboard->text().toStdString(), "你好");
  EXPECT_EQ(model->status(), "Copied to clipboard");
}

TEST_F(AiPanelModelTest, FollowsTheAccountsChanges) {
  account = AccountSessionState::signedOut();
  // The notification carries no state; the model reads the account again, and the queue has to run
  // before the result is visible. Signed out differs from the initial loading state, so the check
  // cannot pass without a read.
  center.post(std::string(core::AccountTokenStore::didChangeNotification), nullptr);
  queue.runPending();
  EXPECT_EQ(model->accountState(), AccountSessionState::signedOut());
  account = AccountSessionState::signedIn(identity());
  center.post(std::string(core::AccountTokenStore::didChangeNotification), nullptr);
  queue.runPending();
  EXPECT_TRUE(model->loggedIn());

  const int reads = accountReads;
  // After the release the same notification must cause no further read, which would happen if the
  // model's observer were still registered.
  model.reset();
  center.post(std::string(core::AccountTokenStore::didChangeNotification), nullptr);
  queue.runPending();
  EXPECT_EQ(accountReads, reads) << "a released model observes nothing";
}

}  // namespace
}  // namespace tolv::app
