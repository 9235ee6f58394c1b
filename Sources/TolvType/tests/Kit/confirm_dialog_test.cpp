// The confirm dialog answered as a person would, offscreen: its buttons and
// keys for each intent, the text field, the message box, the dimmed settings
// window and the free-standing card.
#include "TolvType/Kit/confirm_dialog.h"

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/Kit/confirm_dialog_content.h"
#include "TolvType/Kit/kit_colors.h"

namespace tolv::app {
namespace {

using core::ImeSettings;

using Act = std::function<void(ConfirmationPanel&)>;

// Runs `act` on the dialog once it is up; it must end the dialog.
void whenOpen(Act act, int turnsLeft = 100) {
  // The dialog blocks its caller in an event loop of its own, so the act has to be queued
  // beforehand and runs from inside that loop. Each turn that finds no active dialog queues
  // another; with 100 turns left that makes 101 looks before the failure is reported. The lambda
  // is mutable so that the act can be moved on to the next turn.
  QTimer::singleShot(0, [act = std::move(act), turnsLeft]() mutable {
    // With no modal widget the cast receives null and gives null, which counts as not open yet.
    auto* panel = dynamic_cast<ConfirmationPanel*>(QApplication::activeModalWidget());
    // Being visible is not enough: a field has focus only in the active window, and the acts check
    // focus and send keys.
    if (panel != nullptr && panel->isActiveWindow()) return act(*panel);
    if (turnsLeft == 0) {
      ADD_FAILURE() << "no dialog came up";
      return;
    }
    whenOpen(std::move(act), turnsLeft - 1);
  });
}

// The card has no meta-object of its own, so findChild<DialogContent*> would
// take any widget for it (inside the settings window, its dimming).
DialogContent& cardOf(ConfirmationPanel& panel) {
  for (auto* widget : panel.findChildren<QWidget*>())
    if (auto* card = dynamic_cast<DialogContent*>(widget)) return *card;
  // A reference is returned, so there is no null to hand back; a missing card ends the act with an
  // exception.
  throw std::logic_error("the panel holds no card");
}

std::optional<std::string> ask(ConfirmationIntent intent, Act act, std::string message = "Gone for good.") {
  // Has to come before the call below, which returns only when the dialog has ended.
  whenOpen(std::move(act));
  return ConfirmDialog::ask({.title = "Reset?",
                             .message = std::move(message),
                             .confirm = "Reset",
                             .cancel = "Cancel",
                             .intent = intent,
                             .field = std::nullopt});
}

class ConfirmDialogTest : public ::testing::Test {
 protected:
  // The settings object is shared by the whole process, so a test that switches to dark would
  // colour the dialogs of the tests after it.
  void TearDown() override {
    ImeSettings::shared()->set(ImeSettings::Key::appearance, core::AppearanceMode::system);
  }
};

TEST_F(ConfirmDialogTest, OnlyTheConfirmButtonAndAnOrdinaryReturnConfirm) {
  // Makes an act that sends one key to the panel itself. The key and modifiers are captured by
  // value because the act runs long after this call has returned.
  const auto key = [](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    return [key, modifiers](ConfirmationPanel& panel) { QTest::keyClick(&panel, Qt::Key(key), modifiers); };
  };
  struct Case {
    const char* name;
    ConfirmationIntent intent;
    Act act;
    bool confirmed;
  };
  // Since `ask` returns only after the dialog has ended, the rows with Return on a destructive or
  // consent question show that the key declines; it is not merely ignored. Those two intents need
  // a click on the confirm button.
  const Case cases[] = {
      {"Return on an ordinary question", ConfirmationIntent::ordinary, key(Qt::Key_Return), true},
      {"keypad Enter on an ordinary question", ConfirmationIntent::ordinary,
       key(Qt::Key_Enter, Qt::KeypadModifier), true},
      {"Return on a destructive question", ConfirmationIntent::destructive, key(Qt::Key_Return), false},
      {"keypad Enter on a destructive question", ConfirmationIntent::destructive,
       key(Qt::Key_Enter, Qt::KeypadModifier), false},
      {"Return on a consent question", ConfirmationIntent::consent, key(Qt::Key_Return), false},
      {"Escape", ConfirmationIntent::ordinary, key(Qt::Key_Escape), false},
      {"the close shortcut", ConfirmationIntent::ordinary, key(Qt::Key_W, Qt::ControlModifier), false},
      {"closing the window", ConfirmationIntent::ordinary, [](ConfirmationPanel& panel) { panel.close(); },
       false},
      {"the confirm button of a destructive question", ConfirmationIntent::destructive,
       [](ConfirmationPanel& panel) { QTest::mouseClick(cardOf(panel).confirmButton(), Qt::LeftButton); },
       true},
      {"the confirm button of a consent question", ConfirmationIntent::consent,
       [](ConfirmationPanel& panel) { QTest::mouseClick(cardOf(panel).confirmButton(), Qt::LeftButton); },
       true},
      {"the cancel button", ConfirmationIntent::ordinary,
       [](ConfirmationPanel& panel) { QTest::mouseClick(cardOf(panel).cancelButton(), Qt::LeftButton); },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The answer is empty for a refusal and holds a string for a confirmation, so an empty string
    // still means yes.
    const auto answer = ask(c.intent, c.act);
    EXPECT_EQ(answer.has_value(), c.confirmed);
    if (answer) {
      EXPECT_EQ(*answer, "") << "a question without a field has no text";
    }
    // Checked in every round, because a dialog left open would be picked up by the next row's act.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the dialog is gone";
  }
}

TEST_F(ConfirmDialogTest, TheFieldOpensFocusedAndSelectedAndGivesBackTheEditedText) {
  whenOpen([](ConfirmationPanel& panel) {
    auto* field = panel.findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(field->selectedText(), QStringLiteral("Old Mac"));
    EXPECT_EQ(field->accessibleName(), QStringLiteral("Rename"));
    // The typed letters replace the selection. If the text were not selected on opening, "Old Mac"
    // would survive in the answer next to "Studio".
    QTest::keyClicks(field, "Studio");
    // Return in the field goes on to the dialog.
    QTest::keyClick(field, Qt::Key_Return);
  });
  const auto answer = ConfirmDialog::ask({.title = "Rename",
                                          .message = "",
                                          .confirm = "Save",
                                          .cancel = "Cancel",
                                          .intent = ConfirmationIntent::ordinary,
                                          .field = "Old Mac"});
  // An empty optional never equals a string, so this also proves that Return confirmed.
  EXPECT_EQ(answer, "Studio");

  whenOpen([](ConfirmationPanel& panel) { QTest::keyClick(&panel, Qt::Key_Escape); });
  // This field lives on the stack. The dialog may borrow it, but has to release it from its widget
  // tree before it is destroyed, since a parent deletes its children.
  QLineEdit own(QStringLiteral("kept"));
  EXPECT_FALSE(ConfirmDialog::ask(QStringLiteral("Rename"), {}, QStringLiteral("Save"),
                                  QStringLiteral("Cancel"), &own, ConfirmationIntent::ordinary));
  EXPECT_EQ(own.parentWidget(), nullptr) << "the caller's field outlives the dialog";
  EXPECT_EQ(own.text(), QStringLiteral("kept"));
}

TEST_F(ConfirmDialogTest, AnEmptyMessageIsLeftOutAndALongOneScrollsInABoxOfTheBodyHeight) {
  // The empty string passed as the last argument replaces the helper's default message.
  ask(
      ConfirmationIntent::ordinary,
      [](ConfirmationPanel& panel) {
        EXPECT_EQ(cardOf(panel).messageRow(), nullptr);
        panel.reject();
      },
      "");
  // The default message is short: the row exists but needs no scrolling.
  ask(ConfirmationIntent::ordinary, [](ConfirmationPanel& panel) {
    ASSERT_NE(cardOf(panel).messageRow(), nullptr);
    EXPECT_FALSE(cardOf(panel).messageScrolls());
    panel.reject();
  });
  std::string longMessage;
  // 200 sentences of 45 characters make 9000, far more than fits in the box.
  for (int line = 0; line < 200; ++line) longMessage += "Every backup of this device will be deleted. ";
  ask(
      ConfirmationIntent::ordinary,
      [](ConfirmationPanel& panel) {
        const auto& card = cardOf(panel);
        ASSERT_TRUE(card.messageScrolls());
        // The box is half the work area high but never below 120: a height of 800 gives 400, while
        // 200 would give 100 and is raised to 120.
        const int screenHalf = QGuiApplication::primaryScreen()->availableGeometry().height() / 2;
        EXPECT_EQ(card.messageRow()->height(), std::max(screenHalf, 120));
        panel.reject();
      },
      longMessage);
}

TEST_F(ConfirmDialogTest, InsideTheSettingsWindowItDimsTheWholeWindowAndGoesAway) {
  QWidget settings;
  settings.setObjectName(QStringLiteral("tolv-settings"));
  settings.setGeometry(100, 100, 600, 400);
  settings.show();
  settings.activateWindow();
  // The dialog attaches itself to the active window, so asking before the activation has arrived
  // would produce the free-standing card instead.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&settings));
  ask(ConfirmationIntent::destructive, [&settings](ConfirmationPanel& panel) {
    EXPECT_EQ(panel.parentWidget(), &settings);
    EXPECT_EQ(panel.frameGeometry(), settings.frameGeometry());
    const QImage look = panel.grab().toImage();
    // Taken 20 pixels in from the left at half height: beside the centred card and away from the
    // rounded corners, so it shows the dimming alone.
    const QColor dimmed = look.pixelColor(20, look.height() / 2);
    // 0.30 * 255 is 76.5, rounded to 77.
    EXPECT_EQ(dimmed.alpha(), 77) << "30 % black over the window";
    EXPECT_EQ(qAlpha(look.pixel(0, 0)), 0) << "within the window's rounded corners";
    EXPECT_EQ(cardOf(panel).geometry().center(), panel.rect().center());
    panel.reject();
  });
  // The settings window outlives its dialogs, so a panel left among its children would pile up
  // with each question.
  EXPECT_TRUE(settings.findChildren<ConfirmationPanel*>().isEmpty());
}

TEST_F(ConfirmDialogTest, WithoutAKeyWindowItIsAFreeStandingCardOnTheScreen) {
  // A precondition, not a result: a window left active by an earlier test would send the dialog
  // down the other path, dimming that window.
  ASSERT_EQ(QApplication::activeWindow(), nullptr);
  ask(ConfirmationIntent::ordinary, [](ConfirmationPanel& panel) {
    EXPECT_EQ(panel.parentWidget(), nullptr);
    EXPECT_EQ(panel.objectName(), QStringLiteral("tolv-confirm-dialog"));
    EXPECT_EQ(panel.windowTitle(), QStringLiteral("Reset?"));
    EXPECT_TRUE(panel.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(panel.width(), DialogContent::kWidth);
    const QPoint middle = QGuiApplication::primaryScreen()->availableGeometry().center();
    // QRect::center() works in whole pixels, so an even and an odd size can differ by one.
    EXPECT_LE((panel.frameGeometry().center() - middle).manhattanLength(), 1);
    panel.reject();
  });
}

TEST_F(ConfirmDialogTest, TheAppearanceSettingAndTheIntentColourTheCard) {
  ImeSettings::shared()->set(ImeSettings::Key::appearance, core::AppearanceMode::dark);
  struct Case {
    ConfirmationIntent intent;
    bool red;
  };
  // The act holds `c` by reference, which is fine because `ask` does not return before the act has
  // run.
  for (const auto& c : {Case{ConfirmationIntent::destructive, true}, Case{ConfirmationIntent::consent, false},
                        Case{ConfirmationIntent::ordinary, false}}) {
    SCOPED_TRACE(static_cast<int>(c.intent));
    ask(c.intent, [&c](ConfirmationPanel& panel) {
      // Lightness runs from 0 to 255, so the window colour has to lie in the darkest quarter.
      EXPECT_LT(panel.palette().color(QPalette::Window).lightness(), 64) << "dark whatever the system";
      const auto* confirm = cardOf(panel).confirmButton();
      // The destructive red is a fixed colour, whereas the other intents follow the accent of the
      // kit's palette.
      if (c.red) {
        EXPECT_EQ(confirm->fillColor(), QColor(196, 43, 28));
        EXPECT_EQ(confirm->labelColor(), QColor(Qt::white));
      } else {
        // Resolved against the button itself, so the expectation uses the same light or dark half
        // as the button.
        EXPECT_EQ(confirm->fillColor(), resolved(kitPalette().accent, *confirm));
        EXPECT_EQ(confirm->labelColor(), resolved(kitPalette().accentFg, *confirm));
      }
      const auto* cancel = cardOf(panel).cancelButton();
      EXPECT_EQ(cancel->fillColor(), resolved(kitPalette().cardBG, *cancel));
      // Lower bounds only: a longer label may make the button wider.
      EXPECT_GE(cancel->width(), 88);
      EXPECT_GE(cancel->height(), 32);
      panel.reject();
    });
  }
}

}  // namespace
}  // namespace tolv::app
