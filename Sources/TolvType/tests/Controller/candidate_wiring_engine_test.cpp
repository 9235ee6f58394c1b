/*
 * Runs the controller, session and engine together on language folders linked from the build, and
 * checks where candidates appear: in the program's own panel or in a list the text field shows. A
 * test types through the server, then runs the manual queue until the session has no pending
 * query. A choice goes back as a mouse click on the panel or as a list action sent to the server,
 * and the outcome is read from the session and the field. Without the built folders the tests are
 * skipped. The last test needs no controller: it asks a registry's engine through a proxy.
 */
#include <chrono>
#include <thread>

#include <gtest/gtest.h>
#include <QTest>

#include "TolvCore/Base/l10n.h"
#include "TolvCore/Registry/engine_registry.h"
#include "TolvCore/Session/input_session.h"
#include "TolvType/CandidatePanel/candidate_content_view.h"
#include "TolvType/Controller/engine_proxy.h"
#include "TolvType/Hud/language_hint_pill.h"
#include "TolvType/tests/Controller/controller_fixture.h"

namespace tolv::app::testing {
namespace {

namespace fs = std::filesystem;
using core::Language;

// The build passes this path in as a macro. The folders below it may be missing, so tests look
// before they use them.
const fs::path kLangdata = TOLV_TEST_LANGDATA;

// A controller typing Cyrillic Mongolian on the engine of the language
// folder the build made, showing its candidates in a real panel.
class CandidateWiringTest : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    // The skip returns here, before anything is connected: field is still null and id still 0.
    if (!fs::exists(kLangdata / "mn_cyrl")) GTEST_SKIP() << "the language folders were not built";
    useLanguage(Language::mnCyrl);
    id = connect(field);
    server->activate(id);
  }
  // Types in `language` from now on, on the engine of its built folder.
  void useLanguage(Language language) {
    const std::string code(core::languageCode(language));
    // The fixture's preparePack looks for this folder and answers "no pack" without it, so the
    // links have to be in place before the language changes.
    const auto pack = packs() / code;
    // Switching back to a language finds its folder and links nothing, since create_symlink throws
    // on a name that exists.
    if (!fs::exists(pack)) {
      fs::create_directories(pack);
      // The folder itself is real and only its entries are links, so a new file written beside
      // them lands in the scratch folder and not in the build.
      for (const auto& entry : fs::directory_iterator(kLangdata / code))
        fs::create_symlink(entry.path(), pack / entry.path().filename());
    }
    settings->setInputLanguage(language);
    queue.runPending();
  }
  TolvInputController& ctrl() { return controller(id); }
  // Types and waits until the session shows a list for the last key.
  void typeAndShow(std::string_view letters) {
    ASSERT_TRUE(type(id, letters));
    // This limit is in real time, unlike the manual queue's clock. The short sleep gives work
    // outside the queue time to finish, and the deadline keeps a query that is never answered from
    // hanging the run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (ctrl().session().pendingQuery() != nullptr && std::chrono::steady_clock::now() < deadline) {
      queue.runPending();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The loop can end with work still queued, so the queue runs once more before the list is
    // read.
    queue.runPending();
    ASSERT_FALSE(ctrl().session().candidates().empty()) << "no candidates for " << letters;
  }
  // Presses and releases the mouse on the shown candidate at `index`.
  void clickCandidate(int index) {
    auto& content = panel->content();
    content.grab();  // lays the candidates out as they are drawn
    const auto& boxes = content.state().hitBoxes;
    ASSERT_LT(static_cast<std::size_t>(index), boxes.size());
    // In a view 40 high, a box centred at y 12 is clicked at y 28. The int casts drop any
    // fraction.
    const QPointF centre = boxes[static_cast<std::size_t>(index)].center();
    // Hit boxes count y upwards, the widget downwards.
    QTest::mouseClick(&content, Qt::LeftButton, {},
                      QPoint(int(centre.x()), int(content.height() - centre.y())));
  }

  std::shared_ptr<platform::ScriptedTextField> field;
  platform::InputMethodServer::ConnectionId id = 0;
};

TEST_F(CandidateWiringTest, CandidatesShowAtTheCaretAndTheirFramesGoBackToTheSession) {
  typeAndShow("bky");
  EXPECT_TRUE(panelVisible());
  // Two empty lists would also be equal, so this check has to stand beside the next one.
  EXPECT_FALSE(ctrl().session().candidateFrames().empty());
  EXPECT_EQ(ctrl().session().candidateFrames(), panel->content().candidateFrames());
  EXPECT_FALSE(ctrl().session().candidatePageRanges().empty()) << "pages were measured by the panel";
}

TEST_F(CandidateWiringTest, AClickOnACandidateFrameCommitsThatCandidate) {
  typeAndShow("bky");
  // Read before the click, because the commit ends the composition these candidates belong to.
  const auto shown = ctrl().session().visibleCandidates();
  ASSERT_GE(shown.size(), 2u);
  // Index 1 and not 0, so that code which commits the first candidate whatever was clicked fails
  // the test.
  clickCandidate(1);
  EXPECT_FALSE(ctrl().session().hasComposing());
  EXPECT_TRUE(field->text().starts_with(shown[1].word)) << field->text();
}

TEST_F(CandidateWiringTest, AClickOnAListThatWasReplacedSelectsNothing) {
  typeAndShow("bk");
  // A copy of the callback the panel held for the list of "bk". The next key replaces that list,
  // and calling the copy then acts as a click that arrives too late.
  const auto staleSelect = panel->content().state().onSelect;
  typeAndShow("y");
  staleSelect(0);
  EXPECT_TRUE(ctrl().session().hasComposing());
  EXPECT_EQ(field->insertions().size(), 0u);
}

TEST_F(CandidateWiringTest, UnlearningAWordFlashesItsHintAndLogsItsLength) {
  typeAndShow("bky");
  const auto word = ctrl().session().visibleCandidates().front().word;
  // Empties the recorded log, so that logged() below finds only what the unlearning wrote.
  log->take();
  panel->content().state().onUnlearn(0);
  ASSERT_NE(hintBar->pill(), nullptr);
  EXPECT_EQ(hintBar->pill()->text(), core::L10n::t("candidate.unlearn.item", word));
  // The log counts code points, not bytes: a Cyrillic word of three letters takes 6 bytes in UTF-8
  // and has to be logged as 3. The exact match below also shows that the message holds the length
  // and not the word.
  const auto characters = QString::fromStdString(word).toUcs4().size();
  EXPECT_EQ(logged("unlearn"),
            std::vector<std::string>{"unlearn 已生效(" + std::to_string(characters) + " 字)"});
}

TEST_F(CandidateWiringTest, SecureInputOrAnEmptyListHidesThePanel) {
  typeAndShow("bky");
  ASSERT_TRUE(panelVisible());
  // Ending the composition empties the list. The second half then types afresh, so that secure
  // input has a visible panel to hide.
  ctrl().session().commitComposition(false);
  EXPECT_FALSE(panelVisible());

  typeAndShow("bky");
  server->setSecureInput(true);
  // The panel is looked at only after a key has been handled with secure input on.
  server->handle(id, letter('a'));
  EXPECT_FALSE(panelVisible());
}

// The same before a host that shows candidates itself, as the desktop's
// panel does, with the panel chosen in the settings.
class HostCandidateListTest : public CandidateWiringTest {
 protected:
  void SetUp() override {
    CandidateWiringTest::SetUp();
    // A skip in the base SetUp() returns from that function only, so without this check the next
    // line would use a null field.
    if (IsSkipped()) return;
    field->showsLists = true;
    settings->set(core::SettingsKey::candidateWindow, core::CandidateWindow::desktopPanel);
    // Whatever the changed setting queued is done before a test types.
    queue.runPending();
  }
  // The rows of the host's list as words.
  std::vector<std::string> hostRows() const {
    // No list on the host reads as no rows, so a test can compare without a null check.
    return field->shownList ? field->shownList->candidates : std::vector<std::string>{};
  }
};

TEST_F(HostCandidateListTest, EveryPageGoesToTheHostInPagesOfNineAndTheOwnWindowStaysHidden) {
  typeAndShow("b");
  // A reference, so each read below sees the session as the last action left it.
  const auto& session = ctrl().session();
  ASSERT_GT(session.candidates().size(), 9u) << "the test needs a second page";
  ASSERT_TRUE(field->shownList);
  EXPECT_FALSE(panelVisible());
  std::vector<std::string> words;
  for (const auto& candidate : session.candidates()) words.push_back(candidate.displayText());
  EXPECT_EQ(hostRows(), words) << "the pages around the shown one tell the host there are more";
  EXPECT_EQ(field->shownList->pageSize, 9);
  EXPECT_EQ(field->shownList->cursor, 0);
  EXPECT_TRUE(field->shownList->cursorVisible);
  EXPECT_FALSE(field->shownList->vertical);
  EXPECT_EQ(field->shownList->labels,
            (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9"}));
  ASSERT_FALSE(session.candidatePageRanges().empty());
  EXPECT_EQ(session.candidatePageRanges().front().count(), 9);

  using Kind = platform::HostCandidateAction::Kind;
  // The host's cursor is a position in the whole list. The page turn takes it from 0 to 9 and one
  // step on to 10. Turning back lands on 0, the first row of the page, and not on 1, the same
  // place within the page.
  server->candidateListAction(id, {Kind::pageNext});
  EXPECT_EQ(session.pageStart(), 9);
  EXPECT_EQ(field->shownList->cursor, 9) << "the host shows the page of its cursor";
  server->candidateListAction(id, {Kind::cursorNext});
  EXPECT_EQ(field->shownList->cursor, 10);
  server->candidateListAction(id, {Kind::pagePrevious});
  EXPECT_EQ(field->shownList->cursor, 0);

  const std::string chosen = words[1];
  queue.advance(std::chrono::seconds(1));  // the button that turned the page is up
  server->candidateListAction(id, {Kind::choose, 1});
  EXPECT_FALSE(session.hasComposing());
  EXPECT_TRUE(field->text().starts_with(chosen)) << field->text();
  EXPECT_FALSE(field->shownList) << "an empty list hides the host's";
}

TEST_F(HostCandidateListTest, WhileMoreCanComeARowBeyondTheLastFullPageOffersTheNextPage) {
  // The base SetUp() looked for the Mongolian folder only, so the Chinese one needs a check of its
  // own before useLanguage() lists it.
  if (!fs::exists(kLangdata / "zh")) GTEST_SKIP() << "the Chinese language folder was not built";
  useLanguage(Language::zh);
  const auto& session = ctrl().session();
  using Kind = platform::HostCandidateAction::Kind;
  typeAndShow("nihao");
  // Pinyin candidates come a page at a time: the host's arrows need a row
  // beyond what was fetched on every page, never one on the shown page.
  for (int page = 0; page < 3; ++page) {
    SCOPED_TRACE("page " + std::to_string(page + 1));
    ASSERT_TRUE(session.candidateHasMore()) << "the test needs more candidates than fetched";
    ASSERT_TRUE(field->shownList);
    const auto& rows = field->shownList->candidates;
    EXPECT_EQ(field->shownList->cursor, page * 9);
    // The session's own list does not hold the extra row; it exists only in what the host is
    // given.
    ASSERT_EQ(rows.size(), session.candidates().size() + 1);
    // With 9 candidates fetched the host gets 10 rows, and 10 % 9 is 1; with 18 it gets 19, again
    // 1. Any other remainder would mean that the fetched candidates stop inside a page and the
    // extra row shows up among them.
    EXPECT_EQ(rows.size() % 9, 1u) << "the extra row starts a page of its own";
    EXPECT_EQ(rows.back(), "…");
    EXPECT_EQ(field->shownList->labels.size(), 9u);
    server->candidateListAction(id, {Kind::pageNext});
    queue.advance(std::chrono::seconds(1));
    // type() returns true for no letters, so this call only waits for the next page to arrive.
    typeAndShow("");
  }
}

TEST_F(HostCandidateListTest, TheReleaseOfTheButtonThatTurnedThePageChoosesNothing) {
  typeAndShow("b");
  const auto& session = ctrl().session();
  ASSERT_GT(session.candidates().size(), 9u) << "the test needs a second page";
  using Kind = platform::HostCandidateAction::Kind;
  // GNOME turns the page as its arrow goes down and reports the release as
  // a click on the row the new page put there.
  server->candidateListAction(id, {Kind::pageNext});
  // No manual time has passed since the page turned, so this choice counts as the release of the
  // button and is dropped.
  server->candidateListAction(id, {Kind::choose, 3});
  EXPECT_TRUE(session.hasComposing()) << field->text();
  EXPECT_EQ(session.pageStart(), 9);
  // A click of its own, on the page turned to, chooses.
  const std::string chosen = session.visibleCandidates()[2].word;
  // Still no time has passed: one release is swallowed per page turn, and the next choice counts.
  // The index is one into the visible candidates of the shown page, not into the whole list.
  server->candidateListAction(id, {Kind::choose, 2});
  EXPECT_FALSE(session.hasComposing());
  EXPECT_TRUE(field->text().starts_with(chosen)) << field->text();

  // A click that comes once the button is long up is the user's.
  typeAndShow("b");
  server->candidateListAction(id, {Kind::pageNext});
  // With a second between them, the first choice after the turn counts, and nothing is dropped.
  queue.advance(std::chrono::seconds(1));
  const std::string later = session.visibleCandidates()[0].word;
  server->candidateListAction(id, {Kind::choose, 0});
  EXPECT_FALSE(session.hasComposing());
  // The field still holds the word chosen earlier, so the new one is looked for anywhere in the
  // text and not at its start.
  EXPECT_NE(field->text().find(later), std::string::npos) << field->text();
}

TEST_F(HostCandidateListTest, TheVerticalLayoutShowsAColumnWhoseArrowsMoveTheHighlight) {
  settings->set(core::SettingsKey::candidateLayout, core::CandidateLayout::vertical);
  queue.runPending();
  typeAndShow("bky");
  ASSERT_TRUE(field->shownList);
  EXPECT_TRUE(field->shownList->vertical);
  // With a single candidate the highlight would have nowhere to go.
  ASSERT_GE(ctrl().session().visibleCandidates().size(), 2u);
  server->candidateListAction(id, {platform::HostCandidateAction::Kind::cursorNext});
  EXPECT_EQ(ctrl().session().grabbedIndex(), 1);
  EXPECT_EQ(field->shownList->cursor, 1);
}

TEST_F(HostCandidateListTest, TheOwnWindowShowsWhenChosenOrWhereTheHostShowsNoLists) {
  settings->set(core::SettingsKey::candidateWindow, core::CandidateWindow::ownWindow);
  queue.runPending();
  typeAndShow("bky");
  EXPECT_TRUE(panelVisible());
  EXPECT_FALSE(field->shownList);

  // Ends the open composition, so that the second half starts with nothing on show.
  ctrl().session().commitComposition(false);
  settings->set(core::SettingsKey::candidateWindow, core::CandidateWindow::desktopPanel);
  // The setting now asks for the desktop's list but the field shows none, so the own window has to
  // step in.
  field->showsLists = false;
  queue.runPending();
  typeAndShow("bky");
  EXPECT_TRUE(panelVisible());
  EXPECT_FALSE(field->shownList);
}

TEST_F(HostCandidateListTest, SecureInputHidesTheHostsList) {
  typeAndShow("bky");
  // Without a list up at this point the last check would prove nothing.
  ASSERT_TRUE(field->shownList);
  server->setSecureInput(true);
  server->handle(id, letter('a'));
  EXPECT_FALSE(field->shownList);
}

TEST(EngineProxyOnBuiltData, ForwardsToTheEngineTheRegistryHasLoadedNow) {
  if (!fs::exists(kLangdata / "mn_cyrl")) GTEST_SKIP() << "the language folders were not built";
  QTemporaryDir scratch;
  const fs::path root(scratch.path().toStdString());
  fs::create_directories(root / "packs" / "mn_cyrl");
  for (const auto& entry : fs::directory_iterator(kLangdata / "mn_cyrl"))
    fs::create_symlink(entry.path(), root / "packs" / "mn_cyrl" / entry.path().filename());
  // Locals are destroyed in reverse order, so the center and the queue outlive the settings and
  // the registry that are given pointers to them. The scratch folder, declared earlier still, goes
  // last.
  platform::NotificationCenter center;
  platform::ManualScheduler queue;
  auto settings = std::make_shared<core::ImeSettings>(platform::UserDefaults::atFile(root / "defaults.json"),
                                                      false, &center);
  auto collaborators = core::EngineRegistry::Collaborators::standard();
  // The folder is linked already, so there is nothing to prepare and success is returned at once.
  collaborators.preparePack = [](Language) -> core::Result<void, std::string> { return {}; };
  collaborators.configureOverlays = [](core::EngineHandle&) {};
  auto registry =
      core::EngineRegistry::make(root / "packs", std::move(collaborators),
                                 {.settings = settings, .mainQueue = &queue, .notificationCenter = &center});
  EngineProxy proxy(Language::mnCyrl, registry);
  EXPECT_FALSE(proxy.isReadyForSynchronousQuery()) << "nothing is loaded yet";
  // Asking for words is what loads the engine: the proxy is not ready before this call and is
  // ready after it, with no turn of the queue between.
  const auto words = proxy.complete("сай", {}, 5);
  ASSERT_FALSE(words.empty());
  EXPECT_TRUE(proxy.isReadyForSynchronousQuery());
  EXPECT_NE(proxy.queryModelIdentity(), std::nullopt);
  EXPECT_EQ(proxy.chineseInputAssets(), nullptr);

  // Closed and loaded again: the same proxy reaches the new engine.
  registry->retain({});
  // An empty set keeps no engine, so the proxy is back where it began.
  EXPECT_FALSE(proxy.isReadyForSynchronousQuery());
  // This call loads the engine again, and the answer has to equal the first one.
  EXPECT_EQ(proxy.complete("сай", {}, 5), words);
}

}  // namespace
}  // namespace tolv::app::testing
