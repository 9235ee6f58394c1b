// The sign-in window driven as a person would, offscreen: typing, the two
// buttons with their spinners and countdown, reopening and closing.
#include "TolvType/Kit/close_shortcut.h"
#include "TolvType/Panels/login_window_controller.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "Platform/Scheduling/manual_scheduler.h"
#include "TolvCore/Base/l10n.h"
#include "TolvType/Kit/we_spinner.h"
#include "TolvType/Panels/login_model.h"
#include "TolvType/Panels/login_view.h"
#include "TolvType/Panels/panel_chrome.h"
#include "TolvType/Panels/panel_chrome_window.h"

namespace tolv::app {
namespace {

using core::AiError;
using core::EndUserProfile;
using core::SmsSendResult;

// The two service calls are replaced by lambdas that just store the completion, so a request stays
// pending until a test calls answerSend or answerVerify. That gap is where the tests look at
// spinners and disabled fields.
class LoginWindowTest : public ::testing::Test {
 protected:
  // The language is shared by the whole process, so it is set to English for the literal texts
  // compared below and set back to Chinese afterwards. The controller is a member and therefore
  // already built when this runs; its texts are read after shown().
  void SetUp() override { core::L10n::apply(core::UiLanguage::en); }
  void TearDown() override { core::L10n::apply(core::UiLanguage::zh); }

  // Both lambdas capture the fixture and write into its reply slots. A controller made later uses
  // the same slots, so a test has to answer a request before it starts another of the same kind.
  std::unique_ptr<LoginWindowController> makeController() {
    return std::make_unique<LoginWindowController>(std::make_unique<LoginModel>(
        [this](std::string, LoginModel::Completion<SmsSendResult> done) { sendReply = std::move(done); },
        [this](std::string, std::string, LoginModel::Completion<EndUserProfile> done) {
          verifyReply = std::move(done);
        },
        &queue));
  }
  // Goes through the current controller, so a reference taken from here ends with that controller
  // and must be fetched again after controller is reassigned.
  LoginView& view() const { return *controller->view(); }
  void answerSend(core::Result<SmsSendResult, AiError> result) {
    ASSERT_TRUE(sendReply);
    // The slot is emptied before the completion runs, so a request started from inside the
    // completion is not overwritten, and a second answer without a new request fails the assertion
    // above.
    std::exchange(sendReply, nullptr)(std::move(result));
    // Work the model posts to the scheduler runs first, then the Qt events that follow from it;
    // the widgets are compared after both.
    queue.runPending();
    QApplication::processEvents();
  }
  void answerVerify(core::Result<EndUserProfile, AiError> result) {
    ASSERT_TRUE(verifyReply);
    std::exchange(verifyReply, nullptr)(std::move(result));
    queue.runPending();
    QApplication::processEvents();
  }
  // An empty callback stands for a caller that wants no news. The ASSERT returns from this helper
  // alone, so after a failure the test body still goes on.
  void shown(std::function<void()> onDone = {}) {
    controller->show(std::move(onDone));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller->window()));
    QApplication::processEvents();
  }

  // Declaration order matters: controller's initialiser calls makeController, which takes the
  // address of queue. Declared first, queue and the reply slots exist by then and are destroyed
  // after the controller.
  platform::ManualScheduler queue;
  LoginModel::Completion<SmsSendResult> sendReply;
  LoginModel::Completion<EndUserProfile> verifyReply;
  std::unique_ptr<LoginWindowController> controller = makeController();
};

TEST_F(LoginWindowTest, SendingACodeSpinsOnlyItsButtonThenCountsDownAndMovesToTheCode) {
  shown();
  auto& form = view();
  EXPECT_EQ(controller->window()->windowTitle().toStdString(), "Sign in to TolvType");
  EXPECT_EQ(form.sendCodeTitle().toStdString(), "Send code");
  EXPECT_FALSE(form.signInButton()->isEnabled());
  EXPECT_FALSE(form.statusLine()->isVisible());

  QTest::keyClicks(form.phoneField(), "13800138000");
  EXPECT_EQ(controller->model().phone(), "13800138000");
  QTest::mouseClick(form.sendCodeButton(), Qt::LeftButton);
  EXPECT_EQ(form.pendingAction(), LoginView::PendingAction::sendCode);
  EXPECT_TRUE(form.sendCodeButton()->spinner()->isVisible());
  EXPECT_FALSE(form.signInSpinner()->isVisible());
  EXPECT_FALSE(form.signInButton()->isEnabled());
  // isEnabled and looksEnabled are separate answers. Here both are false, whereas during a sign-in
  // the button refuses clicks but is still drawn as enabled.
  EXPECT_FALSE(form.signInButton()->looksEnabled()) << "drawn disabled while a code is sent";
  EXPECT_FALSE(form.phoneField()->isEnabled());
  EXPECT_EQ(form.statusText()->text().toStdString(), "Sending…");

  // The two numbers end up in different places: ttlSeconds in the status text, resendAfter as the
  // start of the countdown on the button.
  answerSend(SmsSendResult{.ttlSeconds = 300, .resendAfter = 60, .devMode = false});
  EXPECT_FALSE(form.pendingAction());
  EXPECT_FALSE(form.sendCodeButton()->spinner()->isVisible());
  EXPECT_TRUE(form.statusLine()->isVisible());
  EXPECT_EQ(form.statusText()->text().toStdString(), "Code sent; valid for 300 seconds");
  EXPECT_EQ(form.focusedField(), LoginView::Field::code);
  EXPECT_EQ(form.sendCodeTitle().toStdString(), "60s");
  // The countdown follows the manual scheduler and not the wall clock, so one second turns 60s
  // into 59s without waiting.
  queue.advance(std::chrono::seconds(1));
  EXPECT_EQ(form.sendCodeButton()->text().toStdString(), "59s");
  EXPECT_EQ(form.sendCodeButton()->accessibleDescription().toStdString(), "59s");
  EXPECT_FALSE(form.sendCodeButton()->isEnabled());
  // The countdown blocks another send but not a correction of the phone number.
  EXPECT_TRUE(form.phoneField()->isEnabled());
}

TEST_F(LoginWindowTest, SigningInKeepsTheAccentLookWithItsSpinnerAndAWrongCodeShowsTheServicesText) {
  shown();
  auto& form = view();
  QTest::keyClicks(form.phoneField(), "13800138000");
  // Return with no valid code does nothing: the default button is disabled.
  QTest::keyClick(form.phoneField(), Qt::Key_Return);
  EXPECT_FALSE(verifyReply);
  // A phone number of eleven digits together with six digits of code is what enables the button,
  // and with it the Return key.
  QTest::keyClicks(form.codeField(), "123456");
  ASSERT_TRUE(form.signInButton()->isEnabled());

  QTest::keyClick(form.codeField(), Qt::Key_Return);
  ASSERT_TRUE(verifyReply);
  EXPECT_EQ(form.pendingAction(), LoginView::PendingAction::verify);
  EXPECT_FALSE(form.signInButton()->isEnabled());
  EXPECT_TRUE(form.signInButton()->looksEnabled());
  EXPECT_TRUE(form.signInSpinner()->isVisible());
  EXPECT_FALSE(form.sendCodeButton()->spinner()->isVisible());
  EXPECT_EQ(form.statusText()->text().toStdString(), "Signing in…");

  // The error's own message is shown unchanged, in place of a text from the interface's language
  // table.
  answerVerify(AiError{"The code is wrong or has expired", 400, std::nullopt});
  EXPECT_EQ(form.statusText()->text().toStdString(), "The code is wrong or has expired");
  EXPECT_FALSE(form.pendingAction());
  EXPECT_FALSE(form.signInSpinner()->isVisible());
  EXPECT_TRUE(form.signInButton()->isEnabled());
  // The wrong code stays in the field and the button is enabled again, so the user can correct a
  // digit and retry.
  EXPECT_EQ(form.codeField()->text().toStdString(), "123456");
  EXPECT_TRUE(controller->window()->isVisible());
}

TEST_F(LoginWindowTest, ShowingAgainResetsTheFormInPlaceAndOnlyTheLatestCallerIsToldBeforeItCloses) {
  std::vector<std::string> told;
  shown([&] { told.push_back("first"); });
  auto* window = controller->window();
  // The window is moved off its first position so that a second show that placed it anew would be
  // noticed.
  window->move(window->pos() + QPoint(30, 20));
  const QPoint moved = window->pos();
  auto& form = view();
  QTest::keyClicks(form.phoneField(), "13800138000");
  QTest::mouseClick(form.sendCodeButton(), Qt::LeftButton);
  answerSend(SmsSendResult{});
  QTest::keyClicks(form.codeField(), "123456");

  // The second show comes while the window is open and a countdown is running. It clears the code,
  // status line and countdown but keeps the phone number, and its callback replaces the first one.
  shown([&] { told.push_back("second"); });
  EXPECT_EQ(controller->window(), window);
  EXPECT_EQ(window->pos(), moved);
  EXPECT_EQ(form.phoneField()->text().toStdString(), "13800138000");
  EXPECT_TRUE(form.codeField()->text().isEmpty());
  EXPECT_FALSE(form.statusLine()->isVisible());
  EXPECT_EQ(form.sendCodeTitle().toStdString(), "Send code");
  EXPECT_TRUE(form.sendCodeButton()->isEnabled());

  QTest::keyClicks(form.codeField(), "654321");
  QTest::mouseClick(form.signInButton(), Qt::LeftButton);
  answerVerify(EndUserProfile{});
  EXPECT_EQ(told, std::vector<std::string>{"second"});
  EXPECT_FALSE(window->isVisible());
}

TEST_F(LoginWindowTest, ASignInThatFinishesAfterTheWindowClosedStillTellsTheCaller) {
  int told = 0;
  shown([&] { ++told; });
  auto& form = view();
  QTest::keyClicks(form.phoneField(), "13800138000");
  QTest::keyClicks(form.codeField(), "123456");
  QTest::mouseClick(form.signInButton(), Qt::LeftButton);
  // Escape hides the window while verifyReply is still held. Closing drops neither the request nor
  // the caller's callback, so the late answer raises told to 1 and does not bring the window back.
  QTest::keyClick(controller->window(), Qt::Key_Escape);
  ASSERT_FALSE(controller->window()->isVisible());
  answerVerify(EndUserProfile{});
  EXPECT_EQ(told, 1);
  EXPECT_FALSE(controller->window()->isVisible());
}

TEST_F(LoginWindowTest, EscapeTheCloseShortcutAndTheCloseControlCloseUnlessRefused) {
  struct Case {
    const char* name;
    std::function<void(PanelChromeWindow&)> act;
    bool closes;
  };
  // Ctrl+W has to match its modifiers exactly: adding Shift or Alt makes it a different shortcut,
  // which leaves the window open.
  const Case cases[] = {
      {"Escape", [](PanelChromeWindow& w) { QTest::keyClick(&w, Qt::Key_Escape); }, true},
      {"Ctrl+W", [](PanelChromeWindow& w) { QTest::keyClick(&w, Qt::Key_W, Qt::ControlModifier); }, true},
      {"Ctrl+Shift+W",
       [](PanelChromeWindow& w) { QTest::keyClick(&w, Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier); },
       false},
      {"Ctrl+Alt+W",
       [](PanelChromeWindow& w) { QTest::keyClick(&w, Qt::Key_W, Qt::ControlModifier | Qt::AltModifier); },
       false},
      {"close control",
       [chrome = [this] { return controller->chrome(); }](PanelChromeWindow&) {
         // The chrome is looked up through the controller when the case runs, because act is
         // handed just the window and the button belongs to the chrome.
         QTest::mouseClick(chrome()->closeButton(), Qt::LeftButton);
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A preceding case may have closed the window, so it is shown anew for each one.
    shown();
    c.act(*controller->window());
    EXPECT_EQ(!controller->window()->isVisible(), c.closes);
  }
  shown();
  // shouldClose is asked before closing, and false keeps the window open even for Escape.
  controller->window()->shouldClose = [] { return false; };
  QTest::keyClick(controller->window(), Qt::Key_Escape);
  EXPECT_TRUE(controller->window()->isVisible()) << "the window's owner refused";
}

TEST_F(LoginWindowTest, AnotherScriptsLayoutClosesWithTheKeyAtTheWPosition) {
  struct Case {
    const char* name;
    int key;
    quint32 scanCode;
    bool closes;
  };
  // Together the cases fix the rule: a Latin key counts by its letter wherever it sits, so w with
  // scan code 52 closes and z with 25 does not. A Cyrillic letter cannot be w, so its position
  // decides: 25 closes, 26 does not.
  const Case cases[] = {
      {"Cyrillic letter on the W key", 0x0446, 25, true},
      {"Latin layout typing z on the W key", Qt::Key_Z, 25, false},
      {"Latin layout typing w elsewhere", Qt::Key_W, 52, true},
      {"Cyrillic letter elsewhere", 0x0435, 26, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The event is built by hand because QTest::keyClick has no parameter for a native scan code.
    QKeyEvent event(QEvent::KeyPress, c.key, Qt::ControlModifier, c.scanCode, 0, 0);
    EXPECT_EQ(isCloseShortcut(event), c.closes);
  }
}

TEST_F(LoginWindowTest, ARightToLeftInterfaceMirrorsTheForm) {
  core::L10n::apply(core::UiLanguage::ug);
  // The controller built with the fixture predates the change to Uyghur, so a new one is made
  // under the right-to-left language before anything is shown.
  controller = makeController();
  shown();
  auto& form = view();
  const auto* chrome = controller->chrome();
  // Both positions are mapped into the form, since x() is relative to a widget's own parent and
  // the two need not share one. Mirrored, the button lies left of the code field.
  EXPECT_LT(form.sendCodeButton()->mapTo(&form, QPoint()).x(), form.codeField()->mapTo(&form, QPoint()).x());
  EXPECT_LT(chrome->closeButton()->x(), LoginWindowController::kWidth / 2);
}

}  // namespace
}  // namespace tolv::app
