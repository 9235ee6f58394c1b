/*
 * Lays single texts out in frames of a chosen size and checks whether cutTexts reports them as
 * cut. The table sets plain, wrapping and eliding labels, a button and an emoji cell against
 * frames with room or without; the second test covers hidden and zero-width labels. A report is a
 * string that starts with the text in corner brackets.
 */
#include "TolvType/RenderModes/text_fit.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include "TolvCore/tests/settings_fixture.h"
#include "TolvType/Kit/ZaRI/font_provider.h"
#include "TolvType/Kit/kit_fonts.h"
#include "TolvType/Kit/we_text.h"
#include "TolvType/Panels/tool_cell.h"

namespace tolv::app {
namespace {

// One text in a view of its own, at `size`.
struct Case {
  const char* name;
  // Returns a widget without a parent; the test gives it to its view, whose destructor then
  // deletes it.
  std::function<QWidget*()> make;
  QSize size;
  // Whether at least one cut is reported; the number of reports is not compared.
  bool cut;
};

TEST(TextFit, FindsTheTextsTheirFramesCutAndNoOthers) {
  core::testing::installBuildBundle();
  const QString sentence = QStringLiteral("今天天气很好,我们一起去草原上放羊。");
  const auto text = [](const QString& value, auto&& configure) {
    // Both are captured by value because the maker runs later, in the loop, when the lambda passed
    // as configure is gone.
    return [value, configure] {
      auto* label = new WeText(value, kitSystemFont(13), &ZaRI::ShellPalette::textPrimary);
      configure(*label);
      return static_cast<QWidget*>(label);
    };
  };
  const auto nothing = [](WeText&) {};
  const auto wraps = [](WeText& label) { label.setWraps(true); };
  const Case cases[] = {
      {"a line in room to spare", text(QStringLiteral("录音中"), nothing), {200, 30}, false},
      {"a line narrower than its text", text(QStringLiteral("识别中…"), nothing), {30, 30}, true},
      {"a line lower than its text", text(QStringLiteral("识别中…"), nothing), {200, 8}, true},
      {"an ellipsis is meant", text(sentence, [](WeText& label) { label.setElides(true); }), {60, 30}, false},
      {"wrapped lines in their height", text(sentence, wraps), {90, 200}, false},
      {"wrapped lines cut at the bottom", text(sentence, wraps), {90, 30}, true},
      {"two lines kept of more",
       text(sentence,
            [](WeText& label) {
              label.setWraps(true);
              // The sentence needs more lines than two at this width. Lines dropped by a set
              // maximum count as meant, like an ellipsis.
              label.setMaximumLines(2);
            }),
       {90, 40},
       false},
      {"a button's title wider than it",
       [] { return static_cast<QWidget*>(new QPushButton("Sign in again")); },
       {30, 30},
       true},
      {"an emoji sequence laid out as one glyph",
       [] {
         // Two emoji joined by a zero-width joiner draw as one glyph. Counted side by side they
         // would seem too wide for the 32-pixel cell.
         return static_cast<QWidget*>(new ToolCell(QString::fromUtf8("😶‍🌫️"),
                                                   FontProvider::shared().emojiCTFont(22), [] {}));
       },
       {32, 32},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget view;
    auto* inner = c.make();
    inner->setParent(&view);
    inner->setGeometry(QRect(QPoint(), c.size));
    view.resize(c.size);
    // The view is never shown, so isVisible is false for its child; a check resting on that would
    // find no cuts here.
    const auto cuts = cutTexts(view);
    EXPECT_EQ(!cuts.empty(), c.cut) << (cuts.empty() ? std::string() : cuts.front());
  }
}

// Hidden and empty views show nothing, so nothing of theirs is cut.
TEST(TextFit, PassesOverWhatIsNotShown) {
  QWidget view;
  view.resize(100, 40);
  auto* hidden = new QLabel(QStringLiteral("a text far wider than its frame"), &view);
  hidden->setGeometry(0, 0, 20, 20);
  hidden->hide();
  auto* empty = new QLabel(QStringLiteral("another text far wider than its frame"), &view);
  // One zero side is enough to make the frame empty, even with a height of 20.
  empty->setGeometry(0, 0, 0, 20);
  EXPECT_TRUE(cutTexts(view).empty());
  // Lifts the explicit hide, though the parent itself stays unshown. The zero-width label is still
  // passed over, hence one report and not two.
  hidden->show();
  ASSERT_EQ(cutTexts(view).size(), 1u);
  EXPECT_TRUE(cutTexts(view).front().starts_with("「a text far wider than its frame」"));
}

}  // namespace
}  // namespace tolv::app
