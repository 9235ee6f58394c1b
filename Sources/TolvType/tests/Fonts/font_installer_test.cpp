/*
 * Exercises the copying of a bundle's fonts into the user's font folder. Each installer test fills
 * a throwaway bundle with files, runs the installer against a scripted answer and a fake
 * registrar, then checks the result lists, the summary text, the files on disk and the prompted
 * setting. The fixture starts each test with a fresh bundle and no user font folder, and files
 * have to be shipped before the install call that should see them. The last test leaves the
 * installer out and hands a real font to the fontconfig registrar.
 */
#include "TolvType/Fonts/font_installer.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QFontDatabase>

#include "Platform/Bundle/bundle.h"
#include "Platform/Files/folders.h"
#include "Platform/Fonts/user_font_registrar.h"
#include "Platform/tests/Files/test_files.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/tests/settings_fixture.h"

namespace tolv::app {
namespace {

using core::SettingsKey;
using Names = std::vector<std::string>;

// Real fonts from the bundle that the build makes; its path comes in as a macro. Only the
// fontconfig test needs them, since the other tests ship small text files that are merely named
// like fonts.
const std::filesystem::path kBuildFonts =
    std::filesystem::path(TOLV_TEST_BUILD_BUNDLE) / "Contents/Resources/Fonts";

// Stands in for fontconfig: it notes the files and the wait of a call and returns a preset outcome
// at once. The outcome is read at call time, so a test can change it between two installs.
class FakeRegistrar final : public platform::UserFontRegistrar {
 public:
  Outcome registerFonts(const std::vector<std::filesystem::path>& files,
                        std::chrono::milliseconds wait) override {
    calls.push_back(files);
    lastWait = wait;
    return outcome;
  }
  // Finished without errors unless a test says otherwise; {false, {}} plays a registration that
  // ran out of time.
  Outcome outcome{true, {}};
  std::vector<std::vector<std::filesystem::path>> calls;
  std::chrono::milliseconds lastWait{};
};

using platform::testing::contents;

class FontInstallerTest : public core::testing::SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    // The language is shared by the whole process and the expected texts are Chinese, so it is set
    // before each test and put back in TearDown for the tests that follow.
    core::L10n::apply(core::UiLanguage::zh);
    userFonts = FontInstaller::userFontsDirectory();
    // Starting without the folder makes the installer create it. Tests that need a font already
    // present create the folder themselves.
    std::filesystem::remove_all(userFonts);
    const auto contents = platform::Folders::applicationSupport() / "Fonts.app" / "Contents";
    // The parent of Contents is Fonts.app, so the whole earlier bundle goes, with any font a
    // previous test shipped into it.
    std::filesystem::remove_all(contents.parent_path());
    fonts = contents / "Resources" / "Fonts";
    std::filesystem::create_directories(fonts);
    std::ofstream(contents / "Info.json") << "{}";
    bundle = platform::Bundle::open(contents);
    // install() dereferences the bundle, so a failed open has to stop here; a fatal failure in
    // SetUp keeps the test body from running.
    ASSERT_TRUE(bundle);
  }
  void TearDown() override {
    core::L10n::apply(core::UiLanguage::zh);
    SettingsTest::TearDown();
  }

  // The content carries the file's own name, so "font a.otf" in the user folder proves which
  // source was copied. The temporary stream closes at the end of the statement, which puts the
  // text on disk before the installer reads it.
  void ship(const std::string& name) { std::ofstream(fonts / name) << "font " << name; }

  // Runs the installer with confirmation requested. The callback records the question before it
  // answers, so the size of asked tells how often the user was asked, even after a refusal.
  FontInstaller::Result install(bool answer = true) {
    FontInstaller::Services services{[this, answer](const ConfirmQuestion& request) {
                                       asked.push_back(request);
                                       return answer;
                                     },
                                     registrar, *settings};
    return FontInstaller::installBundledFonts(true, *bundle, services);
  }

  std::filesystem::path userFonts;
  std::filesystem::path fonts;
  std::optional<platform::Bundle> bundle;
  FakeRegistrar registrar;
  std::vector<ConfirmQuestion> asked;
};

TEST_F(FontInstallerTest, UserFontsFolderIsTheOneFontconfigReads) {
  EXPECT_EQ(FontInstaller::userFontsDirectory(), std::filesystem::path(getenv("XDG_DATA_HOME")) / "fonts");
}

TEST_F(FontInstallerTest, ListsShippedFontsByNameWhateverTheirOrderOnDisk) {
  // Shipped out of order and mixed with two files of other types: readme.txt and d.woff must drop
  // out, while c.TTC shows that an upper-case extension still counts.
  for (const char* name : {"c.TTC", "readme.txt", "b.ttf", "a.otf", "d.woff"}) ship(name);
  Names names;
  for (const auto& font : FontInstaller::bundledFontURLs(*bundle)) names.push_back(font.filename().string());
  EXPECT_EQ(names, (Names{"a.otf", "b.ttf", "c.TTC"}));
}

TEST_F(FontInstallerTest, CopiesWhatIsMissingAndSummarises) {
  for (const char* name : {"c.TTC", "b.ttf", "a.otf"}) ship(name);
  std::filesystem::create_directories(userFonts);
  // A file of the same name but with other content, so that the check further down can tell an
  // untouched file from an overwritten one.
  std::ofstream(userFonts / "c.TTC") << "the user's own";

  const auto result = install();

  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].title, "安装内置民族文字体到系统");
  // The question lists all three shipped fonts, including c.TTC, which is already there and will
  // not be copied.
  EXPECT_EQ(asked[0].message,
            "将随附的蒙、藏、维、哈字体安装到当前用户字体库，改善其他软件显示\n\n· a.otf\n· b.ttf\n· c.TTC");
  EXPECT_EQ(asked[0].confirm, "安装");
  EXPECT_EQ(asked[0].cancel, "取消");
  EXPECT_EQ(result.installed, (Names{"a.otf", "b.ttf"}));
  EXPECT_EQ(result.alreadyPresent, (Names{"c.TTC"}));
  EXPECT_TRUE(result.failed.empty());
  EXPECT_FALSE(result.cancelled);
  EXPECT_EQ(result.message(), "已安装 2 个: a.otf, b.ttf; 已存在 1 个");
  EXPECT_EQ(contents(userFonts / "a.otf"), "font a.otf");
  EXPECT_EQ(contents(userFonts / "c.TTC"), "the user's own");
  // The mask drops the file-type bits from the mode and leaves the permissions: the owner may
  // write, everyone may read.
  struct stat info {};
  ASSERT_EQ(stat((userFonts / "b.ttf").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
  // One call carries both new copies, by their paths in the user folder and not in the bundle. The
  // font that was already present is not registered again.
  EXPECT_EQ(registrar.calls,
            (std::vector<std::vector<std::filesystem::path>>{{userFonts / "a.otf", userFonts / "b.ttf"}}));
  EXPECT_EQ(registrar.lastWait, std::chrono::seconds(5));
  EXPECT_TRUE(settings->get(SettingsKey::fontInstallPrompted));
  // Goes by what is in the user folder, so the user's own c.TTC counts as installed although
  // nothing was copied for it.
  EXPECT_EQ(FontInstaller::installedNames(*bundle), (Names{"a.otf", "b.ttf", "c.TTC"}));
  // No temporary file is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(userFonts), {}), 3);
}

TEST_F(FontInstallerTest, SummaryFollowsTheInterfaceLanguage) {
  for (const char* name : {"a.ttf", "b.ttf"}) ship(name);
  std::filesystem::create_directories(userFonts);
  std::ofstream(userFonts / "b.ttf") << "old";
  core::L10n::apply(core::UiLanguage::en);
  EXPECT_EQ(install().message(), "Installed 1: a.ttf; 1 already present");
}

TEST_F(FontInstallerTest, WithEverythingPresentNothingIsCopiedOrRegistered) {
  ship("a.ttf");
  std::filesystem::create_directories(userFonts);
  std::ofstream(userFonts / "a.ttf") << "old";
  const auto result = install();
  EXPECT_EQ(result.message(), "已存在 1 个");
  EXPECT_TRUE(registrar.calls.empty());
  // Agreeing counts as having been prompted even when there was nothing left to copy.
  EXPECT_TRUE(settings->get(SettingsKey::fontInstallPrompted));
}

TEST_F(FontInstallerTest, DecliningChangesNothing) {
  ship("a.ttf");
  const auto result = install(/*answer=*/false);
  EXPECT_TRUE(result.cancelled);
  EXPECT_EQ(result.message(), "已取消");
  EXPECT_FALSE(std::filesystem::exists(userFonts / "a.ttf"));
  // A refusal leaves the setting off, unlike an accepted question.
  EXPECT_FALSE(settings->get(SettingsKey::fontInstallPrompted));
}

TEST_F(FontInstallerTest, WithoutShippedFontsNothingIsAsked) {
  // The bundle's folder is not empty but holds no font. The installer must end before the
  // question, which is neither a cancellation nor a prompt.
  ship("readme.txt");
  const auto result = install();
  EXPECT_TRUE(asked.empty());
  EXPECT_FALSE(result.cancelled);
  EXPECT_EQ(result.message(), "没有可安装的字体");
  EXPECT_FALSE(settings->get(SettingsKey::fontInstallPrompted));
}

TEST_F(FontInstallerTest, WithoutAQuestionItInstallsAtOnce) {
  ship("a.ttf");
  // No callback is needed while the first argument below is false. The user folder does not exist
  // yet, so this also covers its creation.
  FontInstaller::Services services{nullptr, registrar, *settings};
  EXPECT_EQ(FontInstaller::installBundledFonts(false, *bundle, services).installed, (Names{"a.ttf"}));
  // Asked to ask, but with nobody to ask: nothing happens.
  ship("b.ttf");
  EXPECT_TRUE(FontInstaller::installBundledFonts(true, *bundle, services).cancelled);
}

TEST_F(FontInstallerTest, AFailedCopyIsReportedAndTheOthersGoOn) {
  ship("a.ttf");
  // The listing goes by name, so the folder gets as far as the copy and fails there. This fails
  // for root too, which permission bits would not. It sorts between a.ttf and c.ttf, so c.ttf
  // proves that the loop goes on after the failure.
  std::filesystem::create_directory(fonts / "b.ttf");  // unreadable as a file
  ship("c.ttf");
  const auto result = install();
  EXPECT_EQ(result.installed, (Names{"a.ttf", "c.ttf"}));
  ASSERT_EQ(result.failed.size(), 1u);
  EXPECT_EQ(result.failed[0].first, "b.ttf");
  EXPECT_EQ(result.failed[0].second, "Is a directory");
  EXPECT_EQ(result.message(), "已安装 2 个: a.ttf, c.ttf; b.ttf 失败:Is a directory");
  EXPECT_FALSE(std::filesystem::exists(userFonts / "b.ttf"));
}

TEST_F(FontInstallerTest, NeverWritesThroughALinkInTheUserFolder) {
  ship("a.ttf");
  std::filesystem::create_directories(userFonts);
  const auto outside = platform::Folders::applicationSupport() / "outside.ttf";
  // Clears a leftover target; removing a missing file is not an error.
  std::filesystem::remove(outside);
  // The link's target does not exist. A check that follows links would call a.ttf missing, and a
  // plain write would then create outside.ttf; the link itself has to count as present.
  std::filesystem::create_symlink(outside, userFonts / "a.ttf");
  const auto result = install();
  EXPECT_EQ(result.alreadyPresent, (Names{"a.ttf"}));
  EXPECT_FALSE(std::filesystem::exists(outside));
  EXPECT_TRUE(std::filesystem::is_symlink(userFonts / "a.ttf"));
}

TEST_F(FontInstallerTest, RegistrationProblemsAddOneItem) {
  struct Case {
    const char* name;
    platform::UserFontRegistrar::Outcome outcome;
    std::string message;
  };
  // The copy has succeeded before registration starts, so a.ttf is still reported as installed and
  // the problem is added after it. In the second case the empty error text becomes the words for
  // an unknown error, joined to the first with "; ".
  const Case cases[] = {
      {"timed out", {false, {}}, "已安装 1 个: a.ttf; 字体安装 失败:字体已安装,注销重登后生效"},
      {"errors", {true, {"cache locked", ""}}, "已安装 1 个: a.ttf; 字体安装 失败:cache locked; 未知错误"},
  };
  ship("a.ttf");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Otherwise the second case would find a.ttf present, and with nothing new to register the
    // outcome would never be asked for.
    std::filesystem::remove_all(userFonts);
    registrar.outcome = c.outcome;
    EXPECT_EQ(install().message(), c.message);
  }
}

TEST_F(FontInstallerTest, RegistersRealFontsWithFontconfig) {
  const std::vector<std::filesystem::path> copies{userFonts / "OrhonChaganTig.ttf"};
  std::filesystem::create_directories(userFonts);
  std::filesystem::copy_file(kBuildFonts / "OrhonChaganTig.ttf", copies.front());
  // fc-cache reads a configuration that keeps its caches in the user's
  // caches folder only (run as root it would otherwise fill the system's);
  // this process has read its own configuration before.
  static_cast<void>(QFontDatabase::families());
  const auto config = std::filesystem::path(getenv("HOME")) / "fonts.conf";
  std::ofstream(config) << "<?xml version=\"1.0\"?><fontconfig><dir prefix=\"xdg\">fonts</dir>"
                           "<cachedir prefix=\"xdg\">fontconfig</cachedir></fontconfig>";
  // Child processes inherit the variable. It is unset right after the call, before any check can
  // end the test early, so that later tests do not pick it up.
  setenv("FONTCONFIG_FILE", config.c_str(), 1);
  const auto outcome =
      platform::UserFontRegistrar::fontconfig().registerFonts(copies, std::chrono::seconds(30));
  unsetenv("FONTCONFIG_FILE");
  EXPECT_TRUE(outcome.finished);
  EXPECT_EQ(outcome.errors, std::vector<std::string>{});
  const auto cache = std::filesystem::path(getenv("XDG_CACHE_HOME")) / "fontconfig";
  ASSERT_TRUE(std::filesystem::is_directory(cache));
  // A finished run without errors could still have scanned nothing; a file in the cache folder
  // shows that fontconfig did its work there.
  EXPECT_GT(std::distance(std::filesystem::directory_iterator(cache), {}), 0);
}

}  // namespace
}  // namespace tolv::app
