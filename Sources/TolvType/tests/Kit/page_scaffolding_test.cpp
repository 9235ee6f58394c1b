/*
 * Checks the parts of a settings page: row padding, the icon column, wrapping titles, fonts that
 * depend on the interface language, dividers, and a whole page with its centred column. The tests
 * build real widgets, let show() and processEvents() settle the layout where it matters, then read
 * back geometry, fonts or pixels. The page tests add a hand-run queue, so work put on the kit
 * queue waits for runPending(). Theme and interface language outlast a single widget, so the code
 * that changes them also sets them again.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QImage>
#include <QLayout>
#include <QTest>

#include "Platform/Scheduling/manual_scheduler.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvCore/tests/settings_fixture.h"
#include "TolvType/Kit/kit_colors.h"
#include "TolvType/Kit/kit_queue.h"
#include "TolvType/Kit/we_card.h"
#include "TolvType/Kit/we_divider.h"
#include "TolvType/Kit/we_group_label.h"
#include "TolvType/Kit/we_info_tip.h"
#include "TolvType/Kit/we_page.h"
#include "TolvType/Kit/we_row.h"
#include "TolvType/Kit/we_text.h"
#include "TolvType/Kit/we_text_scroller.h"

namespace tolv::app {
namespace {

using core::AppTheme;
using core::ImeSettings;

// grab() paints the widget and its children anew on each call, so a changed theme or palette shows
// without waiting for a paint event. The point counts image pixels, which equal widget coordinates
// at a device pixel ratio of 1.
QColor pixel(QWidget& widget, QPoint at) { return widget.grab().toImage().pixelColor(at); }

TEST(PageScaffolding, RowPaddingFollowsTheCaptionAndTipsNeedText) {
  WeRow plain("Sound");
  // An empty caption must count as none: no caption label is made and the row keeps 13 above and
  // below. Only real text switches to the tighter 10.
  WeRow emptyCaption("Sound", {.caption = ""});
  WeRow captioned("Sound", {.caption = "Plays a click on each key"});
  EXPECT_FALSE(emptyCaption.hasCaption());
  EXPECT_EQ(emptyCaption.captionText(), nullptr);
  EXPECT_EQ(emptyCaption.layout()->contentsMargins(), QMargins(16, 13, 16, 13));
  EXPECT_EQ(plain.layout()->contentsMargins(), QMargins(16, 13, 16, 13));
  EXPECT_EQ(captioned.layout()->contentsMargins(), QMargins(16, 10, 16, 10));

  // The temporary row lives until the end of the full expression, so its tip pointer may be
  // compared here but not kept for a later line.
  EXPECT_EQ(WeRow("Sound", {.tip = ""}).infoTip(), nullptr);
  EXPECT_NE(WeRow("Sound", {.tip = "More"}).infoTip(), nullptr);
  EXPECT_EQ(WeGroupLabel("General", "").infoTip(), nullptr);
  EXPECT_EQ(WeGroupLabel("General", "More").infoTip()->tipText(), "More");
}

TEST(PageScaffolding, TextStartsAfterTheIconColumn) {
  WeRow withIcon("Sound", {.icon = KitSymbol("keyboard")});
  WeRow without("Sound");
  for (WeRow* row : {&withIcon, &without}) {
    row->resize(400, 60);
    row->show();
    QApplication::processEvents();
  }
  EXPECT_EQ(without.titleText()->x(), 16);
  // 16 of row padding, 22 for the icon column and a gap of 10 put the title at 48.
  EXPECT_EQ(withIcon.titleText()->x(), 16 + 22 + 10);
}

TEST(PageScaffolding, LongTitlesWrapAndPushTheRowTaller) {
  auto* trailing = new QWidget;
  trailing->setFixedSize(40, 20);
  WeRow row(QString("A very long row title that needs more than one line ").repeated(4), {}, trailing);
  WeRow shortRow("Short");
  const int shortHeight = shortRow.heightForWidth(320);
  // Both heights are asked for the same width, so the difference comes from wrapping alone.
  EXPECT_GT(row.heightForWidth(320), shortHeight + 10);
  row.resize(320, row.heightForWidth(320));
  row.show();
  QApplication::processEvents();
  // right() is the title's last pixel column, x + width - 1, and the distance to the trailing
  // control is measured from there.
  EXPECT_GE(trailing->x() - row.titleText()->geometry().right(), 12);
}

TEST(PageScaffolding, ControlsReadTheTitleOfTheirRow) {
  auto* inner = new QWidget;
  auto* trailing = new QWidget;
  // Nesting inner inside trailing makes the lookup climb more than one parent before it meets the
  // row.
  inner->setParent(trailing);
  WeRow row("Auto-commit", {}, trailing);
  QWidget loose;
  EXPECT_EQ(weRowTitle(trailing), "Auto-commit");
  EXPECT_EQ(weRowTitle(inner), "Auto-commit");
  // The row's own title label is not part of the trailing control, so it gets an empty title, like
  // a widget outside any row.
  EXPECT_EQ(weRowTitle(row.titleText()), "");
  EXPECT_EQ(weRowTitle(&loose), "");
}

TEST(PageScaffolding, InterfaceTextsFollowTheTibetanInterface) {
  core::testing::installBuildBundle();
  core::L10n::apply(core::UiLanguage::bo);
  WePage page("ཞིབ་སྒྲིག");
  WeRow row("Row", {.caption = "Caption"});
  WeGroupLabel group("Group");
  // The language goes back before the checks: the widgets must keep the fonts they were built
  // with, and later tests must not start in Tibetan.
  core::L10n::apply(core::UiLanguage::zh);
  // QFontInfo reports the font really matched, not the one asked for, so this needs the Tibetan
  // font to be available to the application.
  EXPECT_EQ(QFontInfo(page.titleText()->font()).family(), "Tibetan Machine Uni");
  EXPECT_EQ(page.titleText()->font().pixelSize(), 22);
  EXPECT_EQ(page.titleText()->font().weight(), QFont::Bold);
  EXPECT_EQ(QFontInfo(row.titleText()->font()).family(), "Tibetan Machine Uni");
  EXPECT_EQ(row.titleText()->font().pixelSize(), 13);
  EXPECT_EQ(row.captionText()->font().pixelSize(), 11);
  EXPECT_NE(QFontInfo(group.label()->font()).family(), "Tibetan Machine Uni");
  EXPECT_EQ(group.label()->font().pixelSize(), 12);
}

class PageTest : public ::testing::Test {
 protected:
  void TearDown() override { ImeSettings::shared()->set(ImeSettings::Key::appTheme, AppTheme::minimal); }
  // Declared before scope, which is built on it, so the queue is destroyed after the scope has
  // ended.
  platform::ManualScheduler queue;
  ScopedKitQueue scope{queue};
};

TEST_F(PageTest, FillsTheWindowAndCentresAColumnOf700Points) {
  WePage page("Input");
  auto* card = new WeCard;
  card->add(new WeRow("First"));
  card->add(new WeDivider);
  card->add(new WeRow("Second"));
  page.add(new WeGroupLabel("General"));
  page.add(card);
  page.resize(1000, 600);
  page.show();
  QApplication::processEvents();
  queue.runPending();

  // The column is 700 wide and centred; the title opens it.
  EXPECT_EQ(page.column()->width(), 700);
  // (1000 - 700) / 2 leaves 150 on each side.
  EXPECT_EQ(page.column()->x(), 150);
  EXPECT_EQ(page.column()->y(), 24);
  EXPECT_NE(dynamic_cast<WeTextScroller*>(page.verticalScrollBar()), nullptr);

  // Short content still fills the page with the page colour.
  EXPECT_EQ(pixel(page, QPoint(5, 590)), QColor(0xF5, 0xF6, 0xF8));
  // The card is card-coloured.
  const QPoint inCard = card->mapTo(&page, QPoint(card->width() / 2, 2));
  EXPECT_EQ(pixel(page, inCard), QColor(0xFF, 0xFF, 0xFF));

  // A narrow page keeps 30 points on each side.
  page.resize(400, 600);
  QApplication::processEvents();
  EXPECT_EQ(page.column()->x(), 30);
  // isVisible() multiplies as 0 or 1: without a scroller the column is 340 wide, with a visible
  // one 14 wide it would be 326.
  EXPECT_EQ(page.column()->width(),
            400 - 60 - page.verticalScrollBar()->isVisible() * page.verticalScrollBar()->width());

  // A new theme shows at the next paint; a dark palette shows the dark pair.
  ImeSettings::shared()->set(ImeSettings::Key::appTheme, AppTheme::paper);
  EXPECT_EQ(pixel(page, QPoint(5, 590)), QColor(0xF7, 0xF2, 0xE8));
  // A palette built from one colour uses it for the window as well and derives the rest, so a dark
  // grey is enough to make the page count as dark.
  page.setPalette(QPalette(QColor(0x20, 0x20, 0x20)));
  EXPECT_EQ(pixel(page, QPoint(5, 590)), QColor(0x15, 0x13, 0x0F));
}

TEST_F(PageTest, LongContentScrollsWithTheTitle) {
  WePage page("Phrases");
  // Padding alone makes each row at least 26 high, so 30 rows need 780 or more in a window of 300.
  // That leaves ample range for the value of 100 set below.
  for (int i = 0; i < 30; ++i) page.add(new WeRow(QString("Row %1").arg(i)));
  page.resize(500, 300);
  page.show();
  QApplication::processEvents();
  queue.runPending();
  QApplication::processEvents();
  EXPECT_GT(page.verticalScrollBar()->maximum(), 0);
  page.verticalScrollBar()->setValue(100);
  EXPECT_EQ(page.titleText()->mapTo(&page, QPoint()).y(), 24 - 100);
}

TEST(PageScaffolding, DividerStartsWhereRowContentStarts) {
  WeDivider divider;
  divider.resize(200, 1);
  QImage image(divider.size(), QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  // Drawing without the window background leaves untouched pixels transparent, so alpha 0 at x =
  // 10 proves the line has not begun before the inset of 16.
  divider.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  EXPECT_EQ(qAlpha(image.pixel(10, 0)), 0);
  EXPECT_EQ(image.pixelColor(16, 0), resolved(kitPalette().hairline, divider));
  EXPECT_EQ(image.pixelColor(199, 0), resolved(kitPalette().hairline, divider));
}

}  // namespace
}  // namespace tolv::app
