// The local recognition page: its capture languages, the files it hands to
// batch recognition, and a screen capture taken by a stand-in for the
// desktop's capture tool and recognised on the device by the real OCR
// library with the installed model (the Chinese pack standing in for the
// traditional Mongolian one).
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QMimeData>
#include <QUrl>

#include "Platform/Files/folders.h"
#include "TolvCore/Backend/ai_service.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Offline/offline_paths.h"
#include "TolvCore/Settings/settings_enumerations.h"
#include "TolvCore/tests/Backend/backend_test_support.h"
#include "TolvType/Kit/Dropdown/we_dropdown.h"
#include "TolvType/Kit/Mongol/mongol_vertical_paragraph.h"
#include "TolvType/Kit/we_button.h"
#include "TolvType/Kit/we_text.h"
#include "TolvType/Offline/ai_router.h"
#include "TolvType/Offline/local_sdk_runtime.h"
#include "TolvType/Settings/Pages/local_recognition_page.h"
#include "TolvType/Settings/Pages/offline_ai_rows.h"
#include "TolvType/Settings/Pages/offline_model_manager.h"
#include "TolvType/tests/Ocr/ocr_test_files.h"
#include "TolvType/tests/Settings/kit_children.h"
#include "TolvType/tests/Settings/settings_model_fixture.h"

namespace tolv::app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Key = core::SettingsKey;
using core::AccountSessionState;

// Drawn into the picture and later compared with the recognised text, so both sides of the
// accuracy check share one source.
const std::string kLine = "今天天气很好，我们一起去公园散步。";

// Gives each test a folder of its own on top of the settings fixture. The fake capture tool and
// its run log live there, so a test can count how often the page really started the tool.
class LocalRecognitionPageTest : public testing::SettingsModelTest {
 protected:
  void SetUp() override {
    SettingsModelTest::SetUp();
    // The language is set in the settings and in the string table as well, because the tests
    // compare labels and error texts in English.
    settings->setUiLanguage(core::UiLanguage::en);
    core::L10n::apply(core::UiLanguage::en);
    folder = testing::freshFolder("local-recognition-page");
  }

  // A stand-in for the capture tool: a shell script that gets the output
  // path last, notes each run in runs.txt and then does `body`.
  platform::ScreenCapture::Command tool(const std::string& body) {
    // The script finds the output path itself: a body that needs it runs "for last; do :; done",
    // which walks all arguments and leaves the last one in $last.
    const auto script = folder / "capture.sh";
    // The stream is a temporary, so the file is flushed and closed at the semicolon, before the
    // shell can read it. The log path is quoted in the script so that a folder with spaces still
    // works.
    std::ofstream(script) << "runs=\"" << (folder / "runs.txt").string() << "\"\necho run >> \"$runs\"\n"
                          << body << "\n";
    // The shell is the program and the script its first argument, so the script needs no execute
    // permission.
    return {"/bin/sh", script.string()};
  }

  // One line is one run. If the tool never ran, the log does not exist, the stream fails to open
  // and the count stays 0.
  int runs() const {
    std::ifstream log(folder / "runs.txt");
    int count = 0;
    for (std::string line; std::getline(log, line);) ++count;
    return count;
  }

  // Lists what is in the temporary folder now. Tests compare it with an empty list, so a capture
  // left behind fails them by name.
  std::vector<std::string> temporaryFiles() const {
    return testing::fileNames(platform::Folders::temporary().value());
  }

  fs::path folder;
};

TEST_F(LocalRecognitionPageTest, CapturesInAnInstalledLanguageOrTheFirstDownloadableOne) {
  // Captured by reference and declared before the page: changing the vector later changes what the
  // page is told at its next query, with no need to rebuild the page.
  std::vector<std::string> installed;
  OfflineAiPage page(*model, {.captureCommand = {"/bin/true"}, .modelInstalled = [&](std::string_view code) {
                                return std::ranges::find(installed, code) != installed.end();
                              }});
  // With no model installed the offer falls back to the downloadable languages, and the first of
  // them, "mvf", is used until one is picked.
  EXPECT_TRUE(page.localCaptureLanguages().empty());
  EXPECT_EQ(page.offeredCaptureLanguages(), (std::vector<std::string>{"mvf", "mn_cyrl", "bo"}));
  EXPECT_EQ(page.effectiveCaptureLanguage(), "mvf");
  page.setCaptureLanguage("bo");
  EXPECT_EQ(page.effectiveCaptureLanguage(), "bo");
  // The picked language loses its model: the first local one takes over.
  installed = {"mn_cyrl"};
  // One installed model is enough to shrink the offer to the local languages. "bo" is then no
  // longer offered, so the earlier pick gives way to "mn_cyrl".
  EXPECT_EQ(page.offeredCaptureLanguages(), std::vector<std::string>{"mn_cyrl"});
  EXPECT_EQ(page.effectiveCaptureLanguage(), "mn_cyrl");

  // The page asks for the edition at each query: the same page object now leaves out "bo".
  core::testing::installEdition("mongolian");
  installed.clear();
  EXPECT_EQ(page.offeredCaptureLanguages(), (std::vector<std::string>{"mvf", "mn_cyrl"}));
  // The edition is shared by the whole test process, so it is put back for the tests that follow.
  core::testing::installEdition("full");
}

TEST_F(LocalRecognitionPageTest, OnlyFilesOfTheEightTypesGoToBatchRecognition) {
  std::vector<std::vector<fs::path>> opened;
  int signIns = 0;
  OfflineAiPage page(
      *model, {.captureCommand = {"/bin/true"},
               .batchFiles = {
                   .accountState = [] { return signedIn(7, 1); },
                   .now = [] { return 1'000'000.0; },
                   .signIn = [&](std::function<void()>) { ++signIns; },
                   .openInBatch = [&](std::vector<fs::path> files) { opened.push_back(std::move(files)); }}});
  // The test creates none of these files, so the choice rests on the names: case does not matter
  // (a.PNG stays), a name without an extension is dropped, and the last extension decides, which
  // rules out f.jpeg.txt. The order of the rest is kept.
  page.openBatchFiles({"/d/a.PNG", "/d/b.heic", "/d/c.pdf", "/d/folder", "/d/e.tiff", "/d/f.jpeg.txt"});
  // An assertion, since the next line indexes the first batch.
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], (std::vector<fs::path>{"/d/a.PNG", "/d/c.pdf", "/d/e.tiff"}));

  QMimeData text;
  text.setText("not a file");
  // A drop without URLs is refused and must not reach batch recognition; the count of 2 further
  // down would show it.
  EXPECT_FALSE(page.handleDrop(text));
  QMimeData files;
  // The second URL has a fitting extension but is not a local file, so only scan.jpg goes on.
  files.setUrls({QUrl::fromLocalFile("/d/scan.jpg"), QUrl("https://example.com/x.png")});
  EXPECT_TRUE(page.handleDrop(files));
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[1], std::vector<fs::path>{"/d/scan.jpg"});
  EXPECT_EQ(signIns, 0);
}

TEST_F(LocalRecognitionPageTest, FilesDroppedWhileSignedOutWaitForTheSignIn) {
  // Read through a reference each time the page asks, so the test can sign the user in halfway.
  auto state = AccountSessionState::signedOut();
  // Holds the continuations instead of running them; the test decides when the sign-in is over.
  std::vector<std::function<void()>> signIns;
  std::vector<std::vector<fs::path>> opened;
  OfflineAiPage page(
      *model, {.captureCommand = {"/bin/true"},
               .batchFiles = {
                   .accountState = [&] { return state; },
                   .now = [] { return 1'000'000.0; },
                   .signIn = [&](std::function<void()> onDone) { signIns.push_back(std::move(onDone)); },
                   .openInBatch = [&](std::vector<fs::path> files) { opened.push_back(std::move(files)); }}});
  QMimeData drop;
  drop.setUrls({QUrl::fromLocalFile("/d/scan.jpg"), QUrl::fromLocalFile("/d/notes.txt")});
  // The drop counts as accepted although nothing opens yet: the files are held until the sign-in
  // calls back.
  EXPECT_TRUE(page.handleDrop(drop));
  ASSERT_EQ(signIns.size(), 1u);
  EXPECT_TRUE(opened.empty());
  // The state must change before the continuation runs, because the session is checked again then.
  // Of the two files only scan.jpg arrives, as notes.txt is no supported type.
  state = signedIn(7, 1);
  signIns.front()();
  EXPECT_EQ(opened, std::vector<std::vector<fs::path>>{{"/d/scan.jpg"}});
}

TEST_F(LocalRecognitionPageTest, ShowsTheDialectAndTheOfflineLanguagesTheEditionOffers) {
  struct Case {
    const char* edition;
    bool dialect;
    std::vector<QString> languages;
  };
  // Made once, outside the loop, so that it outlives each page that points to it. Its store folder
  // holds no models, yet every offered language must still get a row and a chip.
  OfflineModelManager manager(
      {.paths = core::OfflinePaths(folder / "store"), .settings = settings, .localOcrCompiled = false});
  for (const Case& c : {Case{"full", true, {"Traditional Mongolian", "Cyrillic Mongolian", "Tibetan"}},
                        Case{"mongolian", false, {"Traditional Mongolian", "Cyrillic Mongolian"}}}) {
    SCOPED_TRACE(c.edition);
    // Installed before the page is built, so that its rows are those of this edition.
    core::testing::installEdition(c.edition);
    OfflineAiPage page(*model, {.captureCommand = {"/bin/true"}, .manager = &manager});
    // The dialect choice goes with Tibetan: one dropdown in the full edition, none where Tibetan
    // is not offered.
    EXPECT_EQ(testing::kitChildren<WeDropdown<core::TibetanDialect>>(page).size(), c.dialect ? 1u : 0u);
    // The group label and then, below the device settings, one row per
    // language with its chip.
    std::vector<QString> texts;
    for (auto* text : testing::kitChildren<WeText>(page)) texts.push_back(text->text());
    const auto label =
        std::ranges::find(texts, QString::fromStdString(core::L10n::t("offlineAi.languages.group")));
    // Must stop the test on failure, because label + 1 below is not a valid iterator when the
    // label is missing.
    ASSERT_NE(label, texts.end());
    EXPECT_LT(std::ranges::find(texts, QString::fromStdString(core::L10n::t("offline.local.settings"))),
              label);
    // Takes every text after the group label, so the languages must be the last texts on the page:
    // three for "full", two for "mongolian". A text added below them changes this list.
    EXPECT_EQ(std::vector<QString>(label + 1, texts.end()), c.languages);
    EXPECT_EQ(testing::kitChildren<OfflineFeatureChip>(page).size(), c.languages.size());
  }
  core::testing::installEdition("full");
}

TEST_F(LocalRecognitionPageTest, ACancelledCaptureShowsNothingAndASecondPressStartsNoOther) {
  // Written to the settings first and then read in by the model, before the page is built on it.
  settings->set(Key::offlineAiEnabled, true);
  model->reload();
  // The tool ends with status 1 and writes no picture, which the page takes as the user
  // cancelling.
  OfflineAiPage page(*model, {.captureCommand = tool("exit 1")});
  page.startScreenshotCapture();
  // The first press has already set `capturing` by the time it returns, and that holds back the
  // second. Only one line may therefore appear in the run log.
  page.startScreenshotCapture();
  EXPECT_TRUE(page.capture().capturing);
  ASSERT_TRUE(testing::waitFor([&] { return !page.capture().capturing; }));
  EXPECT_EQ(runs(), 1);
  // Cancelling is not a failure, so neither an error nor a result may show.
  EXPECT_EQ(page.capture().error, "");
  EXPECT_EQ(page.capture().result, "");
  EXPECT_EQ(temporaryFiles(), std::vector<std::string>{});
}

TEST_F(LocalRecognitionPageTest, AFailedCaptureSaysWhy) {
  settings->set(Key::offlineAiEnabled, true);
  model->reload();
  const auto picture = folder / "screen.png";
  ASSERT_TRUE(testing::textPicture({"text"}).save(QString::fromStdString(picture.string())));
  // Copies a valid picture to the path the page asked for. Combined with "exit 3" below, only the
  // exit status can make the capture fail.
  const std::string copy = "for last; do :; done\ncp \"" + picture.string() + "\" \"$last\"";
  struct Case {
    const char* name;
    std::string body;
  };
  // A file that is no picture, or a picture from a tool that failed, is
  // unreadable, and is removed.
  for (const Case& c : {Case{"no picture", "for last; do :; done\necho garbage > \"$last\""},
                        Case{"the tool failed", copy + "\nexit 3"}}) {
    SCOPED_TRACE(c.name);
    // Unlike a cancelled capture, both bodies leave a file at the output path. In the first the
    // script succeeds but the content is no image; in the second the image is good but the status
    // is 3.
    OfflineAiPage page(*model, {.captureCommand = tool(c.body)});
    page.startScreenshotCapture();
    ASSERT_TRUE(testing::waitFor([&] { return !page.capture().capturing; }));
    EXPECT_EQ(page.capture().error, core::L10n::t("ocr.unreadable"));
    EXPECT_EQ(temporaryFiles(), std::vector<std::string>{});
  }

  OfflineAiPage missing(*model, {.captureCommand = {(folder / "no-such-tool").string()}});
  missing.startScreenshotCapture();
  // Checked without waiting: a tool that cannot be started is reported before
  // startScreenshotCapture() returns, with a message other than the one for an unreadable picture.
  EXPECT_FALSE(missing.capture().capturing);
  EXPECT_FALSE(missing.capture().error.empty());
  EXPECT_NE(missing.capture().error, core::L10n::t("ocr.unreadable"));
  EXPECT_EQ(temporaryFiles(), std::vector<std::string>{});
}

TEST_F(LocalRecognitionPageTest, AScreenCaptureIsRecognisedOnTheDeviceAndShownOnThePage) {
  core::testing::installBuildBundle();
  // The default model folder and not the test's own, because the router below looks under the same
  // default paths.
  const auto store =
      core::OfflinePaths::defaultPaths().plainModelDir(core::OfflineFeature::ocr, "mon_i").value();
  fs::create_directories(store);
  // Removes the link when the test ends, also when an assertion leaves early. `pack` stays empty
  // if a pack was already there, so that one is kept. Being declared before the router and the
  // page, it is destroyed after them.
  struct Installed {
    fs::path pack;
    ~Installed() {
      if (!pack.empty()) fs::remove(pack);
    }
  } installed;
  if (!fs::exists(store / "ocr_mon_i_m.dat")) {
    // Noted before the link is made; if making it fails, removing a path that does not exist does
    // nothing.
    installed.pack = store / "ocr_mon_i_m.dat";
    fs::create_symlink(TOLV_TEST_OCR_PACK, installed.pack);
  }
  settings->set(Key::offlineAiEnabled, true);
  model->reload();

  // The service must not be asked: the picture is read on the device.
  core::testing::LoopbackServer server;
  // The service talks to a local server that records its requests, so a fall back to the network
  // would show up in server.requests.
  core::testing::MemorySession session;
  core::testing::LoopbackClient loop{server, session.store};
  core::AiService service(loop.client);
  const auto router = AiRouter::make({.service = &service,
                                      .localBackend = LocalSdkRuntime::shared(),
                                      .paths = core::OfflinePaths::defaultPaths(),
                                      .settings = settings,
                                      .requestToken = [] { return std::optional<std::string>(); },
                                      .transportFactory = {},
                                      .center = &center});
  const auto picture = folder / "screen.png";
  ASSERT_TRUE(testing::textPicture({kLine}).save(QString::fromStdString(picture.string())));
  std::vector<std::string> copied;
  OfflineAiPage page(
      *model, {.captureCommand = tool("for last; do :; done\ncp \"" + picture.string() + "\" \"$last\""),
               .ocr = router.get(),
               .copy = [&](const std::string& text) { copied.push_back(text); }});
  EXPECT_EQ(page.effectiveCaptureLanguage(), "mvf");
  page.startScreenshotCapture();
  // Real recognition runs here, hence the long limit; a timeout prints the page's error.
  ASSERT_TRUE(testing::waitFor([&] { return !page.capture().capturing; }, 120s)) << page.capture().error;

  EXPECT_EQ(page.capture().error, "");
  // The recogniser may misread a character, so the text has to be close and not equal.
  EXPECT_GE(testing::characterAccuracy(kLine, page.capture().result), 0.9) << page.capture().result;
  EXPECT_TRUE(server.requests.empty());
  EXPECT_EQ(temporaryFiles(), std::vector<std::string>{}) << "the capture is removed once read";
  // Traditional Mongolian results read vertically.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  bool shownVertically = false;
  // The kit's widgets declare no meta-object of their own.
  for (QWidget* widget : page.findChildren<QWidget*>())
    if (auto* paragraph = dynamic_cast<MongolVerticalParagraph*>(widget))
      shownVertically = shownVertically || paragraph->text().toStdString() == page.capture().result;
  EXPECT_TRUE(shownVertically);

  // Stays null when no button has the label, so it is checked before the click. With several
  // matches the last one is used.
  WeButton* copy = nullptr;
  for (QWidget* widget : page.findChildren<QWidget*>())
    if (auto* button = dynamic_cast<WeButton*>(widget);
        button && button->text() == QString::fromStdString(core::L10n::t("common.copy")))
      copy = button;
  ASSERT_NE(copy, nullptr);
  copy->click();
  // The copy hook gets the recognised text unchanged, and the page marks it as copied at once.
  EXPECT_EQ(copied, std::vector<std::string>{page.capture().result});
  EXPECT_TRUE(page.capture().copied);
}

}  // namespace
}  // namespace tolv::app
