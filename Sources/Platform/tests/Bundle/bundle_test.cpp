/*
 * Checks how a bundle is found and read: from a given folder, from an installed prefix, from the
 * folder named by TOLV_BUNDLE, from the build tree, and as the process-wide main bundle. Most
 * tests lay out small bundles under the application support folder and open them. The environment
 * variable and the main bundle are shared by the whole process, so tests that set the variable
 * unset it at their end.
 */
#include "Platform/Bundle/bundle.h"

#include <stdlib.h>

#include <fstream>

#include <gtest/gtest.h>

#include "Platform/Files/folders.h"

namespace tolv::platform {
namespace {

// Returns the Contents folder, which Bundle::open takes; a test that needs the ".app" folder
// itself uses parent_path.
std::filesystem::path makeBundle(const std::string& name, const std::string& info) {
  const auto contents = Folders::applicationSupport() / name / "Contents";
  std::filesystem::create_directories(contents / "Resources");
  // The temporary stream is closed at the end of this statement, so the text is in the file before
  // a test opens the bundle.
  std::ofstream(contents / "Info.json") << info;
  return contents;
}

TEST(Bundle, ReadsTextInformationAndIgnoresOtherKinds) {
  const auto contents = makeBundle("Texts.app", R"({"TolvEdition": "mongolian", "Number": 3, "CFBundleIdentifier": "a.b"})");
  const auto bundle = Bundle::open(contents);
  ASSERT_TRUE(bundle);
  EXPECT_EQ(bundle->infoString("TolvEdition"), "mongolian");
  // A number is not turned into text: the key reads as none, just like one that is missing.
  EXPECT_EQ(bundle->infoString("Number"), std::nullopt);
  EXPECT_EQ(bundle->infoString("Missing"), std::nullopt);
  EXPECT_EQ(bundle->identifier(), "a.b");
  EXPECT_EQ(bundle->resource("localization.tsv"), contents / "Resources" / "localization.tsv");
}

TEST(Bundle, RefusesMissingOrMalformedInformationWithTheReason) {
  struct Case {
    const char* name;
    const char* info;  // null: no Info.json at all
    const char* reason;
  };
  const Case cases[] = {
      {"Missing.app", nullptr, "cannot read the bundle information"},
      {"NotJson.app", "{not json", "is not a JSON object"},
      {"Array.app", "[1, 2]", "is not a JSON object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto contents = Folders::applicationSupport() / c.name / "Contents";
    std::filesystem::create_directories(contents);
    // Only the first case skips this, leaving a Contents folder without its information file.
    if (c.info != nullptr) std::ofstream(contents / "Info.json") << c.info;
    std::string error;
    EXPECT_FALSE(Bundle::open(contents, &error));
    // Looks for the reason anywhere in the message, which leaves room for details such as the
    // path.
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST(Bundle, BuildTreeLayoutHasItsProgramInMacOS) {
  struct Case {
    const char* name;
    const char* info;
    const char* program;
  };
  // The second case names its program with a number, which counts as no name, so the default
  // program name is used.
  const Case cases[] = {
      {"Named.app", R"({"CFBundleExecutable": "Other"})", "Other"},
      {"Unnamed.app", R"({"CFBundleExecutable": 7})", "TolvType"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto contents = makeBundle(c.name, c.info);
    const auto bundle = Bundle::open(contents);
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->executable(), contents / "MacOS" / c.program);
    EXPECT_EQ(bundle->resources(), contents / "Resources");
  }
}

// Installed for every user, the program lies in "<prefix>/lib/tolvtype" and
// finds its information and resources in "<prefix>/share/tolvtype"; any other
// folder is no installed program folder.
TEST(Bundle, InstalledProgramReadsItsBundleFromTheSharedDataFolder) {
  const auto prefix = Folders::applicationSupport() / "prefix";
  const auto data = prefix / "share" / "tolvtype";
  std::filesystem::create_directories(prefix / "lib" / "tolvtype");
  std::filesystem::create_directories(data / "packs");
  std::ofstream(data / "Info.json") << R"({"CFBundleIdentifier": "installed.bundle"})";
  // The second form ends in a slash, which makes the path's last component empty; it must still be
  // recognised as the same folder.
  for (const auto& folder : {prefix / "lib" / "tolvtype", prefix / "lib" / "tolvtype" / ""}) {
    SCOPED_TRACE(folder.string());
    std::string error;
    const auto bundle = Bundle::openInstalled(folder, &error);
    ASSERT_TRUE(bundle) << error;
    EXPECT_EQ(bundle->identifier(), "installed.bundle");
    EXPECT_EQ(bundle->contents(), data);
    EXPECT_EQ(bundle->resource("packs"), data / "packs");
    // The program stays in the lib folder although contents() is the shared data folder, unlike in
    // the build tree, where it lies inside the contents.
    EXPECT_EQ(bundle->executable(), prefix / "lib" / "tolvtype" / "TolvType");
  }

  struct Refusal {
    std::filesystem::path folder;
    std::string reason;
  };
  std::filesystem::create_directories(prefix / "lib" / "other");
  std::filesystem::create_directories(prefix / "bin");
  const auto empty = Folders::applicationSupport() / "empty";
  // The folder has the right shape but no shared data beside it, so the refusal must come from
  // reading the information, not from the folder's name.
  std::filesystem::create_directories(empty / "lib" / "tolvtype");
  const Refusal refusals[] = {
      {prefix / "lib" / "other", "is no installed program folder (<prefix>/lib/tolvtype)"},
      {prefix / "bin", "is no installed program folder"},
      {empty / "lib" / "tolvtype",
       "cannot read the bundle information " + (empty / "share" / "tolvtype" / "Info.json").string()},
  };
  for (const auto& refusal : refusals) {
    SCOPED_TRACE(refusal.folder.string());
    std::string error;
    EXPECT_FALSE(Bundle::openInstalled(refusal.folder, &error));
    EXPECT_NE(error.find(refusal.reason), std::string::npos) << error;
  }
}

TEST(Bundle, LocatesTheFolderNamedByTheEnvironment) {
  const auto contents = makeBundle("Env.app", R"({"CFBundleIdentifier": "env.bundle"})");
  // The variable may name either the bundle folder or the Contents folder inside it.
  for (const auto& named : {contents.parent_path(), contents}) {
    SCOPED_TRACE(named.string());
    // The last argument replaces a value that is already set, as the second round needs.
    setenv("TOLV_BUNDLE", named.c_str(), 1);
    std::string error;
    const auto bundle = Bundle::locate(&error);
    ASSERT_TRUE(bundle) << error;
    EXPECT_EQ(bundle->identifier(), "env.bundle");
  }
  unsetenv("TOLV_BUNDLE");
}

// A tool run from inside the build folder takes that build's bundle; one run
// from elsewhere, or told by TOLV_BUNDLE where to look, does not, and learns
// why not.
TEST(Bundle, ToolsRunFromTheBuildTreeTakeItsBundle) {
  const auto built = makeBundle("Built.app", R"({"CFBundleIdentifier": "built.bundle"})").parent_path();
  std::error_code ec;
  // On Linux this link names the running test program, which gives a real folder inside the build
  // tree.
  const auto executable = std::filesystem::read_symlink("/proc/self/exe", ec);
  ASSERT_FALSE(ec);
  // The variable decides before the build tree does, so it has to be out of the way for the first
  // two checks.
  unsetenv("TOLV_BUNDLE");
  std::string error;
  // Tries the program's own folder and the one above it, the latter written with a trailing dot,
  // which must not hinder the comparison of paths.
  for (const auto& folder : {executable.parent_path(), executable.parent_path().parent_path() / "."}) {
    SCOPED_TRACE(folder.string());
    const auto bundle = Bundle::locateForTool(folder, built, &error);
    ASSERT_TRUE(bundle) << error;
    EXPECT_EQ(bundle->identifier(), "built.bundle");
  }

  const auto elsewhere = Folders::applicationSupport() / "elsewhere";
  std::filesystem::create_directories(elsewhere);
  EXPECT_FALSE(Bundle::locateForTool(elsewhere, built, &error));
  EXPECT_NE(error.find("TOLV_BUNDLE is not set"), std::string::npos) << error;

  // This folder is never created. The tool's folder is one that found the built bundle above, so
  // the failure shows that the variable wins and that there is no falling back to the build.
  const auto missing = Folders::applicationSupport() / "Absent.app";
  setenv("TOLV_BUNDLE", missing.c_str(), 1);
  EXPECT_FALSE(Bundle::locateForTool(executable.parent_path(), built, &error));
  EXPECT_NE(error.find("cannot read the bundle information " + (missing / "Info.json").string()),
            std::string::npos)
      << error;
  unsetenv("TOLV_BUNDLE");
}

TEST(Bundle, MainBundleIsEmptyWhenNoneIsFoundAndCanBeReplaced) {
  // Has to come before installMain. Even with no bundle found, main() gives something that can be
  // asked and answers none.
  EXPECT_EQ(Bundle::main()->identifier(), std::nullopt);
  auto bundle = Bundle::open(makeBundle("Main.app", R"({"CFBundleIdentifier": "main.bundle"})"));
  ASSERT_TRUE(bundle);
  Bundle::installMain(*bundle);
  EXPECT_EQ(Bundle::main()->identifier(), "main.bundle");
}

TEST(Bundle, BuildTreeBundleHoldsTheInformationKeysAndTheLocalisationTable) {
  // The macro has to be defined by the build as the path of the bundle it made, so that bundle
  // must exist before this test runs.
  const auto bundle = Bundle::open(std::filesystem::path(TOLV_TEST_BUILD_BUNDLE) / "Contents");
  ASSERT_TRUE(bundle);
  EXPECT_EQ(bundle->identifier(), "cn.sarvelun.inputmethod.TolvType");
  EXPECT_EQ(bundle->infoString("InputMethodConnectionName"), "cn.sarvelun.inputmethod.TolvType_Connection");
  const auto edition = bundle->infoString("TolvEdition");
  // A missing key gives none, which equals neither text, so it fails here too.
  EXPECT_TRUE(edition == "full" || edition == "mongolian");
  EXPECT_TRUE(std::filesystem::is_regular_file(bundle->resource("localization.tsv")));
}

}  // namespace
}  // namespace tolv::platform
