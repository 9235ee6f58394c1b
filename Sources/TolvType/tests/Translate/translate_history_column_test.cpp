// The column of recent translations beside the translation view: its rows,
// restoring an entry, the two-step clear and the hover highlight.
#include "TolvType/Translate/translate_history_column.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QApplication>
#include <QEnterEvent>
#include <QScrollArea>

#include "TolvCore/Base/l10n.h"
#include "TolvType/Kit/Mongol/mongol_vertical_paragraph.h"
#include "TolvType/Kit/ZaRI/script_fonts.h"
#include "TolvType/Kit/we_button.h"
#include "TolvType/Kit/we_text.h"
#include "TolvType/Kit/we_text_editor.h"
#include "TolvType/Translate/translate_history_store.h"
#include "TolvType/Translate/translate_model.h"
#include "TolvType/Translate/translate_view.h"
#include "TolvType/tests/Translate/translate_model_fixture.h"

namespace tolv::app {
namespace {

using core::L10n;
using Mode = TranslateModel::Mode;

// Each call takes a fresh newID() and now(), so two calls with equal texts still build separate
// entries. A test that compares entries later must keep the one it handed to the model, as the
// restore test does with item.
TranslateHistoryItem entry(std::string from, std::string to, std::string input, std::string output) {
  return {TranslateHistoryItem::newID(),
          TranslateHistoryItem::now(),
          std::move(from),
          std::move(to),
          std::move(input),
          std::move(output),
          "cloud"};
}

class TranslateHistoryColumnTest : public testing::TranslateModelTest {
 protected:
  // The column is built on a reference to *model, so it is destroyed before the base fixture's
  // TearDown runs.
  void TearDown() override {
    column.reset();
    TranslateModelTest::TearDown();
  }
  // Fill the model first when a test needs rows from the start. A second call destroys the
  // previous column, and references or row pointers taken from it then dangle.
  TranslateHistoryColumn& makeColumn() {
    column = std::make_unique<TranslateHistoryColumn>(*model);
    column->resize(200, 500);
    return *column;
  }
  // The column itself is never shown, so isVisible() would be false for every child. isVisibleTo()
  // asks instead whether the widget would appear if the column did. A null widget counts as not
  // shown, so a button may be either absent or hidden.
  bool shows(const QWidget* widget) const { return widget != nullptr && widget->isVisibleTo(column.get()); }

  std::unique_ptr<TranslateHistoryColumn> column;
};

TEST_F(TranslateHistoryColumnTest, AnEmptyHistoryShowsOnlyTheHeading) {
  auto& shown = makeColumn();
  EXPECT_EQ(shown.list(), nullptr);
  EXPECT_TRUE(shown.rows().empty());
  for (auto* button : {shown.clearButton(), shown.cancelClearButton(), shown.confirmClearButton()})
    EXPECT_FALSE(shows(button));
  // findChildren() searches at every depth and returns hidden labels too, so a leftover text fails
  // the comparison even when it can't be seen.
  std::vector<QString> texts;
  for (const auto* label : shown.findChildren<WeText*>()) texts.push_back(label->text());
  EXPECT_EQ(texts, std::vector<QString>{QString::fromStdString(L10n::t("translate.history"))});
}

TEST_F(TranslateHistoryColumnTest, ClearingTakesTwoStepsAndStoresTheEmptyList) {
  model->setHistory({entry("en", "zh", "hello", "你好"), entry("en", "zh", "bye", "再见")});
  // Two entries go to the file first. Without them the empty load at the end would also pass if
  // clearing never wrote anything.
  model->persistHistory(model->history());
  ASSERT_EQ(TranslateHistoryStore::load(historyFile).size(), 2u);
  auto& shown = makeColumn();
  ASSERT_EQ(shown.rows().size(), 2u);
  EXPECT_TRUE(shows(shown.clearButton()));
  EXPECT_EQ(shown.clearButton()->text().toStdString(), L10n::t("common.clear"));

  shown.clearButton()->click();
  EXPECT_TRUE(shown.confirmingClearHistory());
  EXPECT_FALSE(shows(shown.clearButton()));
  EXPECT_TRUE(shows(shown.cancelClearButton()));
  EXPECT_TRUE(shows(shown.confirmClearButton()));
  EXPECT_EQ(model->history().size(), 2u) << "the first press changes nothing else";

  shown.cancelClearButton()->click();
  EXPECT_FALSE(shown.confirmingClearHistory());
  EXPECT_TRUE(shows(shown.clearButton()));
  EXPECT_EQ(model->history().size(), 2u);

  // Cancelling returned the column to its first state, so the confirmed path needs both presses
  // again.
  shown.clearButton()->click();
  shown.confirmClearButton()->click();
  EXPECT_FALSE(shown.confirmingClearHistory());
  EXPECT_TRUE(model->history().empty());
  EXPECT_TRUE(shown.rows().empty());
  EXPECT_EQ(shown.list(), nullptr);
  for (auto* button : {shown.clearButton(), shown.cancelClearButton(), shown.confirmClearButton()})
    EXPECT_FALSE(shows(button));
  EXPECT_TRUE(TranslateHistoryStore::load(historyFile).empty()) << "the empty list is stored";
  // The file was read before this point, so the write can't depend on work still waiting in this
  // queue. Running that work now checks that nothing late brings the entries back.
  queue.runPending();
  EXPECT_TRUE(model->history().empty());
}

TEST_F(TranslateHistoryColumnTest, RowsShowTwoLinesOrVerticalMongolian) {
  // The two flags are independent, since each side picks its layout from its own language and
  // text. In the last case the source is "auto", which names no script, so only the Mongolian
  // letters of the input can make it vertical.
  struct Case {
    const char* name;
    TranslateHistoryItem item;
    bool verticalInput;
    bool verticalOutput;
  };
  const Case cases[] = {
      {"plain", entry("en", "zh", "hello", "你好"), false, false},
      {"into traditional Mongolian", entry("en", "mvf", "hello", "ᠰᠠᠶᠢᠨ"), false, true},
      {"from traditional Mongolian", entry("mvf", "zh", "ᠰᠠᠶᠢᠨ", "你好"), true, false},
      {"Mongolian script from auto", entry("auto", "en", "ᠰᠠᠶᠢᠨ", "hello"), true, false},
  };
  std::vector<TranslateHistoryItem> items;
  for (const auto& c : cases) items.push_back(c.item);
  model->setHistory(items);
  auto& shown = makeColumn();
  // Stops the test on a wrong count, because the loop indexes rows() by case number.
  ASSERT_EQ(shown.rows().size(), std::size(cases));
  for (std::size_t index = 0; index < std::size(cases); ++index) {
    const auto& c = cases[index];
    SCOPED_TRACE(c.name);
    const HistoryRow* row = shown.rows()[index];
    EXPECT_EQ(row->item(), c.item) << "in the model's order";
    // These two must be ASSERTs: the branches below dereference whichever widget the flags
    // promise.
    ASSERT_EQ(row->verticalInput() != nullptr, c.verticalInput);
    ASSERT_EQ(row->verticalOutput() != nullptr, c.verticalOutput);
    if (c.verticalInput) {
      // Only an upper bound of 132 is checked, so a short text may take less height.
      EXPECT_LE(row->verticalInput()->height(), 120 + 12);
    } else {
      EXPECT_EQ(row->inputText()->maximumLines(), 2) << "at most two lines";
    }
    if (!c.verticalOutput) {
      EXPECT_EQ(row->outputText()->font(), ZaRI::uiFont(11.5, QFont::Normal));
    }
  }
}

TEST_F(TranslateHistoryColumnTest, AClickRestoresTheEntryInTextModeAndRowsHighlightUnderThePointer) {
  const auto item = entry("en", "ug", "good morning", "خەيرلىك سەھەر");
  model->setHistory({item});
  // Starting in image mode gives the click a mode to change; otherwise the check for text mode
  // could pass without it.
  model->setMode(Mode::image);
  TranslateView view(*model, true);
  auto* row = view.historyColumn()->rows().at(0);

  // sendEvent() delivers at once and leaves ownership with the caller, so the events can live on
  // the stack and the hover state can be read on the next line, with no real pointer involved.
  QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
  QApplication::sendEvent(row, &enter);
  EXPECT_TRUE(row->isHovering());
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(row, &leave);
  EXPECT_FALSE(row->isHovering());

  row->click();
  EXPECT_EQ(model->mode(), Mode::text);
  EXPECT_EQ(model->sourceLang(), "en");
  EXPECT_EQ(model->targetLang(), "ug");
  EXPECT_EQ(model->input(), "good morning");
  EXPECT_EQ(model->output(), "خەيرلىك سەھەر");
  EXPECT_EQ(model->history(), std::vector<TranslateHistoryItem>{item}) << "restoring keeps the list";
  // Checks the widgets as well as the model, since a restore that changed only the model would
  // leave old text on screen.
  EXPECT_EQ(view.editor()->textView()->toPlainText(), "good morning");
  ASSERT_NE(view.resultText(), nullptr);
  EXPECT_EQ(view.resultText()->text(), "خەيرلىك سەھەر");
  EXPECT_TRUE(translations.empty()) << "nothing is translated anew";
}

}  // namespace
}  // namespace tolv::app
