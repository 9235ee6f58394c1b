/*
 * Checks how FontProvider picks a font for each language: from a folder of shipped fonts where it
 * can, else from the system's families. Asking for a family name or a font makes the provider read
 * the folder through a font manager and register what it finds, but only once a language needs it.
 * The tests vary the folder (whole, partial, damaged, missing) and the manager (counting, or
 * refusing to register). They compare the name the provider reports with the family Qt really
 * resolves, since the two may differ. The expected families have to be installed on the test
 * machine.
 */
#include "TolvType/Kit/ZaRI/font_provider.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetricsF>
#include <QStringList>

#include "Platform/Files/folders.h"
#include "Platform/Fonts/font_manager.h"
#include "Platform/tests/Files/test_files.h"
#include "TolvCore/Foundation/log.h"
#include "TolvCore/tests/recording_log.h"

namespace tolv::app {
namespace {

using core::Language;

const std::filesystem::path kBuildFonts =
    std::filesystem::path(TOLV_TEST_BUILD_BUNDLE) / "Contents/Resources/Fonts";

// QFont::family gives the family that was asked for. QFontInfo gives the one Qt matched, which is
// how a fallback shows up.
QString resolvedFamily(const QFont& font) { return QFontInfo(font).family(); }

// The system's manager, counting registrations; or one that reads names but
// can register nothing, like fonts the process cannot load.
class RecordingManager final : public platform::FontManager {
 public:
  explicit RecordingManager(bool canRegister = true) : canRegister_(canRegister) {}
  bool registerForProcess(const std::filesystem::path& file) override {
    // Counted before the refusal, so failed attempts count as well.
    ++registrations;
    // When registering is refused, the system's manager is not called at all and the process gains
    // no font.
    return canRegister_ && system().registerForProcess(file);
  }
  std::vector<platform::FontFace> faces(const std::filesystem::path& file) const override {
    // Overrides go by bare file name, whatever the folder, and replace all the faces in the file
    // with a single one.
    if (const auto found = faceOverrides.find(file.filename().string()); found != faceOverrides.end()) {
      return {found->second};
    }
    return system().faces(file);
  }
  int registrations = 0;
  std::map<std::string, platform::FontFace> faceOverrides;

 private:
  bool canRegister_;
};

class FontProviderTest : public ::testing::Test {
 protected:
  // The provider takes a callback, not a path. An empty optional stands for having no fonts
  // folder.
  static FontProvider::FontsFolder folder(std::optional<std::filesystem::path> path) {
    return [path] { return path; };
  }
  // A fonts folder holding some of the build's shipped fonts and other files.
  static std::filesystem::path folderWith(const std::vector<std::string>& fonts) {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Each test gets a folder named after itself, so the files of one test are not seen by
    // another.
    const auto path = platform::Folders::applicationSupport() / test->name();
    platform::testing::freshFolder(path);
    // A font that is missing from the build makes copy_file throw, which fails the test here and
    // not in a later, less clear check.
    for (const auto& font : fonts) std::filesystem::copy_file(kBuildFonts / font, path / font);
    return path;
  }
};

TEST_F(FontProviderTest, ResolvesEachLanguageFromTheShippedFonts) {
  RecordingManager manager;
  FontProvider provider(folder(kBuildFonts), manager);
  struct Case {
    Language language;
    std::optional<std::string> family;
    QStringList families;  // the font's family and cascade, when shipped
    QString resolved;
  };
  const Case cases[] = {
      {Language::bo,
       "Tibetan Machine Uni",
       {"Tibetan Machine Uni", "Noto Serif Tibetan"},
       "Tibetan Machine Uni"},
      {Language::mvf, "Noto Sans Mongolian", {"Noto Sans Mongolian", "Noto Sans"}, "Noto Sans Mongolian"},
      {Language::ug, "Noto Naskh Arabic", {"Noto Naskh Arabic"}, "Noto Naskh Arabic"},
      {Language::kkArab, "Noto Naskh Arabic", {"Noto Naskh Arabic"}, "Noto Naskh Arabic"},
      // The desktop's own families are missing here; Debian's stand in.
      {Language::zh, std::nullopt, {}, "Noto Sans CJK SC"},
      {Language::mnCyrl, std::nullopt, {}, "Noto Sans"},
      {Language::latin, std::nullopt, {}, "Noto Sans"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(core::languageCode(c.language)));
    EXPECT_EQ(provider.familyName(c.language), c.family);
    const QFont font = provider.ctFont(c.language, 16);
    EXPECT_EQ(resolvedFamily(font), c.resolved);
    // Languages without a shipped font list no families here. For them only the resolved family is
    // checked, not the list that was asked for.
    if (!c.families.isEmpty()) {
      EXPECT_EQ(font.families(), c.families);
    }
    // Pixels, whatever the screen's dots per inch.
    EXPECT_EQ(font.pixelSize(), 16);
    EXPECT_EQ(QFontInfo(font).pixelSize(), 16);
  }
}

TEST_F(FontProviderTest, MakesEachFontOncePerLanguageAndSize) {
  FontProvider provider(folder(kBuildFonts), platform::FontManager::system());
  const QFont first = provider.ctFont(Language::mvf, 16);
  EXPECT_EQ(provider.ctFont(Language::mvf, 16), first);
  const QFont larger = provider.ctFont(Language::mvf, 16.5);
  EXPECT_EQ(larger.pixelSize(), 17);  // Qt sizes fonts in whole pixels
  EXPECT_EQ(provider.ctFont(Language::mvf, 16.5), larger);
  // The same size in another language must not bring back the Mongolian font, so both language and
  // size have to tell the fonts apart.
  EXPECT_EQ(provider.ctFont(Language::bo, 16).families().front(), "Tibetan Machine Uni");
}

TEST_F(FontProviderTest, RegistersOnFirstNeedAndOnlyForLanguagesWithAShippedFont) {
  RecordingManager manager;
  FontProvider provider(folder(kBuildFonts), manager);
  EXPECT_EQ(provider.familyName(Language::zh), std::nullopt);
  // Chinese has no shipped font, so asking for it must not set off the registration.
  EXPECT_EQ(manager.registrations, 0);
  EXPECT_TRUE(provider.familyName(Language::mvf));
  // The first language with a shipped font registers five files in one go. Tibetan then finds its
  // font among them, and the count stays at 5.
  EXPECT_EQ(manager.registrations, 5);
  EXPECT_TRUE(provider.familyName(Language::bo));
  EXPECT_EQ(manager.registrations, 5);
}

TEST_F(FontProviderTest, TakesTheSystemFamiliesWithoutTheFontsFolder) {
  RecordingManager manager;
  FontProvider provider(folder(std::nullopt), manager);
  EXPECT_EQ(provider.familyName(Language::mvf), std::nullopt);
  EXPECT_EQ(resolvedFamily(provider.ctFont(Language::mvf, 16)), "Noto Sans Mongolian");
  EXPECT_EQ(resolvedFamily(provider.ctFont(Language::bo, 16)), "Noto Serif Tibetan");
  EXPECT_EQ(resolvedFamily(provider.ctFont(Language::ug, 16)), "Noto Naskh Arabic");
  // Without a folder there is nothing to register, though the fonts above were still found among
  // the system's families.
  EXPECT_EQ(manager.registrations, 0);
}

TEST_F(FontProviderTest, FallsBackWhenTheShippedFamilyIsNotAvailable) {
  // The file names a family the process never got to load.
  RecordingManager manager(/*canRegister=*/false);
  // By its own name table this file gives Noto Sans Mongolian, which the system has too, so a
  // fallback would look just like success. The made-up name makes the two distinct.
  manager.faceOverrides["OrhonChaganTig.ttf"] = {"Orhon Chagan Tig", "OrhonChaganTig"};
  FontProvider provider(folder(folderWith({"OrhonChaganTig.ttf"})), manager);
  // The reported name comes from the file's face, even though the registration was refused. Only
  // the font itself falls back.
  EXPECT_EQ(provider.familyName(Language::mvf), "Orhon Chagan Tig");
  EXPECT_EQ(resolvedFamily(provider.ctFont(Language::mvf, 16)), "Noto Sans Mongolian");
}

TEST_F(FontProviderTest, LeavesAMissingPatchFontOutOfTheCascade) {
  FontProvider provider(folder(folderWith({"OrhonChaganTig.ttf", "Himalaya-I.ttf"})),
                        platform::FontManager::system());
  // With the whole folder the list also holds Noto Sans, and for Tibetan Noto Serif Tibetan. Their
  // files are not copied here, so each list has just its main family.
  EXPECT_EQ(provider.ctFont(Language::mvf, 16).families(), QStringList{"Noto Sans Mongolian"});
  EXPECT_EQ(provider.ctFont(Language::bo, 16).families(), QStringList{"Tibetan Machine Uni"});
}

TEST_F(FontProviderTest, PassesOverFilesThatAreNoFonts) {
  const auto path = folderWith({"OrhonChaganTig.ttf"});
  // Three kinds of clutter: text under a font's file name, a file of another type, and a directory
  // named like a font. None of them may keep the good Mongolian font from being found. The
  // temporary streams close at the end of their statements, so the files are complete when the
  // provider reads them.
  std::ofstream(path / "NotoNaskhArabic-Regular.ttf") << "not a font";
  std::ofstream(path / "notes.txt") << "nothing";
  std::filesystem::create_directory(path / "Himalaya-I.ttf");
  FontProvider provider(folder(path), platform::FontManager::system());
  EXPECT_EQ(provider.familyName(Language::mvf), "Noto Sans Mongolian");
  EXPECT_EQ(provider.familyName(Language::ug), std::nullopt);
  EXPECT_EQ(provider.familyName(Language::bo), std::nullopt);
  EXPECT_EQ(resolvedFamily(provider.ctFont(Language::ug, 16)), "Noto Naskh Arabic");
}

// A shipped file cut short still registers and names a family (after the
// file, its name table being gone) but draws blanks: the language takes its
// system family instead, and the log says so once.
TEST_F(FontProviderTest, PassesOverAShippedFontThatCannotDrawItsScript) {
  const auto path = folderWith({});
  {
    std::ifstream whole(kBuildFonts / "OrhonChaganTig.ttf", std::ios::binary);
    std::string head(20000, '\0');
    // The read succeeds only if the whole font has at least 20000 bytes. Otherwise the copy would
    // not be the cut-off file this test needs.
    ASSERT_TRUE(whole.read(head.data(), static_cast<std::streamsize>(head.size())));
    std::ofstream(path / "OrhonChaganTig.ttf", std::ios::binary) << head;
  }
  auto log = std::make_shared<core::testing::RecordingLog>();
  // The recording has to be in place before the provider first looks at the font, or the message
  // would be missed.
  core::Log::useSystemLog(log);
  FontProvider provider(folder(path), platform::FontManager::system());
  EXPECT_EQ(provider.familyName(Language::mvf), "OrhonChaganTig");
  EXPECT_EQ(resolvedFamily(provider.ctFont(Language::mvf, 16)), "Noto Sans Mongolian");
  // The second size needs another font, so the single log line below shows that the message is not
  // repeated for each size.
  EXPECT_EQ(resolvedFamily(provider.ctFont(Language::mvf, 20)), "Noto Sans Mongolian");
  // The recording ends before the comparison. The test's own shared pointer keeps the messages
  // readable after that.
  core::Log::useSystemLog(nullptr);
  EXPECT_EQ(log->take(),
            std::vector<std::string>{"[TolvType] 随包字体 OrhonChaganTig 无法显示传统蒙古文，改用系统字体"});
}

TEST_F(FontProviderTest, AnUnreadableFolderCountsAsEmpty) {
  FontProvider provider(folder(platform::Folders::applicationSupport() / "no such folder"),
                        platform::FontManager::system());
  // A path that does not exist gives the same result as having no folder: no shipped family, and
  // the system's font in its place.
  EXPECT_EQ(provider.familyName(Language::bo), std::nullopt);
  EXPECT_EQ(resolvedFamily(provider.ctFont(Language::bo, 12)), "Noto Serif Tibetan");
}

TEST_F(FontProviderTest, DigitFontHasEvenDigitsAndEmojiFontIsTheColourOne) {
  FontProvider provider(folder(kBuildFonts), platform::FontManager::system());
  const QFont mono = provider.monoCTFont(13);
  EXPECT_EQ(QFontInfo(mono).pixelSize(), 13);
  EXPECT_EQ(mono.weight(), QFont::Normal);
  const QFontMetricsF metrics(mono);
  for (const QChar digit : QStringLiteral("123456789")) {
    // Each digit is compared with 0, so all ten have the same width and numbers do not shift as
    // they change.
    EXPECT_EQ(metrics.horizontalAdvance(digit), metrics.horizontalAdvance(QLatin1Char('0')))
        << digit.toLatin1();
  }
  const QFont emoji = provider.emojiCTFont(20);
  EXPECT_EQ(resolvedFamily(emoji), "Noto Color Emoji");
  EXPECT_EQ(emoji.pixelSize(), 20);
}

}  // namespace
}  // namespace tolv::app
