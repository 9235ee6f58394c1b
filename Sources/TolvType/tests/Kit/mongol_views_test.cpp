/*
 * Checks vertical Mongolian text from its index arithmetic up to its widgets: mapping column
 * positions to the source text, shaping and caret steps, a single column that shrinks to fit, and
 * a paragraph that wraps, scrolls, selects and copies. Expected sizes are mostly measured at run
 * time with the same font function the tests pass to the shaping code, so they follow the font
 * instead of fixed pixel counts. Selection is driven by mouse events sent to the widget inside the
 * paragraph and key events sent to the paragraph itself. The scrolling and selection tests first
 * wait until their window is exposed, because they read geometry, focus or visibility.
 */
#include <cmath>

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>

#include "TolvCore/Layout/mongolian_glyph_line.h"
#include "TolvCore/tests/settings_fixture.h"
#include "TolvType/Kit/Mongol/mongol_column_carets.h"
#include "TolvType/Kit/Mongol/mongol_font.h"
#include "TolvType/Kit/Mongol/mongol_glyph_column.h"
#include "TolvType/Kit/Mongol/mongol_vertical_paragraph.h"
#include "TolvType/Kit/Mongol/mongol_vertical_text.h"
#include "TolvType/Kit/Mongol/paragraph_source_map.h"
#include "TolvType/Kit/kit_colors.h"
#include "TolvType/Kit/we_text_scroller.h"

namespace tolv::app {
namespace {

// Six letters of one UTF-16 unit each, so left(n) in the tests below cuts off exactly n letters.
const QString kWord = QStringLiteral("ᠮᠣᠩᠭᠣᠯ");
// Two lines: five words, then three after a line feed.
const QString kParagraph = QStringLiteral("ᠮᠣᠩᠭᠣᠯ ᠪᠢᠴᠢᠭ ᠢ  ᠳᠡᠭᠡᠷᠡ ᠡᠴᠡ\nᠬᠣᠶᠠᠷ ᠳᠤᠭᠠᠷ ᠮᠥᠷ");

// Length of the text as one unwrapped column. The widgets' heights are compared with this value
// plus their margins.
qreal lengthAt(const QString& text, qreal size) {
  return mongolColumnLength(text.toStdString(), mongolFont(size));
}

// The rectangle of the pixels that differ from the first one.
QRect inkedBounds(const QImage& image) {
  // The corner pixel stands for the background, so the image must not be empty and nothing may be
  // drawn at (0, 0). An image of one colour leaves the rectangle null, which the empty-text test
  // relies on.
  const QRgb ground = image.pixel(0, 0);
  QRect bounds;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != ground) bounds |= QRect(x, y, 1, 1);
  return bounds;
}

// Takes the position in the widget's own coordinates and delivers the event before returning, so a
// test can read the new state on the next line. A move reports no button as its cause and passes
// the held ones in buttons; a release passes NoButton there, as the button is already up.
void send(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
  QMouseEvent event(type, at, widget->mapToGlobal(at),
                    type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

// Fixture for the tests that need the build bundle installed before they run. The source map test
// does without it because it handles plain strings and measures no text.
class MongolViewsTest : public ::testing::Test {
 protected:
  void SetUp() override { core::testing::installBuildBundle(); }
};

TEST(ParagraphSourceMap, MapsColumnPositionsToTheTextAndBack) {
  // Two spaces between the first words and a line feed between the columns.
  const ParagraphSourceMap map("ab  c\nde f", {"ab c", "de f"});
  struct Case {
    int column;
    int offset;
    int source;
  };
  // In "ab c" the letter c is at 3, but in the text it is at 4, since two spaces became one. The
  // column's end, 4, maps to 5, the line feed, and column 1 begins after it at 6.
  for (const auto& c : {Case{0, 0, 0}, Case{0, 2, 2}, Case{0, 3, 4}, Case{0, 4, 5}, Case{1, 0, 6},
                        Case{1, 2, 8}, Case{1, 3, 9}, Case{1, 4, 10}}) {
    SCOPED_TRACE(testing::Message() << c.column << ":" << c.offset);
    EXPECT_EQ(map.sourceOffset(c.column, c.offset), c.source);
  }
  // A range of the text shows in each column it reaches, whitespace in
  // between counting with the words around it.
  EXPECT_EQ(map.columnRange(0, 1, 8), std::pair(1, 4));
  // The range begins before column 1, so its start is cut to 0; its end is 8 - 6 = 2, just after
  // "de".
  EXPECT_EQ(map.columnRange(1, 1, 8), std::pair(0, 2));
  EXPECT_EQ(map.columnRange(0, 2, 4), std::pair(2, 3)) << "the spaces show as the one that joins the words";
  // Source 5 is the line feed and column 1 starts at 6, so a range ending there gives this column
  // an empty range at 0.
  EXPECT_EQ(map.columnRange(1, 0, 5), std::pair(0, 0));
  // An empty text still has one empty column, and its only position must map to 0.
  EXPECT_EQ(ParagraphSourceMap("", {""}).sourceOffset(0, 0), 0);
}

TEST_F(MongolViewsTest, LettersJoinAndCaretsStayOutsideTheirMarks) {
  const QFont font = mongolFont(24);
  // Inside a word a letter takes its joined form, not its isolated one.
  const core::MongolianGlyphLine word(kWord.toStdString(), font, Qt::black);
  const core::MongolianGlyphLine letter(kWord.left(1).toStdString(), font, Qt::black);
  ASSERT_FALSE(word.line().runs().empty());
  // Glyph ids are compared: the same first letter must be shaped to a different glyph when others
  // follow it.
  EXPECT_NE(word.line().runs()[0].glyphs[0], letter.line().runs()[0].glyphs[0]);

  // A letter with its variation selector is one step of the caret.
  const QString marked = QStringLiteral("ᠠ\u180Bᠮ");
  const MongolColumnCarets carets(marked, core::MongolianGlyphLine(marked.toStdString(), font, Qt::black));
  std::vector<int> indices;
  for (const auto& caret : carets.carets()) indices.push_back(caret.utf16Index);
  // The letter takes units 0 and 1 (its selector), so no caret stands at 1; the next are at 2 and,
  // after the last letter, 3.
  EXPECT_EQ(indices, (std::vector<int>{0, 2, 3}));
  for (std::size_t i = 1; i < carets.carets().size(); ++i)
    EXPECT_GT(carets.carets()[i].offset, carets.carets()[i - 1].offset);
  // Positions before the start or past the end are clamped to the first or last caret.
  EXPECT_EQ(carets.indexAt(-10), 0);
  EXPECT_EQ(carets.indexAt(1000), 3);
  EXPECT_EQ(carets.offsetOf(1), carets.offsetOf(2)) << "inside a letter: the caret after it";
}

TEST_F(MongolViewsTest, TextFitsOrShrinksToTheMaximumHeight) {
  const qreal length = lengthAt(kWord, 16);
  ASSERT_GT(length, 20);

  const MongolVerticalText fits(kWord, 16, length + 80);
  // The maximum leaves 80 to spare, so the size stays at 16. The frame adds 3 at each end of the
  // column, 6 in all, and its width is the font size plus 8.
  EXPECT_EQ(fits.shownFontSize(), 16);
  EXPECT_DOUBLE_EQ(fits.columnHeight(), length);
  EXPECT_DOUBLE_EQ(fits.frameSize().width(), 24);
  EXPECT_DOUBLE_EQ(fits.frameSize().height(), length + 6);
  EXPECT_EQ(fits.size(), QSize(24, static_cast<int>(std::ceil(length + 6))));

  // Half the length is allowed, so the font halves from 16 to 8 and the width becomes 8 + 8 = 16.
  // The maximum limits the column alone: the frame still adds its 6 on top.
  const MongolVerticalText shrunk(kWord, 16, length / 2);
  EXPECT_DOUBLE_EQ(shrunk.shownFontSize(), 8);
  EXPECT_DOUBLE_EQ(shrunk.frameSize().width(), 16);
  EXPECT_DOUBLE_EQ(shrunk.frameSize().height(), length / 2 + 6);
  EXPECT_EQ(shrunk.column()->font().pixelSize(), 8);

  MongolVerticalText empty("", 16, 200);
  // With no text the column has length 0, leaving the 6 of margins and the full width of 16 + 8.
  EXPECT_EQ(empty.frameSize(), QSizeF(24, 6));
  QImage image(empty.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  empty.render(&image);
  EXPECT_TRUE(inkedBounds(image).isNull());
}

TEST_F(MongolViewsTest, ColumnRunsDownFromTheTopInThePrimaryColourOfTheAppearance) {
  MongolVerticalText text(kWord, 24, 300);
  for (const auto& [name, window, ink] :
       {std::tuple{"light", QColor(0xEC, 0xEC, 0xEC), kitPalette().textPrimary.light()},
        std::tuple{"dark", QColor(0x1E, 0x1E, 0x1E), kitPalette().textPrimary.dark()}}) {
    SCOPED_TRACE(name);
    // A palette built from one colour derives its other roles from it, so this alone switches the
    // widget between light and dark. The same widget is reused to show that its ink follows a
    // later palette change.
    text.setPalette(QPalette(window));
    EXPECT_EQ(text.column()->inkColor(), ink);
    QImage image(text.size(), QImage::Format_RGB32);
    image.fill(window);
    text.render(&image);
    const QRect inked = inkedBounds(image);
    // A column: far taller than wide, starting 3 points from the top and
    // reaching the column's end.
    EXPECT_GT(inked.height(), 3 * inked.width());
    EXPECT_NEAR(inked.top(), 3, 2);
    EXPECT_NEAR(inked.bottom(), 3 + text.columnHeight(), 3);
    // The darkest pixel of the light image and the lightest of the dark one
    // are the ink.
    int closest = 255 * 3;
    // Edge pixels are blended with the background, so only the best match counts: the smallest sum
    // of the three channel differences, starting from the largest possible, 765.
    for (int y = inked.top(); y <= inked.bottom(); ++y)
      for (int x = inked.left(); x <= inked.right(); ++x) {
        const QColor pixel = image.pixelColor(x, y);
        closest =
            std::min(closest, std::abs(pixel.red() - ink.red()) + std::abs(pixel.green() - ink.green()) +
                                  std::abs(pixel.blue() - ink.blue()));
      }
    EXPECT_LE(closest, 6);
  }
}

TEST_F(MongolViewsTest, ParagraphBreaksIntoColumnsAtItsHeightAndLineFeeds) {
  const qreal em = 16;
  qreal longest = 0;
  for (const QString& word : kParagraph.split(QRegularExpression("\\s+")))
    longest = std::max(longest, lengthAt(word, em));

  MongolVerticalParagraph empty("", em, 200);
  // An empty text keeps one empty column, one em long, so the height is 16 + 12 = 28.
  EXPECT_EQ(empty.columnTexts(), std::vector<QString>{""});
  EXPECT_EQ(empty.height(), static_cast<int>(em) + 12);

  const QString shortText = kWord.left(1);
  MongolVerticalParagraph tiny(shortText, em, 200);
  ASSERT_LT(lengthAt(shortText, em), em);
  EXPECT_EQ(tiny.columnHeight(), em) << "at least one em";

  MongolVerticalParagraph one(kWord, em, 200);
  EXPECT_EQ(one.columnTexts(), std::vector<QString>{kWord});
  EXPECT_DOUBLE_EQ(one.columnHeight(), lengthAt(kWord, em));

  // Room for two words of the longest length, with 0.2 of a word left for the space between them.
  // The text needs several columns, so they take the full height given, whereas the single word
  // above took only its own length.
  const qreal height = longest * 2.2;
  MongolVerticalParagraph paragraph(kParagraph, em, height);
  EXPECT_DOUBLE_EQ(paragraph.columnHeight(), height);
  EXPECT_EQ(paragraph.height(), static_cast<int>(std::ceil(height + 12)));
  ASSERT_GE(paragraph.columnTexts().size(), 4u);
  EXPECT_EQ(paragraph.columnTexts().back().split(' ').last(), QStringLiteral("ᠮᠥᠷ"));
  // The small allowance absorbs rounding in the measured lengths.
  for (const QString& column : paragraph.columnTexts())
    EXPECT_LE(lengthAt(column, em), height + 0.01) << column.toStdString();

  // A line feed starts a column although the one before has room.
  MongolVerticalParagraph lines(kWord + "\n" + kWord.left(2), em, 300);
  EXPECT_EQ(lines.columnTexts(), (std::vector<QString>{kWord, kWord.left(2)}));

  // A word longer than the height sets the length of every column.
  MongolVerticalParagraph wide(kParagraph, em, longest / 2);
  // The height asked for is only half the longest word. Words are not split, so the columns grow
  // to that word and the widget becomes taller than requested.
  EXPECT_DOUBLE_EQ(wide.columnHeight(), longest);
  EXPECT_GT(wide.height(), longest / 2 + 12);
}

TEST_F(MongolViewsTest, ParagraphScrollsItsColumnsLeftToRight) {
  QWidget window;
  // The window owns the paragraph and deletes it. Allowing the length of a single word gives many
  // short columns, more than the 60 pixels of width can show.
  auto* paragraph = new MongolVerticalParagraph(kParagraph, 16, lengthAt(kWord, 16), &window);
  paragraph->setGeometry(0, 0, 60, paragraph->height());
  window.resize(60, paragraph->height());
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  const auto count = static_cast<int>(paragraph->columnTexts().size());
  ASSERT_GT(count, 3);
  // QRect::right() is the last pixel inside, so the next column starts 1 beyond it plus the gap of
  // 4.
  for (int i = 1; i < count; ++i)
    EXPECT_EQ(paragraph->columnView(i)->geometry().left(),
              paragraph->columnView(i - 1)->geometry().right() + 1 + 4);
  QScrollBar* scroller = paragraph->horizontalScrollBar();
  EXPECT_NE(dynamic_cast<WeTextScroller*>(scroller), nullptr);
  EXPECT_TRUE(scroller->isVisible());
  EXPECT_GT(scroller->maximum(), 0);
  EXPECT_EQ(scroller->value(), 0) << "the first column is at the left";
  // The columns keep their whole height with the scroller laid over the foot.
  EXPECT_GE(paragraph->viewport()->height(), paragraph->columnView(0)->height());

  scroller->setValue(scroller->maximum());
  const QWidget* last = paragraph->columnView(count - 1);
  // The right edge of the last column, mapped into the viewport, shows that the scroll range
  // reaches the end of the text.
  EXPECT_LE(last->mapTo(paragraph->viewport(), QPoint(last->width(), 0)).x(), paragraph->viewport()->width());
}

TEST_F(MongolViewsTest, DragSelectsAcrossColumnsAndCopiesTheTextAsWritten) {
  QWidget window;
  auto* paragraph = new MongolVerticalParagraph(kParagraph, 16, lengthAt(kWord, 16) * 1.8, &window);
  paragraph->setGeometry(0, 0, 600, paragraph->height());
  window.resize(600, paragraph->height());
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QWidget* strip = paragraph->widget();

  // From above the first column to the middle of the second.
  const QRect first = paragraph->columnView(0)->geometry();
  const QRect second = paragraph->columnView(1)->geometry();
  // Height 0 lies above the text, so the drag has to start from the first position of the column.
  // The press must also give the paragraph focus.
  send(strip, QEvent::MouseButtonPress, QPointF(first.center().x(), 0), Qt::LeftButton);
  EXPECT_TRUE(paragraph->hasFocus());
  // The 3 skips the margin above the glyphs; 0.6 of the length then lands inside the column's
  // text.
  const QPointF middle(second.center().x(),
                       second.top() + 3 + paragraph->columnView(1)->columnHeight() * 0.6);
  send(strip, QEvent::MouseMove, middle, Qt::LeftButton);
  send(strip, QEvent::MouseButtonRelease, middle, Qt::NoButton);

  const auto [start, end] = paragraph->selection();
  EXPECT_EQ(start, 0);
  // The selection counts in the source text, so its end lies beyond the whole first column, and
  // the copied string is simply the source up to that end.
  EXPECT_GT(end, static_cast<int>(paragraph->columnTexts()[0].size()));
  EXPECT_EQ(paragraph->selectedText(), kParagraph.left(end));
  EXPECT_EQ(paragraph->columnView(0)->column()->selectedRange(),
            std::pair(0, static_cast<int>(paragraph->columnTexts()[0].size())));
  EXPECT_TRUE(paragraph->columnView(1)->column()->selectedRange().has_value());
  EXPECT_FALSE(paragraph->columnView(2)->column()->selectedRange().has_value());

  // Cleared first, so that the text found afterwards can only come from this copy.
  QApplication::clipboard()->clear();
  QTest::keyClick(paragraph, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), kParagraph.left(end));

  // Everything, with the double space and the line feed of the text.
  QTest::keyClick(paragraph, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(paragraph, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), kParagraph);

  // A click without a drag selects nothing, and copying nothing keeps the
  // clipboard.
  send(strip, QEvent::MouseButtonPress, middle, Qt::LeftButton);
  send(strip, QEvent::MouseButtonRelease, middle, Qt::NoButton);
  // The clipboard still holds the whole paragraph from the step before, which makes an unwanted
  // overwrite by the empty selection visible.
  EXPECT_EQ(paragraph->selectedText(), "");
  paragraph->copy();
  EXPECT_EQ(QApplication::clipboard()->text(), kParagraph);
}

TEST_F(MongolViewsTest, AssistiveTechnologiesReadTheWholeText) {
  MongolVerticalParagraph paragraph(kParagraph, 16, 120);
  QAccessibleInterface* node = QAccessible::queryAccessibleInterface(&paragraph);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->role(), QAccessible::StaticText);
  EXPECT_EQ(node->text(QAccessible::Name), kParagraph);
  // The columns are not exposed as children, so the text is announced once, as one string with its
  // original spaces and line feed, not in wrapped pieces.
  EXPECT_EQ(node->childCount(), 0);

  MongolVerticalText text(kWord, 14, 76);
  QAccessibleInterface* single = QAccessible::queryAccessibleInterface(&text);
  EXPECT_EQ(single->role(), QAccessible::StaticText);
  EXPECT_EQ(single->text(QAccessible::Name), kWord);
}

}  // namespace
}  // namespace tolv::app
