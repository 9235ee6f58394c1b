/*
 * Drives a whole recognition job through its model: importing, running, stopping, editing the page
 * list, previewing and reopening from session.json. The work is asynchronous, so a test starts an
 * operation, waits on the model's flags or the recognizer's call count, and answers the recognizer
 * by hand. Answering by hand holds a page in flight while the test looks at or disturbs the model.
 * Many tests also read the session file, since the saved job has to agree with the one in memory.
 */
#include "TolvType/Ocr/batch_ocr_model.h"

#include <chrono>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include <gtest/gtest.h>
#include <QCoreApplication>

#include "Platform/Bundle/bundle.h"
#include "Platform/Files/file_reading.h"
#include "Platform/Files/folders.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Foundation/log.h"
#include "TolvCore/Text/vurel_mongolian_converter.h"
#include "TolvCore/tests/recording_log.h"
#include "TolvCore/tests/settings_fixture.h"
#include "TolvType/tests/Ocr/ocr_test_files.h"

namespace tolv::app {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using State = BatchOcrPage::State;
using TextResult = core::Result<std::string, core::AiError>;
using namespace std::chrono_literals;
using testing::waitFor;

// A pending page over `source`, as an earlier import would have saved it.
BatchOcrPage savedPage(const fs::path& source, bool isPDF = false) {
  BatchOcrPage page;
  page.id = BatchOcrPage::newId();
  page.requestId = BatchOcrPage::newId();
  page.source = source;
  page.filename = source.filename().string();
  page.fileSha256 = std::string(64, '0');
  page.isPDF = isPDF;
  return page;
}

// A recognizer the test answers by hand; it records which page was being
// recognised at each call.
struct FakeRecognizer {
  struct Call {
    std::string jpeg;
    std::string language;
    core::AiTextCompletion completion;
  };

  // The callback captures this object, so the recognizer must stay in place for as long as a model
  // may call it.
  BatchOcrModel::Recognize function() {
    return [this](std::string jpeg, std::string language, core::AiTextCompletion completion) {
      calls.push_back({std::move(jpeg), std::move(language), std::move(completion)});
    };
  }

  // In call order and not cleared between runs, so the first call of a second run continues the
  // numbering.
  std::vector<Call> calls;
};

// The model's callbacks read the clock and the available languages from this fixture at the time
// of the call. A test can therefore take a language's model away in the middle of a run.
class BatchOcrModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Done before the rules file is replaced and again in TearDown, so that rules held by the
    // converter do not carry over between tests.
    core::VurelMongolianConverter::evict();
    installRules("full");
    chosen = testing::freshFolder("chosen");
    directory = testing::freshFolder("jobs") / "batch_ocr";
    testing::writeTextPdf(chosen / "three.pdf", {{"one"}, {"two"}, {"three"}});
    testing::writeImage(chosen / "photo.png", testing::barPicture(1600, 800));
    testing::writeImage(chosen / "small.png", testing::barPicture(300, 200));
  }
  void TearDown() override { core::VurelMongolianConverter::evict(); }

  // The process's bundle: the given edition, and a normalisation rule that
  // turns "raw" into "normal".
  static void installRules(const std::string& edition) {
    const auto contents = testing::freshFolder("bundle-" + edition) / "TolvType.app" / "Contents";
    fs::create_directories(contents / "Resources" / "rules");
    // For the edition "full" this writes {"TolvEdition": "full"}. The edition decides which saved
    // languages a reopened job accepts.
    std::ofstream(contents / "Info.json") << R"({"TolvEdition": ")" + edition + "\"}";
    std::ofstream(contents / "Resources" / "rules" / "mongolian-vurel-to-standard-rules.txt")
        << "raw=normal\n";
    // The files must be written before the bundle is opened. The installed bundle is process-wide
    // and stays until another one replaces it.
    platform::Bundle::installMain(*platform::Bundle::open(contents));
  }

  std::unique_ptr<BatchOcrModel> makeModel() {
    // Each model opens the same directory, so calling this again shows what a reopened job reads
    // from disk.
    auto model = std::make_unique<BatchOcrModel>(
        directory,
        [this](std::string_view language) { return availableLanguages.contains(std::string(language)); },
        [this] { return clock; }, recognizer.function());
    QObject::connect(model.get(), &BatchOcrModel::changed, model.get(), [this] { ++changes; });
    return model;
  }

  // Imports the files and waits for the import and the preview it starts.
  void import(BatchOcrModel& model, const std::vector<fs::path>& files) {
    model.add(files);
    // On a timeout the assertion leaves only this helper, and the calling test carries on with its
    // own checks.
    ASSERT_TRUE(waitFor([&] { return !model.importing() && !model.previewLoading(); }));
  }

  // A job of the three PDF pages and the photo, with the model open.
  std::unique_ptr<BatchOcrModel> fourPageJob() {
    auto model = makeModel();
    import(*model, {chosen / "three.pdf", chosen / "photo.png"});
    // An EXPECT because the fatal assertions need a function that returns void.
    EXPECT_EQ(model->pages().size(), 4u);
    return model;
  }

  // Empty when there is no readable session file; saved() then yields a JSON null instead of
  // failing to parse.
  std::optional<std::string> savedBytes() const { return platform::readFile(directory / "session.json"); }
  Json saved() const { return Json::parse(savedBytes().value_or("null")); }

  // Waits until the run asks the recognizer for the `count`th time.
  void waitForCall(std::size_t count) {
    // Counts calls since the start of the test, not since the start of the run.
    ASSERT_TRUE(waitFor([&] { return recognizer.calls.size() >= count; }));
  }

  // The page the run is recognising.
  static std::string recognizing(const BatchOcrModel& model) {
    // Gives the first page in that state, or an empty string when no page is being recognised.
    for (const auto& page : model.pages()) {
      if (page.state == State::recognizing()) return page.id;
    }
    return "";
  }

  fs::path chosen;
  fs::path directory;
  // "bo" and "zh" are left out on purpose: tests pass them to the model as languages it may or may
  // not accept.
  std::set<std::string> availableLanguages{"mvf", "mn_cyrl"};
  // The 900 milliseconds tell truncation from rounding: completion times are whole seconds, and
  // this one must come out as 1'700'000'000.
  std::chrono::system_clock::time_point clock{std::chrono::milliseconds(1'700'000'000'900)};
  FakeRecognizer recognizer;
  int changes = 0;
};

TEST_F(BatchOcrModelTest, ANewJobIsEmptyAndWritesNothing) {
  const auto model = makeModel();
  EXPECT_TRUE(model->pages().empty());
  EXPECT_EQ(model->language(), "mvf");
  EXPECT_EQ(model->selectedID(), std::nullopt);
  EXPECT_FALSE(model->busy());
  EXPECT_EQ(model->resultText(), "");
  // With no pages, starting and cancelling have no effect, and the job folder is not even created.
  model->start();
  model->cancel();
  EXPECT_FALSE(fs::exists(directory));
  EXPECT_EQ(BatchOcrModel::defaultDirectory(), platform::Folders::applicationSupport() / "batch_ocr");
}

TEST_F(BatchOcrModelTest, ImportedPagesAreAppendedSelectedSavedAndPreviewed) {
  auto model = makeModel();
  model->add({chosen / "three.pdf", chosen / "photo.png"});
  EXPECT_TRUE(model->importing());
  EXPECT_TRUE(model->busy());
  ASSERT_NE(model->importProgress(), nullptr);
  // Progress counts files, not pages: two files here, although they give four pages.
  EXPECT_EQ(model->importProgress()->totalUnitCount(), 2);
  ASSERT_TRUE(waitFor([&] { return !model->importing() && !model->previewLoading(); }));
  // The progress object exists only while an import is under way.
  EXPECT_EQ(model->importProgress(), nullptr);

  ASSERT_EQ(model->pages().size(), 4u);
  EXPECT_EQ(model->selectedID(), model->pages()[0].id);
  // Previews are limited to 1000 pixels on the longer side, so an A4 page comes out as 707 × 1000.
  EXPECT_EQ(model->preview().size(), QSize(707, 1000));
  EXPECT_EQ(model->previewError(), "");
  EXPECT_EQ(testing::mode(directory), 0700u);
  EXPECT_GT(changes, 0);

  const Json job = saved();
  EXPECT_EQ(job["language"], "mvf");
  ASSERT_EQ(job["pages"].size(), 4u);
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_EQ(BatchOcrPage::fromJson(job["pages"][i]).value(), model->pages()[i]);

  // A second import keeps the pages and selects its first new one.
  import(*model, {chosen / "small.png"});
  ASSERT_EQ(model->pages().size(), 5u);
  EXPECT_EQ(model->selectedID(), model->pages()[4].id);
  // Smaller than the preview limit, so it is shown at its own size.
  EXPECT_EQ(model->preview().size(), QSize(300, 200));

  const auto reopened = makeModel();
  EXPECT_EQ(reopened->pages(), model->pages());
  // The selection is not part of the saved job. The first model still has its fifth page selected,
  // while the reopened one starts at the first.
  EXPECT_EQ(reopened->selectedID(), model->pages()[0].id);
}

TEST_F(BatchOcrModelTest, AFailedImportAddsNothingAndShowsWhy) {
  core::testing::RecordingLog* log = nullptr;
  auto recording = std::make_shared<core::testing::RecordingLog>();
  log = recording.get();
  // Installed before the failing import so that its message is caught, and taken out again below
  // so that later tests do not write to it.
  core::Log::useSystemLog(recording);
  auto model = fourPageJob();
  const auto before = model->pages();
  std::ofstream(chosen / "empty.jpg").flush();
  import(*model, {chosen / "small.png", chosen / "empty.jpg"});
  // The good picture listed before the empty one is not added either.
  EXPECT_EQ(model->pages(), before);
  EXPECT_EQ(model->error(), core::L10n::t("batchOcr.fileError"));
  // The failure is logged with the same localised text that the model shows, behind a fixed
  // prefix.
  const auto messages = log->take();
  core::Log::useSystemLog(nullptr);
  EXPECT_NE(
      std::find(messages.begin(), messages.end(), "批量识字导入：" + core::L10n::t("batchOcr.fileError")),
      messages.end());
  // The next import clears the message.
  import(*model, {chosen / "small.png"});
  EXPECT_EQ(model->error(), "");
}

TEST_F(BatchOcrModelTest, StoppingAnImportAddsNoPagesAndShowsNothing) {
  auto model = fourPageJob();
  // Copying this takes far longer than the stop that follows at once.
  const auto large = chosen / "large.png";
  std::ofstream(large, std::ios::binary) << std::string(16 * 1'048'576, 'x');
  model->add({large});
  model->cancel();
  // Cancelling is a request. The import counts as running and stopping until the worker has
  // noticed it.
  EXPECT_TRUE(model->stopping());
  ASSERT_TRUE(waitFor([&] { return !model->importing(); }));
  EXPECT_FALSE(model->stopping());
  EXPECT_EQ(model->pages().size(), 4u);
  // A stop the user asked for is not reported as an error.
  EXPECT_EQ(model->error(), "");
  EXPECT_EQ(testing::fileNames(directory).size(), 3u);  // the two copies and the job file
}

TEST_F(BatchOcrModelTest, TheJobAllowsTenThousandPagesInAll) {
  Json pages = Json::array();
  // Written straight into the session file to avoid thousands of imports. The records can share
  // one picture, since reopening needs nothing more than that it exists.
  for (int i = 0; i < 9'990; ++i) pages.push_back(savedPage(chosen / "small.png").toJson());
  fs::create_directories(directory);
  std::ofstream(directory / "session.json") << Json{{"language", "mvf"}, {"pages", pages}}.dump();
  // 9'990 + 11 is one page over the limit and is refused as a whole, while 9'990 + 10 reaches
  // exactly 10'000 and passes.
  testing::writePdf(chosen / "eleven.pdf", std::vector<testing::PdfPageSpec>(11));
  testing::writePdf(chosen / "ten.pdf", std::vector<testing::PdfPageSpec>(10));

  auto model = makeModel();
  ASSERT_EQ(model->pages().size(), 9'990u);
  import(*model, {chosen / "eleven.pdf"});
  EXPECT_EQ(model->pages().size(), 9'990u);
  EXPECT_EQ(model->error(), core::L10n::t("batchOcr.unitsRange"));
  import(*model, {chosen / "ten.pdf"});
  EXPECT_EQ(model->pages().size(), 10'000u);
  EXPECT_EQ(model->error(), "");
}

TEST_F(BatchOcrModelTest, ReopeningDropsVanishedPagesAndReturnsCutOffRunsToPending) {
  {
    // Destroying the model without cancelling stands in for the end of the process, because
    // nothing puts the page back to pending.
    auto model = fourPageJob();
    model->start();
    waitForCall(1);
    EXPECT_EQ(recognizing(*model), model->pages()[0].id);
    // The state is on disk by the time the recognizer is asked, so an interrupted run can be told
    // from an untouched page.
    EXPECT_EQ(saved()["pages"][0]["state"], Json({{"recognizing", Json::object()}}));
    // The process ends here, with the first page in flight.
  }
  fs::remove(chosen / "photo.png");  // the chosen file does not matter, only the copy
  const auto bytes = savedBytes();
  auto reopened = makeModel();
  ASSERT_EQ(reopened->pages().size(), 4u);
  EXPECT_EQ(reopened->pages()[0].state, State::pending());
  EXPECT_FALSE(reopened->running());
  // The return to pending happens in memory; the file still says that the page is being
  // recognised.
  EXPECT_EQ(savedBytes(), bytes);  // reading writes nothing

  const auto photoCopy = reopened->pages()[3].source;
  // The open model is released before its file is deleted, so the loss is discovered by the next
  // one on loading.
  reopened.reset();
  fs::remove(photoCopy);
  const auto again = makeModel();
  ASSERT_EQ(again->pages().size(), 3u);
  EXPECT_TRUE(again->pages()[2].isPDF);
}

TEST_F(BatchOcrModelTest, UnreadableOrForeignJobFilesOpenAsAnEmptyJob) {
  fs::create_directories(directory);
  const auto pdfCopy = directory / "copy.pdf";
  fs::copy_file(chosen / "three.pdf", pdfCopy);
  const Json good = savedPage(pdfCopy, true).toJson();
  // One incomplete page discards the whole job, including the good page beside it.
  Json noRequest = good;
  noRequest.erase("requestId");

  struct Case {
    const char* name;
    std::string file;
    std::string language;
    std::size_t pages;
  };
  // A file that cannot be read as a job falls back to "mvf" even if it names "bo". An unsupported
  // language in a valid job replaces just the language and keeps the pages.
  const Case cases[] = {
      {"not JSON", "{", "mvf", 0},
      {"no language", Json{{"pages", {good}}}.dump(), "mvf", 0},
      {"no pages", Json{{"language", "bo"}}.dump(), "mvf", 0},
      {"a page without request id", Json{{"language", "bo"}, {"pages", {good, noRequest}}}.dump(), "mvf", 0},
      {"a language of this edition", Json{{"language", "bo"}, {"pages", {good}}}.dump(), "bo", 1},
      {"a language without models", Json{{"language", "zh"}, {"pages", {good}}}.dump(), "mvf", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(directory / "session.json") << c.file;
    const auto model = makeModel();
    EXPECT_EQ(model->language(), c.language);
    EXPECT_EQ(model->pages().size(), c.pages);
    // Opening does not overwrite a file it could not use, so its content is not lost by a look at
    // the job.
    EXPECT_EQ(savedBytes(), c.file);
  }

  // The same saved "bo" that was accepted above is refused under this edition, so acceptance
  // depends on the bundle and not on the file alone.
  installRules("mongolian");
  std::ofstream(directory / "session.json") << Json{{"language", "bo"}, {"pages", {good}}}.dump();
  EXPECT_EQ(makeModel()->language(), "mvf");
}

TEST_F(BatchOcrModelTest, ARunRecognisesPendingIncludedPagesInOrderAndKeepsTheirText) {
  auto model = fourPageJob();
  const auto pages = model->pages();
  // Page 1 stays pending but is left out, which separates what is unfinished from what a run will
  // take.
  model->include(pages[1].id, false);
  model->start();
  EXPECT_TRUE(model->running());
  EXPECT_TRUE(model->busy());

  // Page 1 is excluded: the run takes pages 0, 2 and 3.
  const TextResult answers[] = {std::string("raw one\n"), core::AiError{"服务失败", 0, std::nullopt},
                                std::string(" \n\t")};
  const std::size_t expectedPages[] = {0, 2, 3};
  for (std::size_t call = 0; call < 3; ++call) {
    SCOPED_TRACE(call);
    waitForCall(call + 1);
    // The expected page is named by position in the list, so this also checks that the run skips
    // page 1 and keeps the order.
    EXPECT_EQ(recognizing(*model), pages[expectedPages[call]].id);
    EXPECT_EQ(recognizer.calls[call].language, "mvf");
    EXPECT_TRUE(recognizer.calls[call].jpeg.starts_with("\xFF\xD8"));
    // The completion may come on any thread.
    std::thread([&] { recognizer.calls[call].completion(answers[call]); }).join();
  }
  ASSERT_TRUE(waitFor([&] { return !model->running(); }));
  // No further call for the excluded page after the others are done.
  EXPECT_EQ(recognizer.calls.size(), 3u);

  const auto& done = model->pages();
  EXPECT_EQ(done[0].state, State::succeeded());
  EXPECT_EQ(done[0].text, "normal one\n");  // normalised, not trimmed
  // The test clock's 1'700'000'000'900 milliseconds cut down to seconds.
  EXPECT_EQ(done[0].completedAt, 1'700'000'000);
  EXPECT_EQ(done[1].state, State::pending());
  EXPECT_EQ(done[2].state, State::failed("服务失败"));
  EXPECT_EQ(done[2].completedAt, std::nullopt);
  // An answer without visible characters counts as a failure, and its white space is not kept as
  // text.
  EXPECT_EQ(done[3].state, State::failed(core::L10n::t("batchOcr.noText")));
  EXPECT_EQ(done[3].text, "");
  EXPECT_EQ(model->completed(), 1);
  // The two failed pages, which the next run will retry. The excluded page is not counted although
  // its state is pending.
  EXPECT_EQ(model->pending().size(), 2u);
  EXPECT_EQ(model->resultText(), "three.pdf \u00B7 1\nnormal one\n");
  EXPECT_EQ(BatchOcrPage::fromJson(saved()["pages"][0]).value(), done[0]);

  // The next run retries the failed pages only; the excluded page keeps its state.
  model->start();
  waitForCall(4);
  EXPECT_EQ(recognizing(*model), pages[2].id);
  recognizer.calls[3].completion(std::string("raw two"));
  waitForCall(5);
  EXPECT_EQ(recognizing(*model), pages[3].id);
  recognizer.calls[4].completion(std::string("ᠮᠣᠩᠭᠣᠯ"));
  ASSERT_TRUE(waitFor([&] { return !model->running(); }));
  EXPECT_EQ(model->pages()[1].state, State::pending());
  // Blocks are joined by an empty line. The first text brings its own line break, which is why
  // three follow "normal one" and two follow "normal two".
  EXPECT_EQ(model->resultText(),
            "three.pdf \u00B7 1\nnormal one\n\n\nthree.pdf \u00B7 3\nnormal two\n\nphoto.png\nᠮᠣᠩᠭᠣᠯ");

  // With every included page done, a run does nothing and says nothing.
  model->start();
  EXPECT_FALSE(model->running());
  EXPECT_EQ(model->error(), "");
}

TEST_F(BatchOcrModelTest, OtherLanguagesAreNotNormalised) {
  auto model = fourPageJob();
  model->changeLanguage("mn_cyrl");
  model->start();
  waitForCall(1);
  EXPECT_EQ(recognizer.calls[0].language, "mn_cyrl");
  recognizer.calls[0].completion(std::string("raw"));
  waitForCall(2);
  // The installed rule would have made this "normal", as it does for "mvf".
  EXPECT_EQ(model->pages()[0].text, "raw");
  model->cancel();
  // A cancelled run still waits for the call in flight, so without this answer it would not end.
  recognizer.calls[1].completion(std::string("raw"));
  ASSERT_TRUE(waitFor([&] { return !model->running(); }));
}

TEST_F(BatchOcrModelTest, WithoutTheLanguagesModelNoRunStarts) {
  auto model = fourPageJob();
  // The callback reads this set on demand, so clearing it takes effect without a new model.
  availableLanguages.clear();
  model->start();
  EXPECT_FALSE(model->running());
  EXPECT_EQ(model->error(), core::L10n::t("batchOcr.needsModel"));
  EXPECT_TRUE(recognizer.calls.empty());

  // A model that goes away during a run ends it before the next page.
  availableLanguages.insert("mvf");
  model->start();
  // Starting successfully clears the message left by the refused start.
  EXPECT_EQ(model->error(), "");
  waitForCall(1);
  // Page 0 is in flight at this moment. Its answer is still kept, and availability is checked
  // again before page 1.
  availableLanguages.clear();
  recognizer.calls[0].completion(std::string("raw"));
  ASSERT_TRUE(waitFor([&] { return !model->running(); }));
  EXPECT_EQ(model->error(), core::L10n::t("batchOcr.needsModel"));
  EXPECT_EQ(model->pages()[0].state, State::succeeded());
  EXPECT_EQ(model->pages()[1].state, State::pending());
  EXPECT_EQ(recognizer.calls.size(), 1u);
}

TEST_F(BatchOcrModelTest, StoppingARunReturnsThePageInFlightToPending) {
  auto model = fourPageJob();
  model->start();
  waitForCall(1);
  recognizer.calls[0].completion(std::string("raw"));
  waitForCall(2);
  EXPECT_EQ(recognizing(*model), model->pages()[1].id);

  // Page 0 is done and page 1 is with the recognizer, so the stop has one finished result to keep
  // and one to give up.
  model->cancel();
  EXPECT_TRUE(model->stopping());
  EXPECT_TRUE(model->running());
  // Operations wait for the run to end.
  model->remove(model->pages()[3].id);
  model->changeLanguage("mn_cyrl");
  model->include(model->pages()[2].id, false);
  model->move(model->pages()[2].id, 1);
  model->add({chosen / "small.png"});
  // Each of the edits above was ignored, not queued: nothing is applied once the run has ended, as
  // the later checks show.
  EXPECT_EQ(model->pages().size(), 4u);
  EXPECT_EQ(model->language(), "mvf");
  EXPECT_TRUE(model->pages()[2].included);

  // The answer of the page in flight is thrown away.
  recognizer.calls[1].completion(std::string("late"));
  ASSERT_TRUE(waitFor([&] { return !model->running(); }));
  EXPECT_FALSE(model->stopping());
  // Pages 2 and 3 were not sent after the stop.
  EXPECT_EQ(recognizer.calls.size(), 2u);
  const auto& pages = model->pages();
  EXPECT_EQ(pages[0].state, State::succeeded());
  EXPECT_EQ(pages[1].state, State::pending());
  EXPECT_EQ(pages[1].text, "");
  EXPECT_EQ(pages[1].completedAt, std::nullopt);
  EXPECT_EQ(pages[2].state, State::pending());
  EXPECT_EQ(pages[3].state, State::pending());
  // The return to pending is saved as well, so a stopped page does not look like a cut-off one on
  // disk.
  EXPECT_EQ(BatchOcrPage::fromJson(saved()["pages"][1])->state, State::pending());
  // Reopening the job restores it as the stop left it.
  EXPECT_EQ(makeModel()->pages(), pages);
}

TEST_F(BatchOcrModelTest, APageThatCannotBeDrawnFailsAndTheRunGoesOn) {
  auto model = fourPageJob();
  // The photo first, then the PDF pages 2, 3 and 1.
  model->move(model->pages()[3].id, -3);
  // Removes the photo's copy from the job, so the page fails when it is drawn for recognition.
  fs::remove(model->pages()[0].source);
  model->start();
  for (std::size_t call = 0; call < 3; ++call) {
    waitForCall(call + 1);
    recognizer.calls[call].completion(std::string("raw"));
  }
  ASSERT_TRUE(waitFor([&] { return !model->running(); }));
  // The three PDF pages. The undrawable page failed before reaching the recognizer and did not use
  // up a call.
  EXPECT_EQ(recognizer.calls.size(), 3u);
  EXPECT_EQ(model->pages()[0].state, State::failed(core::L10n::t("batchOcr.fileError")));
  for (std::size_t i = 1; i < 4; ++i) EXPECT_EQ(model->pages()[i].state, State::succeeded());
}

TEST_F(BatchOcrModelTest, AJobThatCannotBeSavedRecognisesNothing) {
  auto model = fourPageJob();
  fs::remove(directory / "session.json");
  // A directory under the session file's name makes each attempt to write that file fail.
  fs::create_directory(directory / "session.json");
  model->start();
  // The failed save ends the run inside start itself, so there is nothing to wait for. The first
  // page takes the failure, and no picture goes to the recognizer.
  EXPECT_FALSE(model->running());
  EXPECT_EQ(model->pages()[0].state, State::failed(core::L10n::t("batchOcr.saveFailed")));
  EXPECT_FALSE(model->error().empty());
  EXPECT_TRUE(recognizer.calls.empty());
}

TEST_F(BatchOcrModelTest, ChangingTheLanguageResetsEveryPage) {
  auto model = fourPageJob();
  model->start();
  for (std::size_t call = 0; call < 4; ++call) {
    waitForCall(call + 1);
    recognizer.calls[call].completion(std::string("raw"));
  }
  ASSERT_TRUE(waitFor([&] { return !model->running(); }));
  // Set apart from the others to show that a page's inclusion outlives the reset.
  model->include(model->pages()[2].id, false);
  const auto before = model->pages();

  model->changeLanguage("mvf");  // the current one
  model->changeLanguage("zh");   // no OCR model
  // Whole records are compared, so these two calls must leave texts, states and request ids alone.
  EXPECT_EQ(model->pages(), before);

  // Accepted although "bo" is not among the available languages: choosing a language does not need
  // its model, starting a run does.
  model->changeLanguage("bo");
  EXPECT_EQ(model->language(), "bo");
  EXPECT_EQ(saved()["language"], "bo");
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const auto& page = model->pages()[i];
    EXPECT_EQ(page.state, State::pending());
    EXPECT_EQ(page.text, "");
    EXPECT_EQ(page.completedAt, std::nullopt);
    // A new request id keeps the coming recognition apart from the one made in the old language.
    EXPECT_NE(page.requestId, before[i].requestId);
    EXPECT_EQ(page.included, before[i].included);
  }
}

TEST_F(BatchOcrModelTest, PagesMoveOnlyWithinTheList) {
  auto model = fourPageJob();
  const auto pages = model->pages();
  // Moves past either end and moves of an unknown page are ignored, not clamped to the nearest
  // place.
  model->move(pages[0].id, -1);
  model->move(pages[3].id, 1);
  model->move("no such page", 1);
  EXPECT_EQ(model->pages(), pages);

  // A move exchanges two pages: 0 1 2 3 becomes 0 3 2 1. Shifting the pages in between would have
  // given 0 2 3 1.
  model->move(pages[1].id, 2);
  EXPECT_EQ(model->pages()[3].id, pages[1].id);
  EXPECT_EQ(model->pages()[1].id, pages[3].id);
  EXPECT_EQ(model->pages()[2].id, pages[2].id);
  EXPECT_EQ(saved()["pages"][3]["id"], pages[1].id);
}

TEST_F(BatchOcrModelTest, RemovingPagesDeletesAFileWithItsLastPage) {
  auto model = fourPageJob();
  const auto pages = model->pages();
  const auto pdf = pages[0].source;
  model->setSelectedID(pages[1].id);
  model->remove(pages[1].id);
  EXPECT_EQ(model->pages().size(), 3u);
  // Two pages still use the PDF's copy, so it has to stay.
  EXPECT_TRUE(fs::exists(pdf));
  // The removed page was the selected one, so the selection passes to a remaining page and its
  // preview loads without a call from here.
  EXPECT_EQ(model->selectedID(), pages[0].id);
  ASSERT_TRUE(waitFor([&] { return !model->previewLoading(); }));
  EXPECT_EQ(model->preview().size(), QSize(707, 1000));

  model->remove(pages[0].id);
  model->remove(pages[2].id);
  // The copy went with the last of its three pages, while the photo's page is still in the job.
  EXPECT_FALSE(fs::exists(pdf));
  EXPECT_EQ(saved()["pages"].size(), 1u);

  model->remove(pages[3].id);
  EXPECT_TRUE(model->pages().empty());
  EXPECT_EQ(model->selectedID(), std::nullopt);
  EXPECT_TRUE(model->preview().isNull());
  // The emptied job keeps its session file, now without pages, and leaves no copies behind.
  EXPECT_EQ(testing::fileNames(directory), std::vector<std::string>{"session.json"});
}

TEST_F(BatchOcrModelTest, RemovingAPageNeverDeletesAFileOutsideTheJob) {
  fs::create_directories(directory);
  const auto outside = chosen / "keep.png";
  fs::copy_file(chosen / "small.png", outside);
  // A session file can name any path as a page's source. The model must not delete one that lies
  // outside its own folder, as this picture does.
  const BatchOcrPage page = savedPage(outside);
  std::ofstream(directory / "session.json") << Json{{"language", "mvf"}, {"pages", {page.toJson()}}}.dump();
  auto model = makeModel();
  ASSERT_EQ(model->pages().size(), 1u);
  model->remove(page.id);
  EXPECT_TRUE(model->pages().empty());
  EXPECT_TRUE(fs::exists(outside));
}

TEST_F(BatchOcrModelTest, OnlyTheNewestPreviewIsShown) {
  auto model = fourPageJob();
  model->setSelectedID(model->pages()[3].id);
  // Selecting a page does not draw it; the preview is asked for separately.
  model->loadPreview();
  EXPECT_TRUE(model->previewLoading());
  // The old preview is cleared as soon as a new one is requested, so it cannot stand beside
  // another page's title.
  EXPECT_TRUE(model->preview().isNull());
  model->setSelectedID(model->pages()[0].id);
  model->loadPreview();
  // The work queue draws in order: the photo's preview came back first and
  // was dropped.
  ASSERT_TRUE(waitFor([&] { return !model->previewLoading(); }));
  // The A4 page's size. The photo is twice as wide as it is high, so its preview could not have
  // this shape.
  EXPECT_EQ(model->preview().size(), QSize(707, 1000));

  fs::remove(model->pages()[3].source);
  model->setSelectedID(model->pages()[3].id);
  model->loadPreview();
  ASSERT_TRUE(waitFor([&] { return !model->previewLoading(); }));
  EXPECT_TRUE(model->preview().isNull());
  EXPECT_EQ(model->previewError(), core::L10n::t("batchOcr.fileError"));

  // An unknown selection starts no drawing and clears the error left by the previous page.
  model->setSelectedID("nothing");
  model->loadPreview();
  EXPECT_FALSE(model->previewLoading());
  EXPECT_EQ(model->previewError(), "");
}

TEST_F(BatchOcrModelTest, ResultsThatComeAfterTheModelIsGoneAreDropped) {
  core::AiTextCompletion late;
  {
    auto model = fourPageJob();
    model->start();
    waitForCall(1);
    // A copy of the completion, kept outside the block so that it can be called after the model
    // has been destroyed.
    late = recognizer.calls[0].completion;
    // A preview is still being drawn when the model goes.
    model->setSelectedID(model->pages()[3].id);
    model->loadPreview();
  }
  std::thread([&] { late(std::string("raw")); }).join();
  // Runs whatever the late answer or the unfinished preview posted to this thread, so that any use
  // of the destroyed model would happen inside the test.
  QCoreApplication::processEvents();
  // The file still shows the page in flight: the late text was neither applied nor saved.
  EXPECT_EQ(BatchOcrPage::fromJson(saved()["pages"][0])->state, State::recognizing());
}

}  // namespace
}  // namespace tolv::app
