/*
 * Drives the batch OCR window with real widgets over jobs prepared by the fixture. A
 * BatchOcrWindow owns its model at once but makes its window and view on the first show, so the
 * tests call show before touching the view. Actions then go through the window, the view or the
 * model, and the outcome is read back from the model, the button texts or the recorded environment
 * calls. Runs and imports finish later, so tests that start one call settle before they close the
 * window, which refuses to close during a run.
 */
#include "TolvType/Ocr/batch_ocr_window.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QScrollArea>

#include "Platform/Files/file_reading.h"
#include "Platform/Notifications/notification_center.h"
#include "TolvCore/Account/account_token_store.h"
#include "TolvCore/Base/l10n.h"
#include "TolvType/Kit/Mongol/mongol_vertical_paragraph.h"
#include "TolvType/Kit/Sheets/we_sheet_center.h"
#include "TolvType/Kit/we_button.h"
#include "TolvType/Ocr/batch_ocr_model.h"
#include "TolvType/Ocr/batch_ocr_view.h"
#include "TolvType/Settings/Window/titled_window.h"
#include "TolvType/Updater/updater_controller.h"
#include "TolvType/tests/Ocr/batch_ocr_job_fixture.h"
#include "TolvType/tests/Ocr/ocr_test_files.h"

namespace tolv::app {
namespace {

namespace fs = std::filesystem;
using State = BatchOcrPage::State;
using testing::JobPage;

const JobPage kPending{};
const JobPage kDone{true, State::succeeded(), "first text"};

// The controller over a saved job, with the application around it played
// by the test.
class BatchOcrWindowTest : public testing::BatchOcrJobTest {
 protected:
  // The callbacks capture the fixture, so a test can alter the members below after the controller
  // is made and the next call sees the new values. For the same reason the controller must not
  // outlive the fixture; the tests keep it in a local variable.
  std::unique_ptr<BatchOcrWindow> controller(const std::vector<JobPage>& pages, const std::string& language = "mvf") {
    BatchOcrWindow::Environment environment;
    environment.setActivationPolicy = [this](ActivationPolicy policy) { policies.push_back(policy); };
    environment.otherMainWindowVisible = [this] { return otherWindow; };
    environment.chooseFiles = [this] {
      ++chooserRuns;
      return chosenFiles;
    };
    environment.openOfflineSettings = [this] { ++settingsOpened; };
    return std::make_unique<BatchOcrWindow>(open(pages, language), std::move(environment));
  }

  // Policies are kept in call order, so a test can check the sequence and not just the last one.
  std::vector<ActivationPolicy> policies;
  bool otherWindow = false;
  int chooserRuns = 0;
  std::vector<fs::path> chosenFiles;
  int settingsOpened = 0;
};

TEST_F(BatchOcrWindowTest, TheFirstShowMakesTheWindowAndLaterShowsReuseIt) {
  const auto batch = controller({kDone});
  EXPECT_EQ(batch->window(), nullptr);
  batch->show();
  TitledWindow* window = batch->window();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->size(), QSize(BatchOcrWindow::kWidth, BatchOcrWindow::kHeight));
  EXPECT_EQ(window->minimumSize(), QSize(BatchOcrWindow::kMinimumWidth, BatchOcrWindow::kMinimumHeight));
  EXPECT_EQ(window->windowTitle().toStdString(), core::L10n::t("membership.batchOcr"));
  // The shown tab and the size are changed from their initial values, so finding them again after
  // reopening proves that closing hides the window and does not rebuild it.
  batch->view()->setShowingResult(true);
  window->resize(800, 600);
  ASSERT_TRUE(window->close());
  EXPECT_FALSE(window->isVisible());

  batch->show();
  EXPECT_EQ(batch->window(), window);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->size(), QSize(800, 600));
  EXPECT_TRUE(batch->view()->showingResult());
  window->close();
}

TEST_F(BatchOcrWindowTest, ClosingLeavesTheAccessoryPolicyOnlyWhenNoOtherWindowRemains) {
  for (const bool other : {false, true}) {
    SCOPED_TRACE(other);
    // Both rounds share one fixture, so the record of the first must go before the second.
    policies.clear();
    otherWindow = other;
    const auto batch = controller({});
    batch->show();
    batch->window()->close();
    // Showing asks for accessory. Closing adds prohibited if no other main window is visible;
    // otherwise the policy is left as it was.
    const std::vector<ActivationPolicy> expected =
        other ? std::vector{ActivationPolicy::accessory}
              : std::vector{ActivationPolicy::accessory, ActivationPolicy::prohibited};
    EXPECT_EQ(policies, expected);
  }
}

TEST_F(BatchOcrWindowTest, ClosingDuringARunStopsItAndKeepsTheWindow) {
  const auto batch = controller({kPending, kPending});
  batch->show();
  batch->model().start();
  ASSERT_TRUE(batch->model().running());
  // close() returns false because the window rejects the request and turns it into a cancel of the
  // run, leaving the window up with a disabled stopping button.
  EXPECT_FALSE(batch->window()->close());
  EXPECT_TRUE(batch->window()->isVisible());
  EXPECT_TRUE(batch->model().stopping());
  EXPECT_EQ(batch->view()->runButton()->text().toStdString(), core::L10n::t("batchOcr.stopping"));
  EXPECT_FALSE(batch->view()->runButton()->isEnabled());

  // The stop completes only once the model settles. No page may be left as recognizing then, and
  // the same close request is now accepted.
  ASSERT_TRUE(settle(batch->model()));
  for (const auto& page : batch->model().pages()) EXPECT_NE(page.state, State::recognizing());
  EXPECT_TRUE(batch->window()->close());
}

TEST_F(BatchOcrWindowTest, AnAccountChangeStopsTheRun) {
  const auto batch = controller({kPending});
  batch->show();
  batch->model().start();
  // The window listens for this on the local notification center, so posting it stands in for a
  // real account change. The run is already stopping when post returns.
  platform::NotificationCenter::local().post(std::string(core::AccountTokenStore::didChangeNotification), nullptr);
  EXPECT_TRUE(batch->model().stopping());
  ASSERT_TRUE(settle(batch->model()));
  batch->window()->close();
}

TEST_F(BatchOcrWindowTest, TheChooserRunsOnlyForAnIdleShownJob) {
  chosenFiles = {picture};
  const auto batch = controller({});
  // Without a window the call returns before the chooser is run, so the counter stays at 0
  // although a file is ready to be returned.
  batch->chooseFiles();
  EXPECT_EQ(chooserRuns, 0) << "before the window exists";
  batch->show();
  batch->chooseFiles();
  EXPECT_EQ(chooserRuns, 1);
  ASSERT_TRUE(batch->model().importing());
  // The import begun by the previous call is still going, so this one is dropped and the counter
  // stays at 1.
  batch->chooseFiles();
  EXPECT_EQ(chooserRuns, 1) << "while importing";
  ASSERT_TRUE(settle(batch->model()));
  EXPECT_EQ(batch->model().pages().size(), 1u);

  // An empty list is how a cancelled chooser looks. The chooser does run, so the counter moves to
  // 2, but no import begins.
  chosenFiles.clear();
  batch->chooseFiles();
  EXPECT_EQ(chooserRuns, 2);
  EXPECT_FALSE(batch->model().importing()) << "a cancelled chooser adds nothing";
  batch->window()->close();
}

TEST_F(BatchOcrWindowTest, ALanguageChangeAsksFirstOnlyWhenResultsWouldBeLost) {
  struct Case {
    const char* name;
    std::vector<JobPage> pages;
    bool asks;
  };
  // The question depends on included results alone. A finished page that is left out does not
  // trigger it, although it has a text.
  const Case cases[] = {
      {"no results", {kPending}, false},
      {"an excluded result", {{false, State::succeeded(), "kept"}}, false},
      {"a result", {kDone, kPending}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto batch = controller(c.pages);
    batch->show();
    BatchOcrView& view = *batch->view();
    view.pickLanguage("mn_cyrl");
    if (!c.asks) {
      EXPECT_EQ(batch->model().language(), "mn_cyrl");
      EXPECT_FALSE(view.sheetCenter().entry().has_value());
      batch->window()->close();
      continue;
    }
    // While the sheet is open the choice is only remembered: the model keeps its old language and
    // its results until the sheet is confirmed.
    EXPECT_EQ(batch->model().language(), "mvf");
    EXPECT_EQ(view.pendingLanguage(), "mn_cyrl");
    EXPECT_TRUE(view.sheetCenter().entry().has_value());
    view.cancelSheet();
    EXPECT_EQ(batch->model().language(), "mvf");
    EXPECT_EQ(batch->model().completed(), 1);

    view.pickLanguage("mn_cyrl");
    // This bypasses cancelSheet, yet the remembered language must go as well, or it would linger
    // after the sheet has gone.
    view.sheetCenter().close();  // Escape
    EXPECT_EQ(view.pendingLanguage(), std::nullopt);
    EXPECT_EQ(batch->model().language(), "mvf");

    view.pickLanguage("mn_cyrl");
    // Confirming switches the language and discards the results together, so completed falls from
    // 1 to 0.
    view.confirmSheet();
    EXPECT_EQ(batch->model().language(), "mn_cyrl");
    EXPECT_EQ(batch->model().completed(), 0);
    EXPECT_FALSE(view.sheetCenter().entry().has_value());
    batch->window()->close();
  }
}

TEST_F(BatchOcrWindowTest, RemovingAPageWithTextAsksFirst) {
  const auto batch = controller({kPending, kDone});
  batch->show();
  BatchOcrView& view = *batch->view();
  // The ids are copied up front because a removal shifts the positions: once the first page is
  // gone, the page with text sits at index 0.
  const std::string empty = batch->model().pages()[0].id;
  const std::string withText = batch->model().pages()[1].id;
  // A page without text goes at once, taking the list from two to one. The next removal leaves the
  // list unchanged until it is confirmed.
  view.removePage(empty);
  EXPECT_EQ(batch->model().pages().size(), 1u);
  view.removePage(withText);
  EXPECT_EQ(view.pendingRemoval(), withText);
  EXPECT_EQ(batch->model().pages().size(), 1u);
  view.confirmSheet();
  EXPECT_TRUE(batch->model().pages().empty());
  EXPECT_EQ(view.pendingRemoval(), std::nullopt);
  batch->window()->close();
}

TEST_F(BatchOcrWindowTest, CopyPutsTheResultOnTheClipboardUntilTheNextStart) {
  const auto batch = controller({kDone, kPending});
  batch->show();
  BatchOcrView& view = *batch->view();
  ASSERT_NE(view.copyButton(), nullptr);
  view.copyButton()->click();
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), batch->model().resultText());
  EXPECT_EQ(view.copyButton()->text().toStdString(), core::L10n::t("batchOcr.copied"));
  // Leaving a page out or taking it back does not reset the copied label. The page must be
  // included again before the click below, since without it no work is left and the run button
  // would be disabled.
  batch->model().include(batch->model().pages()[1].id, false);
  EXPECT_EQ(view.copyButton()->text().toStdString(), core::L10n::t("batchOcr.copied"));
  batch->model().include(batch->model().pages()[1].id, true);
  view.runButton()->click();
  // Starting a run clears the mark, since the text on the clipboard may no longer match the
  // result.
  EXPECT_FALSE(view.copied());
  ASSERT_TRUE(settle(batch->model()));
  batch->window()->close();
}

TEST_F(BatchOcrWindowTest, ExportWritesTheResultOrReportsTheFailure) {
  const auto batch = controller({kDone, {true, State::succeeded(), "ᠮᠣᠩᠭᠣᠯ"}});
  batch->show();
  BatchOcrView& view = *batch->view();
  const fs::path folder = testing::freshFolder("export");
  QString proposed;
  std::optional<fs::path> answer;
  // The callback replaces the save dialog. It captures answer by reference, so assigning it
  // between exports decides what the next dialog returns, and the empty optional means cancelled.
  view.setAskSavePath([&](const QString& name) {
    proposed = name;
    return answer;
  });

  view.exportText();
  EXPECT_EQ(proposed.toStdString(), core::L10n::t("batchOcr.exportName"));
  EXPECT_TRUE(testing::fileNames(folder).empty()) << "a cancelled export writes nothing";

  answer = folder / "out.txt";
  view.exportText();
  EXPECT_EQ(platform::readFile(folder / "out.txt"), batch->model().resultText());
  EXPECT_EQ(batch->model().error(), "");

  // The parent folder does not exist, so the write fails and the failure lands in the model's
  // error, which was still empty after the successful export.
  answer = folder / "missing" / "out.txt";
  view.exportText();
  EXPECT_NE(batch->model().error(), "");
  batch->window()->close();
}

TEST_F(BatchOcrWindowTest, ExactlyOnePrepareButtonShowsWhileTheLanguageHasNoModel) {
  // Cleared once for the whole table, as nothing in the loop refills it.
  available.clear();
  struct Case {
    const char* name;
    std::vector<JobPage> pages;
    bool inRunButton;
  };
  const Case cases[] = {
      {"no pages", {}, false},
      {"work left", {kPending}, true},
      {"all done", {kDone}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto batch = controller(c.pages);
    batch->show();
    BatchOcrView& view = *batch->view();
    // A job without pages has no run button, so the pointer is tested before its text is read.
    const bool runPrepares = view.runButton() != nullptr &&
                             view.runButton()->text().toStdString() == core::L10n::t("batchOcr.prepareOffline");
    EXPECT_EQ(runPrepares, c.inRunButton);
    // The two buttons exclude each other: the run button prepares while work is left, and
    // otherwise the bottom one exists.
    EXPECT_EQ(view.bottomPrepareButton() != nullptr, !c.inRunButton);
    (runPrepares ? view.runButton() : view.bottomPrepareButton())->click();
    // Whichever button is present leads to the same settings callback. The counter is set back to
    // 0 so that the next case again expects exactly one call.
    EXPECT_EQ(settingsOpened, 1);
    settingsOpened = 0;
    batch->window()->close();
  }
}

TEST_F(BatchOcrWindowTest, TraditionalMongolianResultsStandUpright) {
  struct Case {
    const char* name;
    std::string language;
    std::string text;
    bool vertical;
  };
  const Case cases[] = {
      {"traditional text", "mvf", "ᠮᠣᠩᠭᠣᠯ", true},
      {"traditional, nothing yet", "mvf", "", false},
      {"Cyrillic text", "mn_cyrl", "монгол", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty text goes with a pending page, so the case without a result is a job not yet run
    // and not a success with nothing in it.
    const JobPage page{true, c.text.empty() ? State::pending() : State::succeeded(), c.text};
    const auto batch = controller({page}, c.language);
    batch->show();
    batch->view()->setShowingResult(true);
    // The paragraph is a scroll area without a meta-object of its own.
    int paragraphs = 0;
    for (QScrollArea* area : batch->view()->findChildren<QScrollArea*>())
      paragraphs += dynamic_cast<MongolVerticalParagraph*>(area) != nullptr ? 1 : 0;
    // The vertical paragraph needs both the traditional language and some text; with no text the
    // label checked below takes its place, and Cyrillic text gets neither.
    EXPECT_EQ(paragraphs, c.vertical ? 1 : 0);
    bool placeholder = false;
    for (const WeText* label : batch->view()->findChildren<WeText*>())
      placeholder = placeholder || label->text().toStdString() == core::L10n::t("batchOcr.noResult");
    EXPECT_EQ(placeholder, c.text.empty());
    batch->window()->close();
  }
}

}  // namespace
}  // namespace tolv::app
