// The offline languages and their feature chips over a model store in a
// folder of the test's own, and the hand-over of files to batch recognition.
#include "TolvType/Settings/Pages/offline_ai_rows.h"

#include <fstream>

#include <gtest/gtest.h>
#include <QUuid>

#include "TolvCore/Base/l10n.h"
#include "TolvCore/Offline/offline_manifest.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvCore/tests/Backend/backend_test_support.h"
#include "TolvType/Kit/Dropdown/we_dropdown.h"
#include "TolvType/Kit/we_row.h"
#include "TolvType/Kit/we_text.h"
#include "TolvType/Settings/Pages/batch_files_opener.h"
#include "TolvType/Settings/Pages/offline_model_manager.h"
#include "TolvType/tests/Settings/kit_children.h"
#include "TolvType/tests/Settings/settings_model_fixture.h"

namespace tolv::app {
namespace {

using core::AccountSessionState;
using core::L10n;
using core::OfflineFeature;
using Look = OfflineFeatureChip::Look;

// Runs the rows and chips over a model store on disk. A test shapes that store through two
// independent facts, an entry in the manifest and files in the model folder, and then asks a
// manager what it makes of them.
class OfflineAiRowsTest : public testing::SettingsModelTest {
 protected:
  void SetUp() override {
    SettingsModelTest::SetUp();
    core::testing::installBuildBundle();
    core::testing::installEdition("full");
    // A new id for each test keeps its store apart from those of other tests and earlier runs.
    folder =
        core::testing::testFolder("offline-rows-" + QUuid::createUuid().toString(QUuid::Id128).toStdString());
    model->reload();
    // After the model applied the stored interface language.
    L10n::apply(core::UiLanguage::en);
  }
  // The interface language and the edition are shared by the whole process, so both are put back
  // before the base class takes down the rest.
  void TearDown() override {
    L10n::apply(core::UiLanguage::zh);
    core::testing::installEdition("full");
    SettingsModelTest::TearDown();
  }

  // Each call builds a new manager over the same folder. It is returned as a temporary, so the
  // caller's object is constructed in place and nothing is copied or moved.
  OfflineModelManager manager(bool localOcr) {
    return OfflineModelManager(
        {.paths = core::OfflinePaths(folder), .settings = settings, .localOcrCompiled = localOcr});
  }
  // Starts from the manifest already there, or an empty one, so that a second call adds an entry
  // and keeps the first. save() returns a value only on failure.
  void listInManifest(const std::string& model) {
    auto manifest = core::OfflineManifest::load(core::OfflinePaths(folder).manifestFile())
                        .value_or(core::OfflineManifest{});
    // The size given here is the one languageInfo() must report as installed bytes.
    manifest.set(OfflineFeature::ocr, model, {"00", 1234});
    // Tests delete the whole folder between cases, so it may have to be made again before the
    // manifest is saved.
    std::filesystem::create_directories(folder);
    ASSERT_FALSE(manifest.save(core::OfflinePaths(folder).manifestFile()).has_value());
  }
  // Puts a file in the model's folder without touching the manifest, which makes the "files only"
  // state possible.
  void placeFiles(const std::string& model) {
    const auto dir = *core::OfflinePaths(folder).plainModelDir(OfflineFeature::ocr, model);
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "model.bin") << "weights";
  }

  std::filesystem::path folder;
};

TEST_F(OfflineAiRowsTest, ALanguageIsInstalledWhenListedAndReadyWhenItsFilesArePresent) {
  struct Case {
    const char* name;
    bool listed;
    bool files;
    bool installed;
    bool ready;
  };
  // Installed follows the manifest alone and ready follows the files alone, so all four
  // combinations are listed.
  const Case cases[] = {
      {"nothing", false, false, false, false},
      {"listed only", true, false, true, false},
      {"files only", false, true, false, true},
      {"both", true, true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this a case would inherit the store of the one before; "files only" would still find
    // the manifest entry of "listed only".
    std::filesystem::remove_all(folder);
    if (c.listed) listInManifest("mon_i");
    if (c.files) placeFiles("mon_i");
    // The language code and the model name differ: the language "mvf" is served by the model
    // "mon_i".
    const auto info = manager(true).languageInfo("mvf");
    EXPECT_TRUE(LanguageInfo::has(info.supported, OfflineFeature::ocr));
    EXPECT_EQ(LanguageInfo::has(info.installed, OfflineFeature::ocr), c.installed);
    EXPECT_EQ(LanguageInfo::has(info.ready, OfflineFeature::ocr), c.ready);
    // The size comes from the manifest and not from the disk: with files only it is 0, though
    // model.bin holds 7 bytes.
    EXPECT_EQ(info.installedBytes, c.listed ? 1234 : 0);
    // Another language's model stays apart.
    EXPECT_FALSE(LanguageInfo::has(manager(true).languageInfo("mn_cyrl").installed, OfflineFeature::ocr));
  }
  // A code without an offline model gives an info with no features and does not fail, even though
  // the last case left "mon_i" in the store.
  const auto unknown = manager(true).languageInfo("zh");
  EXPECT_FALSE(LanguageInfo::has(unknown.supported, OfflineFeature::ocr));
  EXPECT_FALSE(LanguageInfo::has(unknown.installed, OfflineFeature::ocr));
  EXPECT_FALSE(LanguageInfo::has(unknown.ready, OfflineFeature::ocr));
}

TEST_F(OfflineAiRowsTest, AChipIsReadyOnlyWhenTheDeviceCanRecognise) {
  struct Case {
    const char* name;
    bool listed;
    bool files;
    bool localOcr;
    Look look;
    const char* text;
  };
  // Ready needs all three: the entry, the files and the OCR library. With the entry but one of the
  // others missing the chip says Downloaded; without entry and files it shows the bare feature
  // name.
  const Case cases[] = {
      {"ready", true, true, true, Look::ready, "Image text · Ready"},
      {"no OCR library", true, true, false, Look::installed, "Image text · Downloaded"},
      {"listed, files missing", true, false, true, Look::installed, "Image text · Downloaded"},
      {"not listed", false, false, true, Look::absent, "Image text"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(folder);
    if (c.listed) listInManifest("mon_i");
    if (c.files) placeFiles("mon_i");
    auto store = manager(c.localOcr);
    const OfflineFeatureChip chip(OfflineFeature::ocr, store.languageInfo("mvf"),
                                  store.isLocalOcrAvailable());
    EXPECT_EQ(chip.look(), c.look);
    EXPECT_EQ(chip.text(), QString::fromUtf8(c.text));
  }
}

TEST_F(OfflineAiRowsTest, TheCardListsTheEditionsDownloadableLanguagesAndFollowsTheStore) {
  struct Case {
    const char* edition;
    std::vector<QString> titles;
  };
  for (const auto& c : {Case{"full", {"Traditional Mongolian", "Cyrillic Mongolian", "Tibetan"}},
                        Case{"mongolian", {"Traditional Mongolian", "Cyrillic Mongolian"}}}) {
    SCOPED_TRACE(c.edition);
    core::testing::installEdition(c.edition);
    std::filesystem::remove_all(folder);
    auto store = manager(true);
    // The card has no parent, so the test owns it. It is declared after the store it follows and
    // is thus destroyed first.
    std::unique_ptr<QWidget> card(offlineLanguagesCard(*model, store));
    std::vector<QString> titles;
    for (auto* text : testing::kitChildren<WeText>(*card)) titles.push_back(text->text());
    EXPECT_EQ(titles, c.titles);
    const auto chips = [&] {
      std::vector<QString> texts;
      for (auto* chip : testing::kitChildren<OfflineFeatureChip>(*card)) {
        // The card is never shown, which makes isVisible() false for every chip, so the hidden
        // flag of the chip's parent is read instead. Chips in a hidden parent are left out.
        if (chip->parentWidget() && !chip->parentWidget()->isHidden()) texts.push_back(chip->text());
      }
      return texts;
    };
    // The first chip belongs to Traditional Mongolian, the first title, whose model is the one
    // added below.
    EXPECT_EQ(chips().front(), "Image text");

    listInManifest("mon_i");
    placeFiles("mon_i");
    // The files were written without the manager's knowledge, so the test sends the signal the
    // card listens to.
    Q_EMIT store.changed();
    QCoreApplication::processEvents();
    // processEvents() leaves deferred deletions pending, so they are carried out here; otherwise
    // replaced chips could still be found.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(chips().front(), "Image text · Ready");
  }
}

TEST_F(OfflineAiRowsTest, TheDialectRowShowsAndSetsTheStoredDialect) {
  std::unique_ptr<QWidget> row(offlineDialectRow(*model));
  const auto dropdowns = testing::kitChildren<WeDropdown<core::TibetanDialect>>(*row);
  ASSERT_EQ(dropdowns.size(), 1u);
  auto* dropdown = dropdowns.front();
  ASSERT_NE(dropdown, nullptr);
  EXPECT_EQ(static_cast<WeRow*>(row.get())->title(), "Tibetan dialect");
  EXPECT_EQ(dropdown->selectedLabel(), "Ü-Tsang");
  // The write reaches the settings and the dropdown's label at once, with no event processing in
  // between.
  model->binding(core::SettingsKey::tibetanDialect).set(core::TibetanDialect::amdo);
  EXPECT_EQ(settings->get(core::SettingsKey::tibetanDialect), core::TibetanDialect::amdo);
  EXPECT_EQ(dropdown->selectedLabel(), "Amdo");
}

TEST_F(OfflineAiRowsTest, ADialectChosenWhileTheModelLoadsIsNotStored) {
  std::unique_ptr<QWidget> row(offlineDialectRow(*model));
  bool chosen = false;
  QObject::connect(model.get(), &SettingsModel::changed, row.get(), [&] {
    // `chosen` is set before the write, so that a further change signal, even one caused by the
    // write itself, does not enter again.
    if (!model->loading() || chosen) return;
    chosen = true;
    model->binding(core::SettingsKey::tibetanDialect).set(core::TibetanDialect::amdo);
  });
  model->reload();
  // Proves that the signal did arrive during loading. Without it the last check would also pass if
  // nothing had been written at all.
  ASSERT_TRUE(chosen);
  // The binding drops a write made while loading, so the stored dialect keeps its initial value.
  EXPECT_EQ(settings->get(core::SettingsKey::tibetanDialect), core::TibetanDialect::weizang);
}

// Drives the opener without a page or settings. The hooks read the members at the time of the
// call, so a test can change the account or the clock between two steps.
class BatchFilesOpenerTest : public ::testing::Test {
 protected:
  // The tests call open() on the returned temporary, which is gone at the end of that statement.
  // The sign-in continuation runs later and so must not depend on the opener.
  BatchFilesOpener opener() {
    return BatchFilesOpener(
        {.accountState = [this] { return state; },
         .now = [this] { return now; },
         .signIn = [this](std::function<void()> onDone) { signIns.push_back(std::move(onDone)); },
         .openInBatch = [this](std::vector<std::filesystem::path> files) { opened.push_back(files); }});
  }
  // Makes a session from a token for account 7; without an expiry time the session does not run
  // out.
  static AccountSessionState signedIn(std::optional<double> expiresAt, bool invalidated = false) {
    return AccountSessionState::signedIn(
        *core::AccountSessionIdentity::make(core::testing::accountToken(7, expiresAt), 1, invalidated));
  }

  AccountSessionState state = AccountSessionState::signedOut();
  // A fixed clock, in the same unit as the expiry times, so that the cases can sit exactly on the
  // limit.
  double now = 1'000'000;
  std::vector<std::function<void()>> signIns;
  std::vector<std::vector<std::filesystem::path>> opened;
};

TEST_F(BatchFilesOpenerTest, KeepsImagesAndPdfsOnlyWhateverTheCaseOfTheirExtension) {
  struct Case {
    const char* file;
    bool kept;
  };
  // The last extension counts, in any case: x.pdf.zip is a zip. A leading dot starts a name and no
  // extension, so "/a/.pdf" has none and is dropped.
  for (const auto& c :
       {Case{"/a/scan.PDF", true}, Case{"/a/p.png", true}, Case{"/a/p.JPEG", true}, Case{"/a/p.jpg", true},
        Case{"/a/p.bmp", true}, Case{"/a/p.gif", true}, Case{"/a/p.Tif", true}, Case{"/a/p.tiff", true},
        Case{"/a/notes.txt", false}, Case{"/a/photo.heic", false}, Case{"/a/folder", false},
        Case{"/a/.pdf", false}, Case{"/a/x.pdf.zip", false}}) {
    EXPECT_EQ(BatchFilesOpener::isSupported(c.file), c.kept) << c.file;
  }
}

TEST_F(BatchFilesOpenerTest, OpensOnlyForAUsableSessionAndAfterASignIn) {
  struct Case {
    const char* name;
    AccountSessionState state;
    bool opens;
    bool asksSignIn;
  };
  const core::AiError error{"keychain locked", 0, std::nullopt};
  // A session must expire later than now: with the clock at 1'000'000, 1'000'001 opens while
  // 1'000'000 already asks for a sign-in. While the account is loading or has failed, neither
  // happens.
  const Case cases[] = {
      {"signed in", signedIn(std::nullopt), true, false},
      {"expires later", signedIn(1'000'001), true, false},
      {"expires now", signedIn(1'000'000), false, true},
      {"expired a second ago", signedIn(999'999), false, true},
      {"invalidated", signedIn(std::nullopt, true), false, true},
      {"signed out", AccountSessionState::signedOut(), false, true},
      {"loading", AccountSessionState::loading(), false, false},
      {"failed", AccountSessionState::failed(error), false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    state = c.state;
    opened.clear();
    signIns.clear();
    opener().open({"/a/scan.PDF", "/a/notes.txt", "/a/b.png"});
    EXPECT_EQ(opened.size(), c.opens ? 1u : 0u);
    if (c.opens) {
      EXPECT_EQ(opened[0], (std::vector<std::filesystem::path>{"/a/scan.PDF", "/a/b.png"}));
    }
    EXPECT_EQ(signIns.size(), c.asksSignIn ? 1u : 0u);
  }

  // A sign-in that did not happen imports nothing; one that did imports.
  state = AccountSessionState::signedOut();
  signIns.clear();
  opened.clear();
  opener().open({"/a/b.png"});
  ASSERT_EQ(signIns.size(), 1u);
  // The account is still signed out here, so the continuation imports nothing. Called again after
  // the state has changed it still has the files, so the first call must not use them up.
  signIns[0]();
  EXPECT_TRUE(opened.empty());
  state = signedIn(std::nullopt);
  signIns[0]();
  EXPECT_EQ(opened, (std::vector<std::vector<std::filesystem::path>>{{"/a/b.png"}}));

  // Nothing supported: no sign-in either.
  state = AccountSessionState::signedOut();
  // The user is signed out, so a single supported file would have asked for a sign-in; the filter
  // therefore runs before the session check.
  signIns.clear();
  opener().open({"/a/notes.txt"});
  EXPECT_TRUE(signIns.empty());
}

}  // namespace
}  // namespace tolv::app
