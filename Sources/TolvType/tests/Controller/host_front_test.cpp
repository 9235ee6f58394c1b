// The controller before a host that does more itself, as the desktop's
// input-method bus does: it commits the marked text when the focus leaves,
// shows candidate lists in the desktop's panel, names its application, and
// sends keys that the user's own keyboard layout typed.
#include <unistd.h>

#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TolvCore/Session/input_session.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/Controller/candidate_window_choice.h"
#include "TolvType/Controller/client_application_names.h"
#include "TolvType/tests/Controller/controller_fixture.h"

namespace tolv::app::testing {
namespace {

namespace fs = std::filesystem;
using core::CandidateSkin;
using core::CandidateWindow;
using core::Language;
using core::SettingsKey;

// What "ab" types on the Cyrillic Mongolian keyboard.
const std::string kTypedAb = "йм";

using HostFrontTest = FieldControllerTest;

// The session must drop its composition without writing it, because the host has already put that
// text into the document. Three ways of ending are tried: deactivate, commitComposition and
// beginEditing with another field.
TEST_F(HostFrontTest, AHostThatCommitsTheMarkedTextItselfIsNotWrittenToWhenTheFocusLeaves) {
  field->commitsMarkedText = true;
  ASSERT_TRUE(type(id, "ab"));
  // The host commits the marked text in its own field and tells of the
  // focus change afterwards.
  field->endCompositionByHost();
  // The host's commit comes first and deactivate second; the session still holds "ab" as composing
  // text at this moment, so a plain commit here would double it.
  server->deactivate(id);
  EXPECT_FALSE(ctrl().session().hasComposing());
  EXPECT_EQ(field->text(), kTypedAb);
  EXPECT_TRUE(field->insertions().empty()) << "nothing is committed a second time";

  // The same when the host resets its field, or another field takes over.
  server->activate(id);
  ASSERT_TRUE(type(id, "ab"));
  field->endCompositionByHost();
  server->commitComposition(id);
  EXPECT_FALSE(ctrl().session().hasComposing());
  ASSERT_TRUE(type(id, "ab"));
  field->endCompositionByHost();
  auto other = std::make_shared<platform::ScriptedTextField>(queue);
  ASSERT_TRUE(ctrl().beginEditing(other, false));
  // One copy of the text for each of the three endings. Since insertions() stays empty, the copies
  // came from the host and not from the session.
  EXPECT_EQ(field->text(), kTypedAb + kTypedAb + kTypedAb);
  EXPECT_TRUE(field->insertions().empty());
  EXPECT_EQ(other->text(), "");
}

// Sends one and the same event, key 12 with the text "a", under two languages to show which half
// of it each layout reads.
TEST_F(HostFrontTest, PinyinReadsTheLetterTheKeyboardLayoutTypedAndOtherLayoutsTheKeysPlace) {
  // A French keyboard types "a" on the key a US keyboard has "q" on.
  const auto azertyA = key(12, "a");
  server->handle(id, azertyA);
  EXPECT_EQ(field->markedText(), "ф") << "Cyrillic Mongolian is laid out by key position";
  // Ends the Cyrillic composition, so that the text read after the language change comes from the
  // second key alone.
  ctrl().session().commitComposition(false);

  settings->setInputLanguage(Language::zh);
  // The new language is applied through the queue; it has to run before the key is sent, or the
  // key could still meet the old layout.
  queue.runPending();
  server->handle(id, azertyA);
  EXPECT_EQ(ctrl().session().composingText(), "a");
}

// The false from handle leaves the key to the client. The field therefore holds just the committed
// composition, and no "é", which the host would type itself after it.
TEST_F(HostFrontTest, AKeyOfNoPlaceCommitsTheCompositionAndReachesTheClient) {
  ASSERT_TRUE(type(id, "ab"));
  EXPECT_FALSE(server->handle(id, key(platform::InputMethodEvent::kUnplacedKey, "é")));
  EXPECT_EQ(field->text(), kTypedAb);
  EXPECT_FALSE(ctrl().session().hasComposing());
}

// Each situation starts from a plain one and changes as little as possible, so a differing answer
// can be put down to the changed field.
TEST(CandidateWindowChoice,
     TheOwnWindowShowsWhatAPanelCannotDrawAndWhereTheUserOrTheSessionWantsItWhereItCan) {
  struct Case {
    const char* name;
    CandidateWindowSituation situation;
    bool own;
  };
  // The plain situation: Chinese, the paper skin and a host that shows lists, so nothing but the
  // choice and the session type decides.
  const auto zh = [](CandidateWindow choice, bool wayland) {
    return CandidateWindowSituation{.choice = choice,
                                    .language = Language::zh,
                                    .skin = CandidateSkin::paper,
                                    .hostShowsLists = true,
                                    .waylandSession = wayland};
  };
  // The panel is chosen explicitly in this and the next two situations, so an own window there
  // results from the skin, the language or the lacking panel and overrides the user's choice.
  auto skinned = zh(CandidateWindow::desktopPanel, true);
  skinned.skin = CandidateSkin::starry;
  auto mongolian = zh(CandidateWindow::desktopPanel, true);
  mongolian.language = Language::mvf;
  auto noPanel = zh(CandidateWindow::desktopPanel, true);
  noPanel.hostShowsLists = false;
  // On X11 the automatic choice is the own window, as the second case shows; hostPanelPreferred
  // alone turns it to the panel.
  auto fcitx5 = zh(CandidateWindow::automatic, false);
  fcitx5.hostPanelPreferred = true;
  auto fcitx5OwnWindow = fcitx5;
  fcitx5OwnWindow.choice = CandidateWindow::ownWindow;
  // Here the language asks for the own window, but without a screen place for the caret the list
  // goes to the panel. The explicit choice of the own window below gives way in the same manner.
  auto mongolianOnKWin = fcitx5;
  mongolianOnKWin.language = Language::mvf;
  mongolianOnKWin.caretOnScreen = false;
  auto ownWindowOnKWin = fcitx5OwnWindow;
  ownWindowOnKWin.caretOnScreen = false;
  auto nowhereOnKWin = mongolianOnKWin;
  nowhereOnKWin.hostShowsLists = false;
  auto mongolianWithoutX = mongolian;
  mongolianWithoutX.ownWindowMayShow = false;
  auto skinnedWithoutX = skinned;
  skinnedWithoutX.ownWindowMayShow = false;
  auto ownChosenWithoutX = zh(CandidateWindow::ownWindow, true);
  ownChosenWithoutX.ownWindowMayShow = false;
  auto nothingWithoutX = noPanel;
  nothingWithoutX.ownWindowMayShow = false;
  // The expected answers fit one order of precedence. A host that shows no lists gives the own
  // window, even where that may not show. Next, a missing caret place or an own window that may
  // not show gives the panel. Then the language, the skin and the explicit choice count, and last,
  // for the automatic choice, the host's preference and the session type.
  const Case cases[] = {
      {"automatic on Wayland", zh(CandidateWindow::automatic, true), false},
      {"automatic on X11", zh(CandidateWindow::automatic, false), true},
      {"the panel chosen on X11", zh(CandidateWindow::desktopPanel, false), false},
      {"the own window chosen on Wayland", zh(CandidateWindow::ownWindow, true), true},
      {"a skin", skinned, true},
      {"traditional Mongolian columns", mongolian, true},
      {"no panel to show the list", noPanel, true},
      {"automatic on fcitx5 on X11", fcitx5, false},
      {"the own window chosen on fcitx5", fcitx5OwnWindow, true},
      {"traditional Mongolian where the caret is on no screen place", mongolianOnKWin, false},
      {"the own window chosen where the caret is on no screen place", ownWindowOnKWin, false},
      {"the host showing no list where the caret is on no screen place", nowhereOnKWin, true},
      {"traditional Mongolian where no own window can show", mongolianWithoutX, false},
      {"a skin where no own window can show", skinnedWithoutX, false},
      {"the own window chosen where none can show", ownChosenWithoutX, false},
      {"neither a panel nor an own window", nothingWithoutX, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(showsCandidatesInOwnWindow(c.situation), c.own);
  }
}

// Resolves names against a scratch folder that stands in for the process table and the application
// folders, so the programs installed on the machine have no influence.
TEST(ClientApplicationNames, NamesTheDesktopFileOfTheProgramElseTheProgramOrTheFocusedOne) {
  QTemporaryDir scratch;
  const fs::path root(scratch.path().toStdString());
  platform::Workspace::Roots roots;
  roots.proc = root / "proc";
  roots.applicationFolders = {root / "applications"};
  // The process folders made below belong to the user who runs the test, the same user the roots
  // name.
  roots.user = ::getuid();
  fs::create_directories(roots.applicationFolders[0]);
  std::ofstream(roots.applicationFolders[0] / "org.example.Term.desktop")
      << "[Desktop Entry]\nType=Application\nName=Term\nExec=/usr/bin/term-bin\n";
  // Lays out a process as Linux does under /proc: a stat line and an exe link to the program. The
  // link's target need not exist, since create_symlink does not check it.
  const auto process = [&](pid_t id, const std::string& executable) {
    fs::create_directories(roots.proc / std::to_string(id));
    std::ofstream(roots.proc / std::to_string(id) / "stat") << id << " (x) S 1 1 1 0 -1\n";
    fs::create_symlink(executable, roots.proc / std::to_string(id) / "exe");
  };
  process(FakeApplicationFocus::kEditor, "/usr/bin/editor");
  // The browser's process runs term-bin, the program in the Exec line above, so its id leads to
  // org.example.Term by way of the exe link.
  process(FakeApplicationFocus::kBrowser, "/usr/bin/term-bin");
  FakeApplicationFocus focus;
  ClientApplicationNames names(platform::Workspace(roots), focus);

  EXPECT_EQ(names.identify("term-bin"), "org.example.Term");
  EXPECT_EQ(names.identify("tolv-editor"), "tolv-editor") << "a program without a desktop file";
  focus.front = FakeApplicationFocus::kBrowser;
  EXPECT_EQ(names.identify(""), "org.example.Term") << "the program of the focused window";
  focus.front = FakeApplicationFocus::kEditor;
  EXPECT_EQ(names.identify(""), "editor");
  // With neither a name from the client nor a focused window there is nothing to look up, and the
  // answer is empty instead of a guess.
  focus.front.reset();
  EXPECT_EQ(names.identify(""), "");
}

}  // namespace
}  // namespace tolv::app::testing
