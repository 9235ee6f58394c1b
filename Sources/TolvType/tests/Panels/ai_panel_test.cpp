// The AI panel offscreen over input controllers fed by scripted text fields:
// what it takes from the client when it comes up, writing the result back
// after the wait for the client's application, closing, and what the view
// shows.
#include "TolvType/Panels/ai_panel.h"

#include <chrono>

#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QTest>

#include "TolvCore/Base/l10n.h"
#include "TolvCore/tests/Backend/backend_test_support.h"
#include "TolvType/Controller/input_delivery_request.h"
#include "TolvType/Panels/ai_panel_model.h"
#include "TolvType/Panels/ai_panel_view.h"
#include "TolvType/Panels/panel_chrome.h"
#include "TolvType/Panels/panel_chrome_window.h"
#include "TolvType/Panels/result_destination.h"
#include "TolvType/Kit/Dropdown/we_dropdown.h"
#include "TolvType/Kit/Mongol/mongol_vertical_paragraph.h"
#include "TolvType/Kit/we_button.h"
#include "TolvType/Kit/we_segmented.h"
#include "TolvType/Kit/we_text.h"
#include "TolvType/Kit/we_text_editor.h"
#include "TolvType/Kit/ZaRI/appearance_palette.h"
#include "TolvType/Updater/updater_controller.h"
#include "TolvType/tests/Controller/controller_fixture.h"

namespace tolv::app::testing {
namespace {

using namespace std::chrono_literals;
using core::AccountSessionState;
using core::AiError;
using core::L10n;
using Action = core::AiAssistant::Action;
using Mode = AiPanelModel::Mode;

// The client a panel captured when it opened, as the input method delivers
// into it: the application is brought back first, and the text is written a
// moment later, only while the request may still deliver and the captured
// controller still offers the same client.
class ClientDestination final : public ResultDestination {
 public:
  // Tests step the scripted queue by this constant rather than a literal. One millisecond less
  // leaves the text unwritten, the full value writes it.
  static constexpr std::chrono::milliseconds kRestoreWait{150};

  ClientDestination(ActiveClient::InputTarget target, platform::Scheduler& queue)
      : target_(std::move(target)), queue_(queue) {}

  bool isCurrent() const override { return target_.isCurrent(); }
  // Posts one delayed task and returns at once. The task owns copies of the target, the text, the
  // request and the completion, so it does not reach back into this object, which may be gone by
  // the time it runs. The completion is called exactly once per task, with false as well as true,
  // because the panel waits for that answer to decide between closing and keeping the result.
  void deliver(std::string text, std::shared_ptr<InputDeliveryRequest> request,
               std::function<void(bool)> completion) override {
    queue_.postAfter(kRestoreWait, [target = target_, text = std::move(text), request = std::move(request),
                                    completion = std::move(completion)] {
      // The order of the two checks matters: a request that is no longer current short-circuits to
      // false and commit is not called, so nothing reaches the client. Any outcome of commit other
      // than rejected counts as written.
      completion(request->isCurrent() && target.commit(text, request) != core::HostWriteResult::rejected);
    });
  }

 private:
  ActiveClient::InputTarget target_;
  // Held by reference, so the queue has to outlive the destination. The fixture's queue does.
  platform::Scheduler& queue_;
};

class AiPanelTest : public ControllerTest {
 protected:
  // The text language is fixed to English first because tests compare literal labels such as "AI
  // Toolbox". The client is connected and activated before the panel is built, so a plain show()
  // in a test already finds a client to read from.
  void SetUp() override {
    ControllerTest::SetUp();
    L10n::apply(core::UiLanguage::en);
    settings->setInputLanguage(core::Language::mnCyrl);
    queue.runPending();
    id = connect(field);
    server->activate(id);
    aiPanel = makePanel();
  }
  void TearDown() override {
    // The panel goes first and the queue is drained afterwards, so tasks it left behind run while
    // the fixture they refer to still exists. The language is a process-wide setting, so it is put
    // back to zh for whatever test runs next.
    aiPanel.reset();
    queue.runPending();
    L10n::apply(core::UiLanguage::zh);
    ControllerTest::TearDown();
  }

  // Builds the panel over lambdas that capture the fixture and look things up at call time. A test
  // can therefore change account or the active controller after construction and the panel sees
  // the new value on its next call.
  std::unique_ptr<AiPanel> makePanel() {
    auto model = std::make_unique<AiPanelModel>(
        [this] { return account; },
        AiPanelModel::Environment{
            .mainQueue = &queue,
            .center = &center,
            .translate =
                [this](std::string text, std::string, std::string to, AiPanelModel::Completion done) {
                  requests.push_back(text + " → " + to);
                  // The completion is stored instead of called, which leaves the request running
                  // until the test calls answer(). Both translate and writing push into the same
                  // two vectors, so requests[i] and replies[i] belong together.
                  replies.push_back(std::move(done));
                },
            .writing =
                [this](Action action, std::string text, std::string, AiPanelModel::Completion done) {
                  requests.push_back(std::string(core::rawValue(action)) + ": " + text);
                  replies.push_back(std::move(done));
                },
            .showSignIn = [this](std::function<void()>) { ++signIns; },
        });
    AiPanel::Environment environment{
        .settings = sharedSettings,
        .rememberFrontmostApp = [this] { ++remembered; },
        .selectedText =
            [this](int maxLength) {
              // Logging the limit along with the kind of read lets a test check the order of the
              // reads, and that the second one is left out when the first was enough.
              reads.push_back("selection " + std::to_string(maxLength));
              const auto* owner = active.controller();
              return owner != nullptr ? owner->selectedTextForPanel(maxLength) : std::string();
            },
        .textBeforeCursor =
            [this](int maxLength) {
              reads.push_back("before caret " + std::to_string(maxLength));
              const auto* owner = active.controller();
              return owner != nullptr ? owner->textBeforeCursorForPanel(maxLength) : std::string();
            },
        .makeDestination = [this]() -> std::shared_ptr<ResultDestination> {
          auto target = active.inputTarget();
          // A null destination means there is no client to write to, and the result then stays in
          // the panel. withoutClient() relies on this.
          if (!target) return nullptr;
          return std::make_shared<ClientDestination>(*target, queue);
        },
        .setActivationPolicy = [this](ActivationPolicy policy) { policies.push_back(policy); },
    };
    return std::make_unique<AiPanel>(std::move(model), std::move(environment));
  }
  // The ASSERT inside returns from this helper only, so a failed wait marks the test as failed but
  // the caller's next lines still run. The events processed at the end let layout and visibility
  // settle before they are checked.
  void shown() {
    aiPanel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(aiPanel->window()));
    QApplication::processEvents();
  }
  AiPanelModel& model() { return aiPanel->model(); }
  AiPanelView& view() { return *aiPanel->view(); }
  // No input controller holds a client: results stay in the panel.
  void withoutClient() { active.setController(nullptr); }
  bool panelOnScreen() { return aiPanel->window() != nullptr && aiPanel->window()->isVisible(); }
  // Answers the last request and lets the reply reach the model.
  void answer(core::Result<std::string, AiError> reply) {
    ASSERT_FALSE(replies.empty());
    // Completions are not removed after use, so back() is the newest request's even if that one
    // was cancelled or its panel closed. That is how the late replies are produced.
    replies.back()(std::move(reply));
    // Runs what is due now without moving the time, so the whole kRestoreWait is still ahead after
    // answer() returns.
    queue.runPending();
    QApplication::processEvents();
  }

  std::shared_ptr<platform::ScriptedTextField> field;
  platform::InputMethodServer::ConnectionId id = 0;
  // Read through a lambda each time the model asks, so assigning to it changes the state the panel
  // shows on its next show().
  AccountSessionState account = AccountSessionState::signedIn(
      *core::AccountSessionIdentity::make(core::testing::accountToken(3), 1, false));
  std::vector<std::string> requests;
  std::vector<AiPanelModel::Completion> replies;
  std::vector<std::string> reads;
  int signIns = 0;
  int remembered = 0;
  std::vector<ActivationPolicy> policies;
  std::unique_ptr<AiPanel> aiPanel;
};

TEST_F(AiPanelTest, ATranslationReplacesTheSelectionAfterTheWaitAndThePanelCloses) {
  field->setText("hello world");
  // A range is a start and a length: 5 units from offset 6 of "hello world" is "world".
  field->select({6, 5});
  shown();
  EXPECT_EQ(remembered, 1);
  EXPECT_EQ(model().input(), "world");
  EXPECT_EQ(model().imeLanguage, core::Language::mnCyrl);
  EXPECT_EQ(policies, std::vector<ActivationPolicy>{ActivationPolicy::accessory});

  view().runButton()->click();
  ASSERT_EQ(requests, std::vector<std::string>{"world → zh"});
  EXPECT_EQ(view().runButton()->text().toStdString(), "Processing…");
  EXPECT_FALSE(view().runButton()->isEnabled());
  EXPECT_TRUE(view().cancelButton()->isVisible());
  answer(std::string("世界"));
  // 149 of the 150 ms have passed. The reply has arrived, but the field is untouched, and the
  // panel must stay open and busy until the write has been answered.
  queue.advance(ClientDestination::kRestoreWait - 1ms);
  EXPECT_EQ(field->rendering(), "hello <world>");
  EXPECT_TRUE(panelOnScreen());
  EXPECT_TRUE(model().busy());

  queue.advance(1ms);
  // In a rendering, angle brackets enclose the selection and the bar marks the caret, so the reply
  // has taken the place of "world" with the caret after it.
  EXPECT_EQ(field->rendering(), "hello 世界|");
  EXPECT_FALSE(panelOnScreen());
  EXPECT_FALSE(model().busy());
  // A result that reached the client is not kept for the next opening, unlike one that could not
  // be delivered.
  EXPECT_EQ(model().output(), "");
  EXPECT_EQ(policies.back(), ActivationPolicy::prohibited);
}

TEST_F(AiPanelTest, AResultForAClientThatMovedOnStaysInThePanel) {
  field->setText("hello");
  field->select({0, 5});
  shown();
  view().runButton()->click();
  answer(std::string("你好"));
  std::shared_ptr<platform::ScriptedTextField> other;
  // The other client becomes active after the reply but before the wait is over, so the captured
  // target is out of date when the delayed write comes due. Neither field may change: the first is
  // no longer active, and the second is not the one the request came from.
  server->activate(connect(other, "org.example.other"));
  queue.advance(ClientDestination::kRestoreWait);
  QApplication::processEvents();
  EXPECT_EQ(field->text(), "hello");
  EXPECT_EQ(other->text(), "");
  EXPECT_TRUE(panelOnScreen());
  EXPECT_EQ(model().output(), "你好");
  EXPECT_TRUE(view().resultSection()->isVisible());
  EXPECT_TRUE(view().copyButton()->isVisible());
  EXPECT_FALSE(view().statusRow()->isVisible()) << "no message";
}

TEST_F(AiPanelTest, ALateReplyAfterCancelOrCloseChangesNothing) {
  field->setText("hello");
  field->select({0, 5});
  shown();
  view().runButton()->click();
  view().cancelButton()->click();
  QApplication::processEvents();
  EXPECT_FALSE(model().busy());
  EXPECT_FALSE(view().cancelButton()->isVisible());
  // Taken after the cancel and compared later, so the test asks only that the late reply leaves
  // the status alone, whatever cancelling put there.
  const auto status = model().status();
  answer(std::string("迟到"));
  // Well past the 150 ms wait, so a write that had been scheduled by mistake would show up in the
  // field by now.
  queue.advance(1s);
  EXPECT_EQ(field->text(), "hello");
  EXPECT_EQ(model().output(), "");
  EXPECT_EQ(model().status(), status);

  // Closed while running: reopened, nothing of the request is left, and its
  // reply finds nothing to change.
  view().runButton()->click();
  ASSERT_TRUE(model().busy());
  aiPanel->chrome()->closeButton()->click();
  EXPECT_FALSE(panelOnScreen());
  EXPECT_EQ(policies.back(), ActivationPolicy::prohibited);
  shown();
  EXPECT_FALSE(model().busy());
  EXPECT_EQ(model().output(), "");
  EXPECT_EQ(model().status(), "");
  // The second run has added its own completion, so this answers the request that was closed, not
  // the one cancelled earlier.
  answer(std::string("迟到"));
  queue.advance(1s);
  EXPECT_EQ(field->text(), "hello");
  EXPECT_EQ(model().output(), "");
  EXPECT_TRUE(panelOnScreen());
}

TEST_F(AiPanelTest, TakesTheSelectionOrElseTheTextBeforeTheCaretUpToFiveHundredUnits) {
  std::string long1200;
  // The letters repeat every 26, which makes a cut at a wrong offset visible: the expected text
  // starts with 'w' at offset 100 (100 % 26 = 22) and with 'y' at 700 (700 % 26 = 24).
  for (int i = 0; i < 1200; ++i) long1200 += char('a' + i % 26);
  struct Case {
    const char* name;
    std::function<void(platform::ScriptedTextField&)> arrange;
    std::string input;
    std::vector<std::string> reads;
  };
  // The two cuts keep different ends. A selection of 800 from offset 100 keeps its first 500
  // units, 100 to 599, while 1200 units before the caret keep the last 500, 700 to 1199, those
  // nearest the caret. In the third case the marked text "ба" is still being composed and is left
  // out. The caret text is read only when the selection gave nothing.
  const Case cases[] = {
      {"a selection of 800",
       [&](auto& f) {
         f.setText(long1200);
         f.select({100, 800});
       },
       long1200.substr(100, 500),
       {"selection 500"}},
      {"1200 before the caret",
       [&](auto& f) { f.setText(long1200); },
       long1200.substr(700),
       {"selection 500", "before caret 500"}},
      {"composing at the caret",
       [](auto& f) {
         f.setText("Сайн ");
         f.setMarkedText(u"ба", {2, 0}, platform::TextRange::notFound());
       },
       "Сайн ",
       {"selection 500", "before caret 500"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange(*field);
    reads.clear();
    shown();
    EXPECT_EQ(model().input(), c.input);
    EXPECT_EQ(reads, c.reads);
    // Closing makes the next shown() a fresh opening that reads the client again. Showing a panel
    // that is already open leaves its input as it was.
    aiPanel->window()->performClose();
  }

  // Without a client the input keeps what it had, and results stay here.
  withoutClient();
  shown();
  // This is the input of the last case in the table above, so reordering or adding cases changes
  // the expected text.
  EXPECT_EQ(model().input(), "Сайн ");
  view().runButton()->click();
  answer(std::string("你好"));
  EXPECT_EQ(model().output(), "你好");
  EXPECT_TRUE(panelOnScreen());
}

TEST_F(AiPanelTest, ShowingItAgainWhileOpenLeavesTheRunningRequestAndTheInputAlone) {
  field->setText("hello");
  field->select({0, 5});
  shown();
  view().runButton()->click();
  // The selection shrinks from "hello" to "he" while the request runs. The input sent stays
  // "hello", but the write goes to whatever is selected when it happens.
  field->select({0, 2});
  settings->setInputLanguage(core::Language::bo);
  settings->set(core::SettingsKey::appearance, core::AppearanceMode::dark);
  aiPanel->show(Action::shorten);
  // Still 1 from the first show: the application in front is not recorded a second time while the
  // panel is open. The language, the preset action and the appearance are taken over, as the
  // checks below show.
  EXPECT_EQ(remembered, 1);
  EXPECT_TRUE(model().busy());
  EXPECT_EQ(model().input(), "hello");
  EXPECT_EQ(model().imeLanguage, core::Language::bo);
  EXPECT_EQ(model().selectedAction(), Action::shorten);
  EXPECT_EQ(model().mode(), Mode::translate) << "a preset action does not switch the mode";
  EXPECT_EQ(aiPanel->window()->palette().color(QPalette::Window),
            ZaRI::appearancePalette(core::AppearanceMode::dark).color(QPalette::Window));
  answer(std::string("你好"));
  queue.advance(ClientDestination::kRestoreWait);
  // Only "he" is replaced, so "llo" remains behind the caret.
  EXPECT_EQ(field->rendering(), "你好|llo");
}

TEST_F(AiPanelTest, OpensCentredAndKeepsItsPlaceAcrossClosing) {
  EXPECT_EQ(aiPanel->window(), nullptr) << "no window before the first show";
  shown();
  auto* window = aiPanel->window();
  // Built from the panel's own constants and centred on the available area of the primary screen,
  // so the check does not depend on the size of the screen the test runs on.
  QRect centred(QPoint(), QSize(AiPanel::kWidth, AiPanel::kHeight));
  centred.moveCenter(QGuiApplication::primaryScreen()->availableGeometry().center());
  EXPECT_EQ(window->geometry(), centred);
  EXPECT_EQ(window->minimumSize(), QSize(AiPanel::kMinimumWidth, AiPanel::kMinimumHeight));
  EXPECT_EQ(window->windowTitle().toStdString(), "AI Toolbox");
  EXPECT_EQ(aiPanel->chrome()->title().toStdString(), "AI Toolbox");
  window->setGeometry(30, 40, 600, 560);
  QApplication::processEvents();
  EXPECT_EQ(aiPanel->chrome()->geometry(), window->rect());
  window->performClose();
  shown();
  // Closing hides the window and the next show reuses the same object, which is why the geometry
  // set by hand survives.
  EXPECT_EQ(aiPanel->window(), window);
  EXPECT_EQ(window->geometry(), QRect(30, 40, 600, 560));
}

TEST_F(AiPanelTest, TheWritingGridChoosesAnActionWithoutRunningIt) {
  shown();
  EXPECT_TRUE(view().languageRow()->isVisible());
  EXPECT_FALSE(view().actionGrid()->isVisible());
  EXPECT_EQ(view().inputLabel()->text().toStdString(), "Source text");
  view().modeSwitch()->segment(1)->click();
  QApplication::processEvents();
  EXPECT_EQ(model().mode(), Mode::writing);
  EXPECT_FALSE(view().languageRow()->isVisible());
  EXPECT_EQ(view().inputLabel()->text().toStdString(), "Material");

  const auto& chips = view().actionChips();
  ASSERT_EQ(chips.size(), 8u);
  for (std::size_t i = 0; i < chips.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(chips[i]->isVisible());
    // i / 4 * 4 rounds down to the first chip of the row and i % 4 gives the chip heading the
    // column. For i = 6 these are chips 4 and 2, so chip 6 must share its y with chip 4 and its x
    // with chip 2.
    EXPECT_EQ(chips[i]->y(), chips[i / 4 * 4]->y()) << "rows of four";
    EXPECT_EQ(chips[i]->x(), chips[i % 4]->x());
    if (i % 4 != 0) {
      EXPECT_GT(chips[i]->x(), chips[i - 1]->x());
    }
  }
  EXPECT_GT(chips[4]->y(), chips[0]->y());
  EXPECT_EQ(chips[3]->text().toStdString(), core::AiAssistant::label(Action::shorten));
  EXPECT_TRUE(chips[0]->isSelected());
  chips[3]->click();
  EXPECT_EQ(model().selectedAction(), Action::shorten);
  EXPECT_TRUE(chips[3]->isSelected());
  EXPECT_FALSE(chips[0]->isSelected());
  // Choosing a chip only changes the selected action. A request is made by the run button below,
  // which picks up the chosen action.
  EXPECT_TRUE(requests.empty());

  model().setInput("Сайн байна уу");
  view().runButton()->click();
  EXPECT_EQ(requests, std::vector<std::string>{"shorten: Сайн байна уу"});
}

TEST_F(AiPanelTest, RunNeedsTextAndItsShortcutDoesNothingWithout) {
  shown();
  aiPanel->window()->activateWindow();
  // The key clicks below are meant for an active window, so the test stops here if the panel does
  // not become one.
  ASSERT_TRUE(QTest::qWaitForWindowActive(aiPanel->window()));
  model().setInput(" \n\t ");
  QApplication::processEvents();
  EXPECT_FALSE(view().runButton()->isEnabled());
  // Whitespace alone counts as no text. The shortcut is still swallowed in that case, otherwise
  // the editor would add a line break to the input.
  QTest::keyClick(view().editor()->textView(), Qt::Key_Return, Qt::ControlModifier);
  EXPECT_TRUE(requests.empty());
  EXPECT_EQ(model().input(), " \n\t ") << "no line break either";
  model().setInput(" hi ");
  QApplication::processEvents();
  EXPECT_TRUE(view().runButton()->isEnabled());
  QTest::keyClick(view().editor()->textView(), Qt::Key_Return, Qt::ControlModifier);
  // The text is sent as typed, without trimming: of the two spaces before the arrow, one belongs
  // to " hi " and the other to the log format.
  EXPECT_EQ(requests, std::vector<std::string>{" hi  → zh"});
}

TEST_F(AiPanelTest, TheResultIsVerticalForMongolianAndRightToLeftForArabicScript) {
  struct Case {
    const char* name;
    Mode mode;
    const char* target;
    std::string reply;
    bool vertical;
    bool rightToLeft;
  };
  // Either the target or the letters of the reply can decide the direction. "mvf", "ug" and "kk"
  // do so although the reply is plain "abc"; the Mongolian and Arabic replies do so although the
  // target is "zh". "kk_arab" is not recognised as a target, so "abc" stays left to right.
  const Case cases[] = {
      {"into traditional Mongolian, latin letters", Mode::translate, "mvf", "abc", true, false},
      {"Mongolian letters in writing", Mode::writing, "zh", "ᠮᠣᠩᠭᠣᠯ", true, false},
      {"into Uyghur", Mode::translate, "ug", "abc", false, true},
      {"into Kazakh", Mode::translate, "kk", "abc", false, true},
      {"the input language code is no script", Mode::translate, "kk_arab", "abc", false, false},
      {"Arabic letters into Chinese", Mode::translate, "zh", "سالام", false, true},
      {"into Chinese", Mode::translate, "zh", "你好", false, false},
  };
  // With no client the results stay in the panel, where they can be inspected, and the input set
  // once below serves each case.
  withoutClient();
  shown();
  model().setInput("text");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    model().setMode(c.mode);
    model().setTargetLang(c.target);
    view().runButton()->click();
    answer(std::string(c.reply));
    ASSERT_TRUE(view().resultSection()->isVisible());
    EXPECT_EQ(view().verticalResult() != nullptr, c.vertical);
    if (c.vertical) {
      EXPECT_EQ(view().verticalResult()->text().toStdString(), c.reply);
      const int shownHeight = view().verticalResult()->parentWidget()->height();
      EXPECT_GE(shownHeight, 80);
      // The container has to leave at least 16 pixels beyond the paragraph's own height, on top of
      // the minimum of 80 checked above.
      EXPECT_GE(shownHeight, view().verticalResult()->height() + 16) << "the columns are not cut";
      continue;
    }
    ASSERT_NE(view().resultText(), nullptr);
    EXPECT_EQ(view().resultText()->text().toStdString(), c.reply);
    const auto* text = view().resultText();
    // visualAlignment resolves the alignment against the layout direction, so a label set to
    // AlignLeft in a right-to-left layout comes out as AlignRight. The check is thus on the side
    // the reader sees, not on the stored flag.
    const auto shown = QStyle::visualAlignment(text->layoutDirection(), text->alignment());
    EXPECT_EQ(bool(shown & Qt::AlignRight), c.rightToLeft);
    EXPECT_EQ(text->layoutDirection() == Qt::RightToLeft, c.rightToLeft);
  }
}

TEST_F(AiPanelTest, TheStatusLineOffersSignInOrRetryByTheFailure) {
  withoutClient();
  shown();
  model().setInput("hello");
  view().runButton()->click();
  answer(AiError{"Not Signed In", 401, std::nullopt});
  ASSERT_TRUE(view().statusRow()->isVisible());
  EXPECT_EQ(view().statusText()->text().toStdString(), "Not Signed In");
  EXPECT_TRUE(view().signInButton()->isVisible());
  EXPECT_FALSE(view().retryButton()->isVisible());
  view().signInButton()->click();
  // The sign-in callback is only counted and its argument dropped, so nothing is sent again from
  // here and the next request needs its own click.
  EXPECT_EQ(signIns, 1);

  view().runButton()->click();
  answer(AiError{"Server error", 500, std::nullopt});
  EXPECT_FALSE(view().signInButton()->isVisible());
  ASSERT_TRUE(view().retryButton()->isVisible());
  view().retryButton()->click();
  // Two clicks on run and one on retry; signing in added none.
  EXPECT_EQ(requests.size(), 3u);
  QApplication::processEvents();
  EXPECT_FALSE(view().retryButton()->isVisible()) << "not while busy";

  answer(std::string("你好"));
  view().copyButton()->click();
  QApplication::processEvents();
  EXPECT_EQ(view().statusText()->text().toStdString(), "Copied to clipboard");
  EXPECT_FALSE(view().retryButton()->isVisible()) << "a result hides Retry";
}

TEST_F(AiPanelTest, TheAccountLineFollowsTheAccountState) {
  struct Case {
    const char* name;
    AccountSessionState state;
    std::string text;
  };
  // The first row copies account before the loop overwrites it, so it keeps the signed-in state.
  // The panel stays open between rows, which means each further show() has to refresh the line.
  const Case cases[] = {
      {"signed in", account, "Signed In"},
      {"loading", AccountSessionState::loading(), "Reading sign-in status…"},
      {"failed", AccountSessionState::failed(AiError{"keychain locked", 0, std::nullopt}), "keychain locked"},
      {"signed out", AccountSessionState::signedOut(), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    account = c.state;
    shown();
    EXPECT_EQ(view().accountText()->text().toStdString(), c.text);
    EXPECT_EQ(view().accountText()->isVisible(), !c.text.empty());
  }
}

TEST_F(AiPanelTest, UseTextBeforeCursorTakesItOnlyWhenThereIsSome) {
  field->setText("first");
  shown();
  model().setInput("typed");
  field->setText("Сайн байна");
  // A caret at offset 4 with nothing selected, so the text before it is "Сайн" and the rest of the
  // line is not taken. It replaces "typed" rather than being added to it.
  field->select({4, 0});
  view().grabButton()->click();
  EXPECT_EQ(model().input(), "Сайн");
  EXPECT_EQ(reads.back(), "before caret 500");

  // Nothing stands before the caret now. The input keeps its last value, and no message appears.
  field->select({0, 0});
  view().grabButton()->click();
  EXPECT_EQ(model().input(), "Сайн");
  EXPECT_FALSE(view().statusRow()->isVisible());
}

}  // namespace
}  // namespace tolv::app::testing
