/*
 * Drives the sidebar entry and the tryout card with synthetic events and checks their colours,
 * layout, fonts and accessibility data. The fixture puts a hand-driven queue in place for the kit
 * and switches the interface to English, so the literal English strings below hold. The language
 * is shared state outside the fixture, so a test that changes it relies on TearDown to put Chinese
 * back. Most entries are tested without being shown; the tests that check layout or real
 * visibility open a window first.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QFontInfo>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include "Platform/Scheduling/manual_scheduler.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/tests/settings_fixture.h"
#include "TolvType/Kit/kit_colors.h"
#include "TolvType/Kit/kit_queue.h"
#include "TolvType/Kit/sidebar_item_view.h"
#include "TolvType/Kit/we_button.h"
#include "TolvType/Kit/we_symbol.h"
#include "TolvType/Kit/we_text.h"
#include "TolvType/Kit/we_text_field.h"
#include "TolvType/Kit/we_tryout_card.h"

namespace tolv::app {
namespace {

// Delivers the enter event straight to the widget, so hovering needs neither a real pointer nor a
// shown window. sendEvent runs the handler before it returns, so the new fill can be checked on
// the very next line.
void enter(QWidget* widget) {
  QEnterEvent event(QPointF(5, 5), QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)));
  QApplication::sendEvent(widget, &event);
}

void leave(QWidget* widget) {
  QEvent event(QEvent::Leave);
  QApplication::sendEvent(widget, &event);
}

class SidebarTryoutTest : public ::testing::Test {
 protected:
  // The bundle is installed before the language is applied; keep that order, since the tests
  // compare against translated strings.
  void SetUp() override {
    core::testing::installBuildBundle();
    core::L10n::apply(core::UiLanguage::en);
  }
  void TearDown() override { core::L10n::apply(core::UiLanguage::zh); }

  platform::ManualScheduler queue;
  // Declared after queue, so it is destroyed first and the queue outlives the scope that refers to
  // it.
  ScopedKitQueue scope{queue};
};

TEST_F(SidebarTryoutTest, SidebarFillShowsSelectionOverHover) {
  SidebarItemView plain("keyboard", "Input", false, {});
  SidebarItemView selected("keyboard", "Input", true, {});
  const auto shell = kitPalette();
  EXPECT_EQ(plain.fillColor().alpha(), 0);
  enter(&plain);
  EXPECT_EQ(plain.fillColor(), resolved(ZaRI::sidebarHover(), plain));
  leave(&plain);
  EXPECT_EQ(plain.fillColor().alpha(), 0) << "gone as soon as the pointer leaves";

  // The pointer is now over the selected entry, yet the accent fill wins over the hover fill.
  enter(&selected);
  EXPECT_EQ(selected.fillColor(), resolved(shell.accent, selected));
  EXPECT_EQ(selected.symbol()->inkColor(), resolved(shell.accentFg, selected));
  EXPECT_EQ(selected.labelText()->inkColor(), resolved(shell.accentFg, selected));
  EXPECT_EQ(plain.labelText()->inkColor(), resolved(shell.textPrimary, plain));

  // No leave event was sent, so the entry still counts as hovered: dropping the selection uncovers
  // the hover fill rather than a transparent one.
  selected.setSelected(false);
  EXPECT_EQ(selected.fillColor(), resolved(ZaRI::sidebarHover(), selected));
  EXPECT_EQ(selected.symbol()->inkColor(), resolved(shell.textPrimary, selected));
}

TEST_F(SidebarTryoutTest, SidebarEntryIsOneLineAndClickableEverywhere) {
  int actions = 0;
  QWidget sidebar;
  auto* stack = new QVBoxLayout(&sidebar);
  auto* entry = new SidebarItemView("keyboard", QString("A very long sidebar label ").repeated(5), false,
                                    [&] { ++actions; });
  stack->addWidget(entry);
  sidebar.resize(180, 200);
  sidebar.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&sidebar));
  EXPECT_EQ(entry->height(), 32);
  EXPECT_EQ(entry->width(), sidebar.contentsRect().width() - stack->contentsMargins().left() -
                                stack->contentsMargins().right());
  // Cut on one line: narrower than the text, inside the entry.
  EXPECT_FALSE(entry->labelText()->wordWrap());
  // The lower bound keeps a collapsed label from passing the narrower-than-its-text check that
  // follows.
  EXPECT_GT(entry->labelText()->width(), 100);
  EXPECT_LT(entry->labelText()->width(),
            QFontMetrics(entry->labelText()->font()).horizontalAdvance(entry->labelText()->text()));
  EXPECT_LT(entry->labelText()->geometry().right(), entry->width());
  EXPECT_EQ(entry->symbol()->size(), QSize(18, 18));

  // Both clicks land near the edges, one 2 pixels from the right side and one in the top left
  // corner, so the whole row has to react and not just the symbol or label.
  QTest::mouseClick(entry, Qt::LeftButton, {}, QPoint(entry->width() - 2, entry->height() / 2));
  QTest::mouseClick(entry, Qt::LeftButton, {}, QPoint(2, 2));
  EXPECT_EQ(actions, 2);

  QAccessibleInterface* node = QAccessible::queryAccessibleInterface(entry);
  EXPECT_EQ(node->role(), QAccessible::Button);
  EXPECT_EQ(node->text(QAccessible::Name), entry->text());
  EXPECT_FALSE(node->state().selected);
  // The same accessible node is asked again, so its state must be read live from the entry and not
  // stored when the node was made.
  entry->setSelected(true);
  EXPECT_TRUE(node->state().selected);
}

TEST_F(SidebarTryoutTest, TibetanInterfaceSetsTheSidebarAndTryoutTitlesInTheTibetanFont) {
  core::L10n::apply(core::UiLanguage::bo);
  SidebarItemView entry("keyboard", "ནང་འཇུག", false, {});
  // QFontInfo reports the font actually matched, not the one asked for, so this fails if the
  // family is not available to the application.
  EXPECT_EQ(QFontInfo(entry.labelText()->font()).family(), "Tibetan Machine Uni");
  WeTryoutCard card;
  const auto* title = card.findChild<WeText*>();
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text(), QString::fromStdString(core::L10n::t("tryout.title")));
  EXPECT_EQ(QFontInfo(title->font()).family(), "Tibetan Machine Uni");
}

TEST_F(SidebarTryoutTest, TryoutClearButtonComesWithTextAndEmptiesTheField) {
  QWidget window;
  auto* stack = new QVBoxLayout(&window);
  auto* card = new WeTryoutCard;
  stack->addWidget(card);
  // isVisible is false for a child of an unshown window, so without this the check that the button
  // appears after typing could not succeed.
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  EXPECT_EQ(card->findChild<WeText*>()->text(), "Try typing here");
  EXPECT_EQ(card->field()->lineEdit()->accessibleName(), "Try typing here");
  EXPECT_EQ(card->field()->placeholder()->text(), "Click here and start typing…");
  EXPECT_EQ(card->clearButton()->text(), "Clear");
  EXPECT_FALSE(card->clearButton()->isVisible());

  QTest::keyClick(card->field()->lineEdit(), Qt::Key_H);
  EXPECT_EQ(card->text(), "h");
  EXPECT_TRUE(card->clearButton()->isVisible());
  QTest::keyClick(card->field()->lineEdit(), Qt::Key_I);
  // The click must empty both the card's text and the line edit, and the button hides itself again
  // once there is nothing left to clear.
  QTest::mouseClick(card->clearButton(), Qt::LeftButton);
  EXPECT_EQ(card->text(), "");
  EXPECT_EQ(card->field()->lineEdit()->text(), "");
  EXPECT_FALSE(card->clearButton()->isVisible());
}

}  // namespace
}  // namespace tolv::app
