// The settings window's translate tab: the translation view without
// insertion, woken on showing and stopped on leaving.
#include "TolvType/Translate/translate_settings_page.h"

#include <memory>

#include <gtest/gtest.h>
#include <QApplication>
#include <QTest>

#include "TolvCore/Base/l10n.h"
#include "TolvType/Kit/we_button.h"
#include "TolvType/Kit/we_page.h"
#include "TolvType/Kit/we_text.h"
#include "TolvType/Translate/translate_model.h"
#include "TolvType/Translate/translate_view.h"
#include "TolvType/tests/Translate/translate_model_fixture.h"

namespace tolv::app {
namespace {

using core::L10n;
using testing::FakeDestination;

// Drives the settings window's translate tab over the fixture's model and checks what showing,
// hiding and destroying the page do to that model. Tests get the page from shownPage, which
// returns once the window is exposed, then move the queue's time and hand back the replies
// themselves. The page is built on the model, so TearDown destroys it before the base fixture's
// own teardown runs.
class TranslationSettingsPageTest : public testing::TranslateModelTest {
 protected:
  void TearDown() override {
    page.reset();
    TranslateModelTest::TearDown();
  }
  TranslationSettingsPage& shownPage() {
    page = std::make_unique<TranslationSettingsPage>(*model);
    page->resize(760, 640);
    page->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    return *page;
  }

  std::unique_ptr<TranslationSettingsPage> page;
};

TEST_F(TranslationSettingsPageTest, ShowsTheViewWithoutInsertionWhateverTheModelHolds) {
  auto destination = std::make_shared<FakeDestination>();
  // A client and a selection are the case in which a view with insertion would offer to replace
  // the words.
  model->prepare(destination, "selected words");
  auto& shown = shownPage();
  EXPECT_EQ(shown.page()->titleText()->text().toStdString(), L10n::t("translate.title"));
  EXPECT_FALSE(shown.view()->allowsInsertion());
  EXPECT_EQ(shown.view()->insertButton(), nullptr);
  EXPECT_GE(shown.view()->height(), TranslationSettingsPage::kViewMinimumHeight);
  // With a result present, the missing labels below can't be put down to there being nothing to
  // insert yet.
  queue.advance(TranslateModel::kDebounce);
  answer("选中的词");
  for (const auto* button : shown.findChildren<WeButton*>()) {
    EXPECT_NE(button->text().toStdString(), L10n::t("translate.confirmReplace"));
    EXPECT_NE(button->text().toStdString(), L10n::t("translate.confirmInsert"));
  }
}

TEST_F(TranslationSettingsPageTest, ComingOnScreenWakesTheModel) {
  settings->setInputLanguage(core::Language::ug);
  // Counted before the page exists, so that the read caused by showing it is included in the
  // difference.
  const int reads = accountReads;
  shownPage();
  EXPECT_GT(accountReads, reads) << "the account is read anew";
  EXPECT_EQ(model->targetLang(), "ug") << "an idle model translates into the input language";
}

TEST_F(TranslationSettingsPageTest, LeavingEndsTheRecordingUnsentAndAbandonsTheTranslation) {
  auto& shown = shownPage();
  model->setMode(TranslateModel::Mode::voice);
  model->startRecording();
  ASSERT_TRUE(model->recording());
  shown.hide();
  EXPECT_FALSE(model->recording());
  EXPECT_EQ(streams.back()->cancelled, 1) << "dropped, not committed";
  EXPECT_EQ(streams.back()->finished, 0);

  shown.show();
  typeAndWait("hello");
  answer("你好");
  // The first answer is already in, so the changed input starts a second translation, which is
  // still open when the page goes.
  model->setInput("hello there");
  queue.advance(TranslateModel::kDebounce);
  ASSERT_TRUE(model->busy());
  const auto sent = translations.size();
  // Replaced by another tab: the page goes without being hidden first.
  page.reset();
  EXPECT_FALSE(model->busy());
  // Answers the request that the destroyed page left open. The model outlives the page, and its
  // output must hold neither this text nor the earlier 你好.
  answer("迟到的回答");
  EXPECT_EQ(model->output(), "") << "the late reply is dropped";
  EXPECT_EQ(translations.size(), sent);
  EXPECT_EQ(model->input(), "hello there") << "kept for the next visit";
}

}  // namespace
}  // namespace tolv::app
