// The history sheet over a backup model with fixed replies, drawn offscreen
// and saved as a PNG.
#include "TolvType/Settings/Backup/backup_history_sheet.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QImageReader>
#include <QScrollArea>
#include <QUuid>

#include "Platform/Scheduling/manual_scheduler.h"
#include "Platform/Settings/user_defaults.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvCore/tests/Account/account_test_support.h"
#include "TolvCore/tests/Backend/backend_test_support.h"
#include "TolvCore/tests/settings_fixture.h"
#include "TolvType/Kit/we_divider.h"
#include "TolvType/Kit/we_spinner.h"
#include "TolvType/Kit/we_text.h"
#include "TolvType/Settings/Backup/backup_tab_model.h"
#include "TolvType/Settings/service_time_text.h"

namespace tolv::app {
namespace {

using core::Language;
using Item = BackupTabModel::HistoryItem;

// The model's history request is held in `pending` until a test calls answer(), so the loading
// state can be looked at for as long as needed.
class BackupHistorySheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::testing::installBuildBundle();
    // Fixes the language of the expected texts. It applies to the whole process, so TearDown sets
    // Chinese again for the tests that follow.
    core::L10n::apply(core::UiLanguage::en);
    // A random name gives each test its own defaults.ini, with nothing left in it from an earlier
    // run.
    folder = core::testing::testFolder("history-sheet-" +
                                       QUuid::createUuid().toString(QUuid::Id128).toStdString());
    BackupTabModel::Environment environment;
    environment.settings =
        std::make_shared<core::ImeSettings>(platform::UserDefaults::atFile(folder / "defaults.ini"), false);
    environment.accountState = [this] { return core::AccountSessionState::signedIn(identity); };
    // Never answers; these tests need the history alone.
    environment.backup.list = [](const auto&, auto) {};
    environment.backup.history = [this](Language, const auto&, auto completion) { pending = completion; };
    environment.mainQueue = &queue;
    model = std::make_unique<BackupTabModel>(std::move(environment));
  }
  void TearDown() override { core::L10n::apply(core::UiLanguage::zh); }

  // Needs an openHistory() before it, which fills `pending`. The order matters: the reply puts
  // work on the model's queue, running the queue updates the model, and the Qt events then let the
  // sheet redraw.
  void answer(std::vector<Item> items) {
    pending(std::move(items));
    queue.runPending();
    QCoreApplication::processEvents();
  }
  std::vector<QString> texts(const QWidget& sheet) const {
    std::vector<QString> shown;
    for (const auto* widget : sheet.findChildren<QWidget*>()) {
      const auto* text = dynamic_cast<const WeText*>(widget);
      // isVisibleTo tells whether the text would show if the sheet did. The sheet is never shown,
      // so isVisible would leave this list empty.
      if (text != nullptr && text->isVisibleTo(&sheet)) shown.push_back(text->text());
    }
    return shown;
  }
  // The kit's widgets declare no meta-object of their own: found by type.
  template <class W>
  int visible(const QWidget& sheet) const {
    int count = 0;
    for (const auto* widget : sheet.findChildren<QWidget*>()) {
      // The condition counts as 0 or 1.
      count += dynamic_cast<const W*>(widget) != nullptr && widget->isVisibleTo(&sheet);
    }
    return count;
  }

  std::filesystem::path folder;
  core::AccountSessionIdentity identity =
      *core::AccountSessionIdentity::make(core::testing::accountToken(7), 1, false);
  platform::ManualScheduler queue;
  BackupCalls::Completion<std::vector<Item>> pending;
  std::unique_ptr<BackupTabModel> model;
};

TEST_F(BackupHistorySheetTest, ItShowsLoadingThenTheVersionsWithTheirTimeAndSize) {
  BackupHistorySheet sheet(*model);
  model->openHistory(Language::zh);
  QCoreApplication::processEvents();
  EXPECT_EQ(texts(sheet), (std::vector<QString>{"Chinese Backup History", "Loading…"}));
  EXPECT_EQ(visible<WeSpinner>(sheet), 1);

  // Covers a missing time, shown as a dash, and three units: 0 stays in bytes, 1536 / 1024 = 1.5
  // is rounded to 2 KB, and 5767168 / 1048576 gives 5.5 MB.
  answer({{3, 0, "", ""}, {2, 1536, "", "2024-05-01T10:20:33Z"}, {1, 5767168, "", "2024-04-30T09:00:00Z"}});
  EXPECT_EQ(texts(sheet), (std::vector<QString>{"Chinese Backup History", "—", "0 B", "2024-05-01 10:20",
                                                "2 KB", "2024-04-30 09:00", "5.5 MB"}));
  // Dividers stand between versions and not after the last: three versions, two dividers.
  EXPECT_EQ(visible<WeDivider>(sheet), 2);
  EXPECT_EQ(visible<WeSpinner>(sheet), 0);
  // value(0) yields null for an empty list, so a missing scroller fails the assertion below and
  // does not crash.
  const auto* scroller = sheet.findChildren<QScrollArea*>().value(0);
  ASSERT_NE(scroller, nullptr);
  EXPECT_EQ(scroller->minimumHeight(), 120);
  EXPECT_EQ(scroller->maximumHeight(), 240);

  sheet.adjustSize();
  EXPECT_EQ(sheet.width(), BackupHistorySheet::kWidth);
  const auto file = folder / "history.png";
  // Saving an image does not create missing folders.
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(sheet.grab().save(QString::fromStdString(file.string())));
  QImageReader reader(QString::fromStdString(file.string()));
  EXPECT_EQ(reader.format(), "png");
  // Compared with a second grab and not with kWidth, because a grab counts device pixels, which
  // can outnumber the widget's own.
  EXPECT_EQ(reader.size().width(), sheet.grab().width());
}

TEST_F(BackupHistorySheetTest, AnEmptyOrFailedHistorySaysSo) {
  BackupHistorySheet sheet(*model);
  model->openHistory(Language::bo);
  answer({});
  EXPECT_EQ(texts(sheet), (std::vector<QString>{"Tibetan Backup History", "No history"}));
  // With no versions the scroller is hidden altogether, so the sheet keeps no blank area of its
  // minimum height.
  EXPECT_EQ(visible<QScrollArea>(sheet), 0);

  // Clearing the language closes the sheet. The title is then built without a language name, which
  // leaves its leading space.
  model->setHistorySheet(std::nullopt);
  QCoreApplication::processEvents();
  EXPECT_EQ(texts(sheet).front(), " Backup History");
}

TEST_F(BackupHistorySheetTest, CloseIsBoundToEscape) {
  BackupHistorySheet sheet(*model);
  QAbstractButton* close = nullptr;
  for (auto* button : sheet.findChildren<QAbstractButton*>()) {
    // The text is compared in English, as set in SetUp.
    if (button->isVisibleTo(&sheet) && button->text() == "Close") close = button;
  }
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(close->shortcut(), QKeySequence(Qt::Key_Escape));
}

TEST(ServiceTimeText, IsTheFirstSixteenCharactersWithEveryTAsASpace) {
  struct Case {
    const char* createdAt;
    const char* shown;
  };
  // The cut comes first: "2024-05-01T10:20:33Z" becomes "2024-05-01T10:20", then the T becomes a
  // space. Shorter input stays whole, empty input gives a dash, and the hour is not converted to
  // another time zone.
  for (const auto& c :
       {Case{"2024-05-01T10:20:33Z", "2024-05-01 10:20"}, Case{"", "—"}, Case{"2024-05-01", "2024-05-01"},
        Case{"2024-05-01T10:20", "2024-05-01 10:20"}, Case{"2024-05-01T10", "2024-05-01 10"}}) {
    EXPECT_EQ(serviceTimeText(c.createdAt), QString::fromUtf8(c.shown)) << c.createdAt;
  }
}

}  // namespace
}  // namespace tolv::app
