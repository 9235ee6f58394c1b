/*
 * Builds a small process tree and two application folders on disk, then asks Workspace which
 * applications run, which one a program belongs to and which entry an identifier names. The
 * fixture's Roots point at these folders, so a test fills them and may change the roots before it
 * constructs a Workspace from them. The last two tests use the static functions, which take the
 * system's roots from the environment and look up the application for a scheme.
 */
#include "Platform/Desktop/workspace.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Files/folders.h"

namespace tolv::platform {
namespace {

namespace fs = std::filesystem;

// A /proc of the test's own and two application folders, the user's first.
class WorkspaceTest : public ::testing::Test {
 protected:
  // The tree is named after the running test and emptied first, so neither another test nor an
  // earlier run can add processes or entries.
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    root = Folders::home() / "workspace" / test->name();
    fs::remove_all(root);
    roots.proc = root / "proc";
    roots.applicationFolders = {root / "user-apps", root / "system-apps"};
    // The process folders belong to the user who runs the test, so this value makes them count as
    // that user's processes.
    roots.user = ::getuid();
    roots.languages = {"zh-CN"};
    for (const auto& folder : roots.applicationFolders) fs::create_directories(folder);
    // A name in proc that is no number, as on a real system; listing processes has to pass over
    // it.
    fs::create_directories(roots.proc / "self");
  }

  void desktopFile(const fs::path& folder, const std::string& name, const std::string& body) {
    std::ofstream(folder / name) << "[Desktop Entry]\nType=Application\n" << body;
  }
  // The default name holds a space and parentheses, so stat reads "120 (x) (y) S 1 ...". The
  // parent is found correctly only by looking after the last closing parenthesis. An empty
  // executable leaves out the exe link.
  void process(int id, int parent, const std::string& executable, const std::string& comm = "x) (y") {
    const auto folder = roots.proc / std::to_string(id);
    fs::create_directories(folder);
    std::ofstream(folder / "stat") << id << " (" << comm << ") S " << parent << " 1 1 0 -1\n";
    if (!executable.empty()) fs::create_symlink(executable, folder / "exe");
  }

  fs::path root;
  Workspace::Roots roots;
};

TEST_F(WorkspaceTest, ListsEachInstanceOfTheUsersProgramsByProcessId) {
  desktopFile(roots.applicationFolders[0], "org.example.Term.desktop",
              "Name=Term\nName[zh_CN]=终端\nExec=/usr/bin/term-bin\n");
  desktopFile(roots.applicationFolders[1], "browser.desktop", "Name=Browser\nExec=browser %u\n");
  desktopFile(roots.applicationFolders[1], "agent.desktop", "Name=Agent\nExec=agent\nNoDisplay=true\n");
  process(300, 1, "/usr/lib/browser/browser");
  process(301, 300, "/usr/lib/browser/browser");  // a helper of the browser
  process(120, 1, "/usr/bin/term-bin");
  process(121, 1, "/usr/bin/term-bin");  // a second instance
  process(50, 1, "/usr/bin/agent");
  process(60, 1, "/usr/bin/daemon");

  // The order is numeric, 50, 60, 120, 121, 300, where sorting as text would put 120 first.
  // Process 301 is missing because its parent 300 runs the same program, while 121 stays because
  // its parent does not. The agent is named but not shown, and 60 has no entry at all.
  const std::vector<RunningApplication> expected{
      {"agent", "Agent", false},          {std::nullopt, std::nullopt, false},
      {"org.example.Term", "终端", true}, {"org.example.Term", "终端", true},
      {"browser", "Browser", true},
  };
  EXPECT_EQ(Workspace(roots).runningApplications(), expected);
}

TEST_F(WorkspaceTest, NamesTheApplicationOfAProgramAndTheProgramOfAProcess) {
  desktopFile(roots.applicationFolders[0], "org.example.Term.desktop", "Name=Term\nExec=/usr/bin/term-bin\n");
  desktopFile(roots.applicationFolders[1], "term-helper.desktop",
              "Name=Helper\nExec=term-bin --helper\nNoDisplay=true\n");
  process(120, 1, "/usr/bin/term-bin");
  // Its stat gives the name "daemon", which must not be taken for the program.
  process(130, 1, "", "daemon");
  const Workspace workspace(roots);
  // Both entries start term-bin; the one without NoDisplay is chosen.
  EXPECT_EQ(workspace.applicationStarting("term-bin"), "org.example.Term");
  EXPECT_EQ(workspace.applicationStarting("unknown"), std::nullopt);
  EXPECT_EQ(workspace.programOf(120), "term-bin");
  EXPECT_EQ(workspace.programOf(130), std::nullopt) << "no executable and no command line";
  EXPECT_EQ(workspace.programOf(999), std::nullopt) << "gone";
}

TEST_F(WorkspaceTest, TheFirstFolderAndAShownEntryWin) {
  // Both folders hold the same identifier, and the earlier folder hides the later one. The helper
  // starts the same program from that first folder, so only its NoDisplay makes it lose.
  desktopFile(roots.applicationFolders[0], "editor.desktop", "Name=Mine\nExec=editor\n");
  desktopFile(roots.applicationFolders[1], "editor.desktop", "Name=System\nExec=editor\n");
  desktopFile(roots.applicationFolders[0], "editor-helper.desktop",
              "Name=Helper\nExec=editor\nNoDisplay=true\n");
  process(10, 1, "/usr/bin/editor");

  const Workspace workspace(roots);
  const std::vector<RunningApplication> expected{{"editor", "Mine", true}};
  EXPECT_EQ(workspace.runningApplications(), expected);
  const auto installed = workspace.application("editor");
  ASSERT_TRUE(installed);
  EXPECT_EQ(installed->desktopFile, roots.applicationFolders[0] / "editor.desktop");
  EXPECT_EQ(installed->entry.name, "Mine");
}

TEST_F(WorkspaceTest, ProcessesOfAnotherUserAreLeftOut) {
  desktopFile(roots.applicationFolders[0], "editor.desktop", "Name=Editor\nExec=editor\n");
  process(10, 1, "/usr/bin/editor");
  // Changed after the process was made but before the Workspace is built, so the folder's owner no
  // longer matches.
  roots.user = ::getuid() + 1;
  EXPECT_TRUE(Workspace(roots).runningApplications().empty());
}

TEST_F(WorkspaceTest, FindsNoApplicationOutsideTheFolders) {
  desktopFile(roots.applicationFolders[0], "editor.desktop", "Name=Editor\nExec=editor\n");
  // This file sits just above the application folders, so "../outside" would reach it if the
  // identifier were simply joined to a folder.
  std::ofstream(root / "outside.desktop") << "[Desktop Entry]\nType=Application\nName=Outside\n";
  const Workspace workspace(roots);
  for (const auto* identifier : {"", "missing", "../outside", "sub/editor", ".editor"}) {
    EXPECT_FALSE(workspace.application(identifier)) << identifier;
  }
  // Shows that the lookup does work here, so the refusals above come from the identifiers.
  EXPECT_TRUE(workspace.application("editor"));
}

TEST(WorkspaceSystem, TheSystemRootsFollowTheDataFolders) {
  // The empty item between the two colons is dropped and adds no folder.
  setenv("XDG_DATA_DIRS", "/opt/share::/usr/share", 1);
  const auto roots = Workspace::systemRoots();
  unsetenv("XDG_DATA_DIRS");
  // The test run has to set XDG_DATA_HOME, because the path is built straight from getenv. The
  // user's folder comes before the shared ones.
  const std::vector<fs::path> expected{fs::path(getenv("XDG_DATA_HOME")) / "applications",
                                       "/opt/share/applications", "/usr/share/applications"};
  EXPECT_EQ(roots.applicationFolders, expected);
  EXPECT_EQ(roots.user, ::getuid());
  EXPECT_EQ(roots.proc, "/proc");
}

TEST(WorkspaceSystem, SchemesThatAreNotPlainAreNeverAsked) {
  // One is empty and the others hold a blank, a semicolon, capitals or a slash.
  for (const auto* scheme : {"", "mail to", "x;rm", "MAILTO", "a/b"}) {
    EXPECT_FALSE(Workspace::applicationForScheme(scheme)) << scheme;
  }
}

}  // namespace
}  // namespace tolv::platform
