// The translation window offscreen: its frame, what it captures when it
// comes up, closing, the appearance, and its picture.
#include "TolvType/Translate/translate_window.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QScreen>
#include <QTest>

#include "TolvCore/Base/l10n.h"
#include "TolvType/Panels/panel_chrome.h"
#include "TolvType/Panels/panel_chrome_window.h"
#include "TolvType/Kit/ZaRI/appearance_palette.h"
#include "TolvType/Translate/translate_model.h"
#include "TolvType/Updater/updater_controller.h"
#include "TolvType/tests/Translate/translate_model_fixture.h"

namespace tolv::app {
namespace {

using core::L10n;
using testing::FakeDestination;

// Each test gets one window, built but not yet shown. The environment's callbacks write into this
// fixture's members, so a test sets `client` before a showing and reads `remembered` and
// `policies` afterwards.
class TranslateWindowTest : public testing::TranslateModelTest {
 protected:
  void SetUp() override {
    TranslateModelTest::SetUp();
    window = makeWindow();
  }
  void TearDown() override {
    // The window goes first: it holds the model and settings that the base class set up, and
    // callbacks that point into this fixture.
    window.reset();
    TranslateModelTest::TearDown();
  }

  // Called a second time over the same settings, this plays the next launch of the program.
  std::unique_ptr<TranslateWindow> makeWindow() {
    TranslateWindow::Environment environment{
        .settings = settings,
        .rememberFrontmostApp = [this] { ++remembered; },
        .captureClient = [this] { return client; },
        .setActivationPolicy = [this](ActivationPolicy policy) { policies.push_back(policy); },
        .makeContent = [](TranslateModel&) { return new QWidget; },
    };
    return std::make_unique<TranslateWindow>(makeModel(), std::move(environment));
  }
  // Ends by processing events, so that queued moves and resizes have reached the window before a
  // test looks at it.
  void shown() {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window->window()));
    QApplication::processEvents();
  }
  TranslateModel& windowModel() { return window->model(); }
  // Leaves the rounding to QRect, whose centre is a whole pixel. In an area 800 wide the centre is
  // 399, and a frame 100 wide then starts at 350.
  static QRect centred(QSize size) {
    QRect frame(QPoint(), size);
    frame.moveCenter(QGuiApplication::primaryScreen()->availableGeometry().center());
    return frame;
  }

  std::shared_ptr<FakeDestination> destination = std::make_shared<FakeDestination>();
  // Empty means that no client was in front when the window came up.
  std::optional<TranslateWindow::CapturedClient> client;
  int remembered = 0;
  std::vector<ActivationPolicy> policies;
  std::unique_ptr<TranslateWindow> window;
};

TEST_F(TranslateWindowTest, OpensCentredAtItsSizeAndRemembersWhereItWasMoved) {
  EXPECT_EQ(window->window(), nullptr) << "no window before the first showing";
  shown();
  auto* panel = window->window();
  EXPECT_EQ(panel->geometry(), centred(QSize(TranslateWindow::kWidth, TranslateWindow::kHeight)));
  EXPECT_EQ(panel->windowTitle().toStdString(), L10n::t("translate.title"));
  EXPECT_EQ(window->chrome()->geometry(), panel->rect());
  EXPECT_FALSE(settings->translateWindowFrame()) << "nothing is stored until the window moves";

  panel->move(40, 30);
  QApplication::processEvents();
  const auto stored = settings->translateWindowFrame();
  ASSERT_TRUE(stored);
  // A move stores the whole frame, size included, not only the new corner.
  EXPECT_EQ(*stored, (core::ImeSettings::Rect{40, 30, double(panel->width()), double(panel->height())}));
  panel->resize(100, 100);
  QApplication::processEvents();
  EXPECT_EQ(panel->size(), QSize(TranslateWindow::kMinimumWidth, TranslateWindow::kMinimumHeight))
      << "never smaller than its minimum";
  // What is stored is the size the window really took, not the 100 that was asked for.
  EXPECT_EQ(settings->translateWindowFrame()->width, TranslateWindow::kMinimumWidth);

  // The new window is built before the assignment destroys the old one. Its frame can only come
  // from the settings the two share.
  window = makeWindow();
  shown();
  EXPECT_EQ(window->window()->geometry(),
            QRect(40, 30, TranslateWindow::kMinimumWidth, TranslateWindow::kMinimumHeight))
      << "the next launch opens where the last one was";
}

TEST_F(TranslateWindowTest, AFrameOffEveryScreenIsIgnoredButKept) {
  // A frame this far out touches no screen. The window falls back to the centre, and opening there
  // must not overwrite the stored frame, which stays usable for a screen that covers it later.
  const core::ImeSettings::Rect away{100000, 100000, 700, 600};
  settings->setTranslateWindowFrame(away);
  shown();
  EXPECT_EQ(window->window()->geometry(), centred(QSize(TranslateWindow::kWidth, TranslateWindow::kHeight)));
  EXPECT_EQ(settings->translateWindowFrame(), away);
}

TEST_F(TranslateWindowTest, ComingUpFromHiddenTakesTheSelectionOfTheClientInFront) {
  client = TranslateWindow::CapturedClient{destination, "selected words"};
  shown();
  EXPECT_EQ(remembered, 1);
  EXPECT_EQ(windowModel().input(), "selected words");
  EXPECT_TRUE(windowModel().replacingSelection());
  EXPECT_EQ(windowModel().mode(), TranslateModel::Mode::text);
  // Exactly one change of policy: a showing makes the application an accessory once.
  EXPECT_EQ(policies, std::vector<ActivationPolicy>{ActivationPolicy::accessory});
  // The captured text is translated after the usual debounce, without anything being typed.
  queue.advance(TranslateModel::kDebounce);
  ASSERT_EQ(translations.size(), 1u);
  EXPECT_EQ(translations[0].text, "selected words");

  // Shown again while on screen: nothing is captured anew.
  client = TranslateWindow::CapturedClient{std::make_shared<FakeDestination>(), "other words"};
  // `client` already names another destination here, so a second capture would show in the count,
  // the input and the place of delivery.
  shown();
  EXPECT_EQ(remembered, 1);
  EXPECT_EQ(windowModel().input(), "selected words");
  answer("选中的词");
  windowModel().translateAndInsert();
  EXPECT_EQ(destination->delivered, std::vector<std::string>{"选中的词"}) << "still the first destination";
}

// Opening without a client reports the missing target at once but leaves the model usable. The
// refused insertion repeats that status and keeps the output, so the translation is not lost.
TEST_F(TranslateWindowTest, WithoutAClientTranslatingWorksButInsertingDoesNot) {
  shown();
  EXPECT_EQ(windowModel().status(), L10n::t("translate.targetChanged"));
  windowModel().setInput("hello");
  queue.advance(TranslateModel::kDebounce);
  answer("你好");
  windowModel().translateAndInsert();
  EXPECT_EQ(windowModel().status(), L10n::t("translate.targetChanged"));
  EXPECT_EQ(windowModel().output(), "你好");
}

TEST_F(TranslateWindowTest, ClosingAbandonsTheTranslationAndTheRecording) {
  client = TranslateWindow::CapturedClient{destination, "selected"};
  shown();
  queue.advance(TranslateModel::kDebounce);
  // The request has to be under way before closing, or the checks below would pass without
  // anything having been abandoned.
  ASSERT_TRUE(windowModel().busy());
  const auto generation = windowModel().voiceCancelGeneration();
  window->window()->performClose();
  EXPECT_FALSE(window->window()->isVisible());
  EXPECT_FALSE(windowModel().busy());
  // Closing raises the count by exactly one, for example from 0 to 1.
  EXPECT_EQ(windowModel().voiceCancelGeneration(), generation + 1);
  EXPECT_EQ(policies.back(), ActivationPolicy::prohibited);
  // The answer to the abandoned request still arrives. It must not fill the output of a window
  // that was closed.
  answer("迟到的回答");
  EXPECT_EQ(windowModel().output(), "");

  // From hidden again without a selection: a former selection is not kept.
  client = TranslateWindow::CapturedClient{destination, ""};
  // The client is there but its selection is empty. That empty text replaces the input "selected"
  // from the earlier showing.
  shown();
  EXPECT_EQ(windowModel().input(), "");
}

TEST_F(TranslateWindowTest, ASuccessfulInsertionClosesTheWindow) {
  client = TranslateWindow::CapturedClient{destination, "selected"};
  shown();
  queue.advance(TranslateModel::kDebounce);
  answer("选中");
  windowModel().translateAndInsert();
  ASSERT_EQ(destination->completions.size(), 1u);
  // The fake destination keeps its completion, so the test itself decides when the insertion is
  // reported as successful.
  destination->completions[0](true);
  EXPECT_FALSE(window->window()->isVisible());
  EXPECT_EQ(policies.back(), ActivationPolicy::prohibited);
}

TEST_F(TranslateWindowTest, TakesTheAppearanceSettingAtEveryShowing) {
  shown();
  // Reads the palette anew at each call, since every showing may have replaced it.
  const auto windowColour = [&] { return window->window()->palette().color(QPalette::Window); };
  EXPECT_EQ(windowColour(), QApplication::palette().color(QPalette::Window)) << "the system's own";
  settings->set(core::SettingsKey::appearance, core::AppearanceMode::dark);
  // The window is still on screen here, so the setting has to be applied on a repeated showing
  // too, not only when coming up from hidden.
  shown();
  EXPECT_EQ(windowColour(), ZaRI::appearancePalette(core::AppearanceMode::dark).color(QPalette::Window));
  settings->set(core::SettingsKey::appearance, core::AppearanceMode::light);
  shown();
  EXPECT_EQ(windowColour(), ZaRI::appearancePalette(core::AppearanceMode::light).color(QPalette::Window));
}

TEST_F(TranslateWindowTest, RendersToAPng) {
  shown();
  const auto file = folder / "translate-window.png";
  // The picture goes through a file and back, so the checks see what was saved. PNG keeps the
  // alpha channel that the last two need.
  ASSERT_TRUE(window->window()->grab().save(QString::fromStdString(file.string()), "PNG"));
  const QImage image(QString::fromStdString(file.string()));
  ASSERT_FALSE(image.isNull());
  const qreal scale = image.devicePixelRatio();
  EXPECT_EQ(image.size(), QSize(TranslateWindow::kWidth, TranslateWindow::kHeight) * scale);
  // The card is opaque inside its rounded corners and clear outside them.
  EXPECT_EQ(qAlpha(image.pixel(image.width() / 2, image.height() / 2)), 255);
  EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
}

}  // namespace
}  // namespace tolv::app
