// The text side of the translation model: the debounce, late replies, the
// history, insertion, the account and the commands of the view.
#include "TolvType/Translate/translate_model.h"

#include <fstream>

#include <gtest/gtest.h>
#include <QClipboard>
#include <QGuiApplication>

#include "Platform/Files/file_reading.h"
#include "TolvCore/Account/account_token_store.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Service/lang_codes.h"
#include "TolvType/Controller/input_delivery_request.h"
#include "TolvType/Translate/translate_history_store.h"
#include "TolvType/tests/Translate/translate_model_fixture.h"

namespace tolv::app {
namespace {

using namespace std::chrono_literals;
using core::AiError;
using core::AiSource;
using core::L10n;
using testing::FakeDestination;
using testing::TranslateModelTest;

// Exercises typing, replies, history and insertion of a TranslateModel on a queue whose clock the
// tests move themselves, so delays are checked to the millisecond. A request is recorded when the
// model sends it, and its completion is kept for the test to call with a text or an error, late or
// even after the model is destroyed. A reply takes effect after the queue has run. Insertions work
// the same way through a fake destination that records deliveries and their completions. Further
// models made in a test use the same history file.
AiError unauthorized() { return AiError{"please sign in again", 401, std::nullopt}; }

// Each edit restarts the delay of 600 ms. The last one comes at 800 ms, so the request goes out at
// 1400 ms.
TEST_F(TranslateModelTest, OneRequestGoesOutTheDelayAfterTheLastKeystroke) {
  model->setInput("h");
  queue.advance(400ms);
  model->setInput("he");
  queue.advance(400ms);
  model->setInput("hel");
  // This stops one millisecond short, at 1399 ms. A delay counted from the first or the second
  // edit would already have run out.
  queue.advance(599ms);
  EXPECT_TRUE(translations.empty());
  EXPECT_FALSE(model->busy());
  queue.advance(1ms);
  ASSERT_EQ(translations.size(), 1u);
  EXPECT_EQ(translations[0].text, "hel");
  EXPECT_EQ(translations[0].from, "auto");
  EXPECT_EQ(translations[0].to, "zh");
  EXPECT_TRUE(model->busy());
  EXPECT_EQ(model->status(), L10n::t("ai.status.translating"));
  queue.advance(10s);
  EXPECT_EQ(translations.size(), 1u);
}

// A reply counts only while its request is the current one. An edit and a cancellation each end
// that, and the late text reaches neither the output nor the history.
TEST_F(TranslateModelTest, AReplyOvertakenByAnEditOrACancellationIsDropped) {
  typeAndWait("  hello \n");
  ASSERT_EQ(translations.size(), 1u);
  EXPECT_EQ(translations[0].text, "hello");
  model->setInput("hello world");
  EXPECT_FALSE(model->busy()) << "a new keystroke ends the wait for the old reply";
  translations[0].completion(std::string("你好"), AiSource::cloud);
  queue.runPending();
  EXPECT_EQ(model->output(), "");
  EXPECT_TRUE(model->history().empty());

  // The edit above started its own delay, so the new text goes out without a further call.
  queue.advance(TranslateModel::kDebounce);
  ASSERT_EQ(translations.size(), 2u);
  model->cancelTranslation();
  translations[1].completion(std::string("你好世界"), AiSource::cloud);
  queue.runPending();
  EXPECT_EQ(model->output(), "");
  EXPECT_FALSE(model->busy());

  // An explicit translate sends at once, without the delay.
  model->translate();
  ASSERT_EQ(translations.size(), 3u);
  answer("你好世界", AiSource::local);
  EXPECT_EQ(model->output(), "你好世界");
  EXPECT_EQ(model->source(), AiSource::local);
  EXPECT_EQ(model->status(), "");
  EXPECT_TRUE(model->hasFreshOutput());
}

// Input of nothing but white space counts as empty. The old result is removed with its key and
// source, and even an explicit translate sends nothing.
TEST_F(TranslateModelTest, BlankInputSendsNothingAndClearsTheResult) {
  typeAndWait("hello");
  answer("你好");
  model->setInput(" \n\t ");
  queue.advance(10s);
  EXPECT_EQ(translations.size(), 1u);
  EXPECT_EQ(model->output(), "");
  EXPECT_FALSE(model->outputKey());
  EXPECT_FALSE(model->source());
  EXPECT_EQ(model->status(), "");
  EXPECT_FALSE(model->busy());
  model->translate();
  EXPECT_EQ(translations.size(), 1u);
}

// The detected language is kept beside the setting and does not replace it: the request and the
// history entry both still say "auto".
TEST_F(TranslateModelTest, AutoDetectsTheScriptAndSendsAutoAllTheSame) {
  model->setTargetLang("en");
  typeAndWait("你好");
  EXPECT_EQ(model->detected(), "zh");
  ASSERT_EQ(translations.size(), 1u);
  EXPECT_EQ(translations[0].from, "auto");
  answer("hello");
  EXPECT_EQ(model->history().at(0).from, "auto");

  model->setSourceLang("zh");
  // Detection belongs to the automatic source, so picking a language by hand drops it. The text is
  // then translated again after the usual delay.
  EXPECT_FALSE(model->detected());
  EXPECT_EQ(model->output(), "") << "a language change clears the result";
  queue.advance(TranslateModel::kDebounce);
  ASSERT_EQ(translations.size(), 2u);
  EXPECT_EQ(translations[1].from, "zh");
}

TEST_F(TranslateModelTest, SuccessfulTranslationsFillTheHistoryFileAndEveryModelOfTheProcess) {
  // Made before there is any history, so the entry can reach it only by an update from the first
  // model, not by reading the file at the start.
  auto other = makeModel();
  model->setTargetLang("en");
  typeAndWait("hello");
  answer("hello!");
  ASSERT_EQ(model->history().size(), 1u);
  const auto& entry = model->history()[0];
  EXPECT_EQ(entry.input, "hello");
  EXPECT_EQ(entry.output, "hello!");
  EXPECT_EQ(entry.from, "auto");
  EXPECT_EQ(entry.to, "en");
  EXPECT_EQ(entry.source, "cloud");
  EXPECT_EQ(TranslateHistoryStore::load(historyFile), model->history());
  EXPECT_EQ(other->history(), model->history());

  // The same input into the same target from another source replaces it;
  // another target adds one.
  model->setSourceLang("zh");
  queue.advance(TranslateModel::kDebounce);
  // History entries are matched by input and target. The source language has changed from auto to
  // zh here and still no second entry appears.
  answer("hello?", AiSource::local);
  ASSERT_EQ(model->history().size(), 1u);
  EXPECT_EQ(model->history()[0].source, "local");
  model->setTargetLang("ru");
  queue.advance(TranslateModel::kDebounce);
  answer("привет");
  EXPECT_EQ(model->history().size(), 2u);

  // A failure adds nothing; a model made now reads the file.
  model->setTargetLang("mvf");
  queue.advance(TranslateModel::kDebounce);
  translations.back().completion(AiError{"down", 503, std::nullopt}, AiSource::cloud);
  queue.runPending();
  EXPECT_EQ(model->history().size(), 2u);
  EXPECT_EQ(makeModel()->history(), model->history());
  EXPECT_EQ(other->history(), model->history());
}

// The old model is destroyed and the file written before a new model is made, because a model
// takes its history from the file when it is created.
TEST_F(TranslateModelTest, AnUnreadableHistoryStartsEmptyAndTheNextTranslationReplacesIt) {
  model.reset();
  // An output stream does not create missing folders, so without this the write would fail.
  std::filesystem::create_directories(historyFile.parent_path());
  {
    std::ofstream file(historyFile);
    // This is well-formed JSON, but the entry names no source. The stream closes at the end of the
    // block, which puts the text on disk before the model reads it.
    file
        << R"([{"id":"0F5E2C3A-9B1D-4E7F-8A6B-1C2D3E4F5A6B","at":1,"from":"a","to":"b","input":"c","output":"d"}])";
  }
  model = makeModel();
  EXPECT_TRUE(model->history().empty());
  typeAndWait("hello");
  answer("你好");
  const auto saved = TranslateHistoryStore::load(historyFile);
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].input, "hello");
}

// The error code decides what the user is offered: 401 leads to signing in again, 503 to a plain
// retry.
TEST_F(TranslateModelTest, AFailureShowsItsMessageAndA401OffersSigningInAgain) {
  typeAndWait("hello");
  answer("你好");
  model->setInput("hello again");
  queue.advance(TranslateModel::kDebounce);
  // Taken right before the reply, so that the reads caused by typing and sending are not counted.
  const int readsBefore = accountReads;
  translations.back().completion(unauthorized(), AiSource::cloud);
  queue.runPending();
  EXPECT_EQ(model->status(), "please sign in again");
  EXPECT_EQ(model->errorAction(), core::AiErrorAction::reLogin);
  // The earlier "你好" must not stay beside a newer input whose translation failed.
  EXPECT_EQ(model->output(), "");
  EXPECT_FALSE(model->busy());
  EXPECT_EQ(accountReads, readsBefore + 1) << "a 401 reads the account state again";

  model->setInput("third");
  queue.advance(TranslateModel::kDebounce);
  translations.back().completion(AiError{"busy", 503, std::nullopt}, AiSource::cloud);
  queue.runPending();
  EXPECT_EQ(model->errorAction(), core::AiErrorAction::retryOnly);
  const auto sent = translations.size();
  // The retry goes out at once, with no delay to wait for.
  model->handleErrorAction();
  ASSERT_EQ(translations.size(), sent + 1) << "retry sends the same request again";
  EXPECT_EQ(translations.back().text, "third");
}

// Until the account has settled, the delay may run out but nothing is sent, and the notice says
// why. A failed state shows the message of its own error instead of a general text.
TEST_F(TranslateModelTest, NothingIsSentWhileTheAccountIsLoadingOrFailed) {
  struct Case {
    const char* name;
    core::AccountSessionState state;
    std::string notice;
  };
  const Case cases[] = {
      {"loading", core::AccountSessionState::loading(), L10n::t("account.session.loading")},
      {"failed", core::AccountSessionState::failed(AiError{"keychain broken", 0, std::nullopt}),
       "keychain broken"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    account = c.state;
    typeAndWait(std::string("text while ") + c.name);
    EXPECT_TRUE(translations.empty());
    EXPECT_EQ(model->status(), c.notice);
    EXPECT_FALSE(model->busy());
    EXPECT_EQ(model->errorAction(), core::AiErrorAction::retryOnly);
    EXPECT_EQ(model->accountState(), c.state);
  }
  // Signing in clears the loading notice; the next translation goes out.
  account = core::AccountSessionState::loading();
  // The last case left the failed state behind, so the model is first made to read the loading
  // state, whose notice is to be cleared.
  model->refreshAccountState();
  account = core::AccountSessionState::signedOut();
  // Changing the variable alone tells the model nothing. The notification makes it read the
  // account again once the queue has run.
  center.post(std::string(core::AccountTokenStore::didChangeNotification), nullptr);
  queue.runPending();
  EXPECT_EQ(model->status(), "");
  // Being signed out is a settled state too: the model is not logged in, yet the translation below
  // is sent.
  EXPECT_FALSE(model->loggedIn());
  model->translate();
  EXPECT_EQ(translations.size(), 1u);
}

// Goes through the conditions of an insertion in turn: a finished result, no other insertion under
// way, an unchanged input and a destination that is still current.
TEST_F(TranslateModelTest, InsertsOnlyAFreshResultIntoTheDestinationStillCurrent) {
  auto destination = std::make_shared<FakeDestination>();
  int delivered = 0;
  model->onDelivered = [&] { ++delivered; };
  model->prepare(destination, "hello");
  EXPECT_TRUE(model->replacingSelection());
  queue.advance(TranslateModel::kDebounce);
  model->translateAndInsert();
  EXPECT_TRUE(destination->delivered.empty()) << "busy: nothing to insert yet";
  answer("你好");

  model->translateAndInsert();
  ASSERT_EQ(destination->delivered, std::vector<std::string>{"你好"});
  EXPECT_TRUE(model->deliveryInFlight());
  const auto& request = destination->requests[0];
  EXPECT_TRUE(request->isCurrent());
  model->translateAndInsert();
  EXPECT_EQ(destination->delivered.size(), 1u) << "one insertion at a time";
  // Delivery ends with this call. Until then the model counts it as in flight and ignores further
  // attempts.
  destination->completions[0](true);
  EXPECT_EQ(delivered, 1);
  EXPECT_FALSE(model->deliveryInFlight());

  // An edit makes the result stale: nothing is inserted.
  model->setInput("hello!");
  EXPECT_FALSE(model->hasFreshOutput());
  model->translateAndInsert();
  EXPECT_EQ(destination->delivered.size(), 1u);

  // A failed delivery, and a destination that went away, show the notice.
  queue.advance(TranslateModel::kDebounce);
  answer("你好！");
  model->translateAndInsert();
  // The destination took the request but reports failure, so onDelivered is not called and its
  // count stays at 1.
  destination->completions[1](false);
  EXPECT_EQ(model->status(), L10n::t("translate.targetChanged"));
  EXPECT_EQ(model->output(), "你好！") << "the result stays for copying";
  destination->current = false;
  model->translateAndInsert();
  // The number has not grown: a destination that is no longer current is not asked to deliver at
  // all.
  EXPECT_EQ(destination->delivered.size(), 2u);
  EXPECT_EQ(model->status(), L10n::t("translate.targetChanged"));
  EXPECT_EQ(delivered, 1);
}

TEST_F(TranslateModelTest, AnInsertionInFlightStopsCountingOnceTheResultChanges) {
  auto destination = std::make_shared<FakeDestination>();
  model->prepare(destination, "hello");
  queue.advance(TranslateModel::kDebounce);
  answer("你好");
  model->translateAndInsert();
  ASSERT_EQ(destination->requests.size(), 1u);
  // The shared pointer is copied, because the request is questioned again after the model has been
  // destroyed.
  auto request = destination->requests[0];
  destination->current = false;
  // The request asks the destination each time instead of remembering an answer, so it turns
  // current again below.
  EXPECT_FALSE(request->isCurrent()) << "the destination is no longer current";
  destination->current = true;
  EXPECT_TRUE(request->isCurrent());
  model->setInput("changed");
  EXPECT_TRUE(request->isCancelled()) << "a new schedule cancels the insertion";
  EXPECT_FALSE(model->deliveryInFlight());
  // The destination finishes successfully, but the request was already cancelled by the edit, so
  // its outcome is ignored.
  destination->completions[0](true);
  EXPECT_EQ(model->status(), "") << "the late completion of a cancelled insertion changes nothing";

  model.reset();
  // The request outlives the model and must be able to answer without it. With the model gone the
  // answer is no.
  EXPECT_FALSE(request->targetIsCurrent()) << "the model is gone";
}

// What happens to the input depends on where it came from. Typed text survives a showing without a
// selection, while text taken from a selection does not, since it belonged to the earlier showing.
TEST_F(TranslateModelTest, APreparedShowingTakesTheSelectionOrKeepsTypedText) {
  auto destination = std::make_shared<FakeDestination>();
  typeAndWait("typed text");
  answer("打的字");
  model->setMode(TranslateModel::Mode::voice);

  model->prepare(destination, "");
  EXPECT_EQ(model->mode(), TranslateModel::Mode::text);
  EXPECT_EQ(model->input(), "typed text");
  // The input is kept but its result is not, so the text is translated afresh after the delay.
  EXPECT_EQ(model->output(), "");
  EXPECT_FALSE(model->replacingSelection());
  queue.advance(TranslateModel::kDebounce);
  EXPECT_EQ(translations.back().text, "typed text") << "translated again";

  model->prepare(destination, "selected");
  EXPECT_EQ(model->input(), "selected");
  EXPECT_TRUE(model->replacingSelection());
  model->prepare(nullptr, "");
  EXPECT_EQ(model->input(), "") << "a shown selection is not kept";
  EXPECT_FALSE(model->replacingSelection());
}

// The input language is adopted as target only while the input is empty.
TEST_F(TranslateModelTest, ComingOnScreenTargetsTheInputLanguageWhenThereIsNothingYet) {
  struct Case {
    core::Language language;
    std::string target;
  };
  const Case cases[] = {{core::Language::mvf, "mvf"}, {core::Language::bo, "bo"}, {core::Language::zh, "zh"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(core::languageCode(c.language)));
    settings->setInputLanguage(c.language);
    // A new model for each language, so that the target left by the case before has no influence.
    model = makeModel();
    model->prepareForShow();
    EXPECT_EQ(model->targetLang(), c.target);
  }
  settings->setInputLanguage(core::Language::mvf);
  model = makeModel();
  // "auto" names no language to translate into. With "hi" already typed the mvf setting is not
  // adopted, so the target falls back to zh.
  model->setTargetLang("auto");
  model->setInput("hi");
  model->prepareForShow();
  EXPECT_EQ(model->targetLang(), "zh") << "an input keeps the target, and auto becomes zh";
}

// The source was automatic, so the detected zh takes its place in the swap: auto to en becomes en
// to zh. The result "hello" moves into the input and is sent after the delay, not at once.
TEST_F(TranslateModelTest, SwappingTranslatesTheFormerResultBack) {
  model->setTargetLang("en");
  typeAndWait("你好");
  answer("hello");
  model->swapLanguages();
  EXPECT_EQ(model->sourceLang(), "en");
  EXPECT_EQ(model->targetLang(), "zh") << "the detected language becomes the target";
  EXPECT_EQ(model->input(), "hello");
  EXPECT_EQ(translations.size(), 1u);
  queue.advance(TranslateModel::kDebounce);
  ASSERT_EQ(translations.size(), 2u);
  EXPECT_EQ(translations[1].text, "hello");
  EXPECT_EQ(translations[1].from, "en");
  EXPECT_EQ(translations[1].to, "zh");

  model->setSourceLang("auto");
  // Digits belong to no script that could be detected, and the edit has removed the earlier
  // result. The swap thus has neither a language nor a text to take over.
  model->setInput("123");
  model->swapLanguages();
  EXPECT_EQ(model->targetLang(), "zh") << "nothing detected: zh";
  EXPECT_EQ(model->input(), "123") << "no result: the input stays";
}

// A restored entry brings its own result, so it can be inserted without a request and is not added
// to the history again.
TEST_F(TranslateModelTest, RestoringAnEntrySendsNothingAndCanBeInsertedAtOnce) {
  auto destination = std::make_shared<FakeDestination>();
  // The destination is set first, since the insertion below needs one.
  model->prepare(destination, "");
  model->setMode(TranslateModel::Mode::image);
  // The stored input has spaces around it, and the result must still count as fresh for it.
  const TranslateHistoryItem item{TranslateHistoryItem::newID(), 1, "zh", "en", " 你好 ", "hello", "local"};
  model->restore(item);
  queue.advance(10s);
  EXPECT_TRUE(translations.empty());
  EXPECT_EQ(model->mode(), TranslateModel::Mode::text);
  EXPECT_EQ(model->output(), "hello");
  EXPECT_EQ(model->source(), AiSource::local);
  EXPECT_TRUE(model->hasFreshOutput());
  model->translateAndInsert();
  EXPECT_EQ(destination->delivered, std::vector<std::string>{"hello"});
  EXPECT_TRUE(model->history().empty());

  // A source name the model does not know leaves the source empty.
  model->restore({TranslateHistoryItem::newID(), 1, "zh", "en", "x", "y", "elsewhere"});
  EXPECT_FALSE(model->source());
}

// With no result, copying does nothing and claims nothing in the status.
TEST_F(TranslateModelTest, CopyingAndClearing) {
  model->copyOutput();
  EXPECT_EQ(model->status(), "");
  typeAndWait("hello");
  answer("你好");
  model->copyOutput();
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "你好");
  EXPECT_EQ(model->status(), L10n::t("ai.status.copied"));

  model->clear();
  EXPECT_EQ(model->input(), "");
  EXPECT_EQ(model->output(), "");
  EXPECT_EQ(model->status(), "");
  EXPECT_FALSE(model->outputKey());
  // Letting time pass shows that clearing leaves no delayed request behind.
  queue.advance(10s);
  EXPECT_EQ(translations.size(), 1u);
}

// The text belongs to the picture, so leaving image mode gives up its translation and the reply
// that still arrives is dropped.
TEST_F(TranslateModelTest, LeavingImageModeCancelsTheTranslation) {
  model->setMode(TranslateModel::Mode::image);
  typeAndWait("from a picture");
  ASSERT_TRUE(model->busy());
  model->setMode(TranslateModel::Mode::text);
  EXPECT_FALSE(model->busy());
  answer("图里的字");
  EXPECT_EQ(model->output(), "");
}

TEST_F(TranslateModelTest, RepliesAfterTheModelIsGoneChangeNothing) {
  typeAndWait("hello");
  // The completion is copied out and called after the model is destroyed, so it must not touch the
  // model. The absent history file shows that nothing was stored either.
  auto completion = translations[0].completion;
  model.reset();
  completion(std::string("你好"), AiSource::cloud);
  queue.runPending();
  EXPECT_FALSE(std::filesystem::exists(historyFile));
}

TEST_F(TranslateModelTest, OffersAutoAndTheEditionsLanguages) {
  const auto sources = model->sourceOptions();
  const auto targets = model->targetOptions();
  ASSERT_FALSE(sources.empty());
  EXPECT_EQ(sources[0], (std::pair<std::string, std::string>{"auto", L10n::t("ai.autoDetect")}));
  // The sources are "auto" followed by exactly the targets in the same order, so "auto" is not
  // offered as a target.
  EXPECT_EQ(std::vector(sources.begin() + 1, sources.end()), targets);
  EXPECT_EQ(targets.size(), core::LangCodes::translateLangs().size());
}

}  // namespace
}  // namespace tolv::app
