// PDF translation in the translation model: documents imported into a
// temporary folder of their own, pages drawn, recognised and translated one
// at a time in bounded requests, stale results dropped, and the export.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QMimeData>
#include <QUrl>

#include "TolvCore/Base/l10n.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/Translate/translate_model.h"
#include "TolvType/tests/Ocr/ocr_test_files.h"
#include "TolvType/tests/Translate/translate_model_fixture.h"

namespace tolv::app {
namespace {

namespace fs = std::filesystem;
using core::AiError;
using core::AiSource;
using core::L10n;
using core::PdfPageResult;
using Mode = TranslateModel::Mode;

// Plays the recogniser and the translator for a TranslateModel that works through PDF files.
// Opening a document leads to a recorded recognition request, its answer to a recorded translation
// request, and the tests complete these by index, in whatever order a case needs. Loading and
// drawing are waited for with settle, while an answer takes effect once the main queue has run.
// The index counts from the last clearing of the record, so tests that open several documents
// clear both lists first. What a page ends up with is checked through the stored page results, the
// status text and the folders on disk.
class TranslatePdfTest : public testing::TranslateModelTest {
 protected:
  // The language changes come first and their effects are run and cleared, so request 0 in a test
  // is the test's own. The loader is then wrapped to note the folder it is given, which lets a
  // test check that the folder is gone after the model has stopped reporting it.
  void SetUp() override {
    TranslateModelTest::SetUp();
    model->setSourceLang("zh");
    model->setTargetLang("en");
    queue.runPending();
    translations.clear();
    // The original loader is copied out before the member is replaced. Calling model->loadPdf from
    // inside the new lambda would call the lambda itself without end.
    const auto load = model->loadPdf;
    model->loadPdf = [this, load](const fs::path& file, const fs::path& folder) {
      loadFolders.push_back(folder);
      return load(file, folder);
    };
  }

  // Runs the main queue until `condition` holds.
  bool settle(const std::function<bool()>& condition) {
    // The queue is drained before each check, because results posted to it change the model only
    // when it runs.
    return testing::waitFor([&] {
      queue.runPending();
      return condition();
    });
  }

  // Writes a PDF of `pages` default pages into the test's folder. The count must not be negative,
  // since the cast to an unsigned size would make it huge.
  fs::path document(const std::string& name, int pages = 3) {
    const auto file = folder / name;
    testing::writePdf(file, std::vector<testing::PdfPageSpec>(static_cast<std::size_t>(pages)));
    return file;
  }

  // Opens `file` and waits until its first page is to be recognised.
  void openAndWaitForRecognition(const fs::path& file) {
    // Counting before opening keeps a request that is already recorded from ending the wait early.
    // A failed ASSERT in this helper returns from the helper only, so the calling test goes on.
    const auto before = documentRecognitions.size();
    model->openPdf(file);
    ASSERT_TRUE(settle([&] { return documentRecognitions.size() > before; }));
  }

  // Waits until the current page asks for recognition, then answers it.
  void recognise(const std::string& text, std::size_t request) {
    // `request` may name an older request than the newest one. The wait then ends at once and the
    // answer arrives late, which is how stale results are produced.
    ASSERT_TRUE(settle([&] { return documentRecognitions.size() > request; }));
    documentRecognitions[request].completion(text, AiSource::local);
    queue.runPending();
  }

  // There is no waiting here: the request must already have been sent. The assertion keeps a
  // missing one from being read past the end of the list.
  void answerTranslation(std::size_t request, const std::string& translation) {
    ASSERT_LT(request, translations.size());
    translations[request].completion(translation, AiSource::cloud);
    queue.runPending();
  }

  // One entry per call of the loader, in call order, including loads that fail or are replaced.
  std::vector<fs::path> loadFolders;
};

// Follows one page the whole way, from opening through recognition and translation to the stored
// result, then closes the document.
TEST_F(TranslatePdfTest, APdfOpensAsItsPagesAndItsFirstPageIsRecognisedAndTranslated) {
  const auto file = document("report.pdf");
  openAndWaitForRecognition(file);
  ASSERT_TRUE(model->pdf().has_value());
  const auto& pdf = *model->pdf();
  EXPECT_EQ(pdf.name(), "report.pdf");
  // The key comes from the file's content, not from its name or path.
  EXPECT_EQ(pdf.fileKey(), testing::sha256sum(file));
  EXPECT_EQ(pdf.language(), "zh");
  EXPECT_EQ(pdf.count(), 3);
  EXPECT_EQ(model->pdfSources().size(), 3u);
  EXPECT_EQ(model->pdfPageLabel(), L10n::t("translate.pdf.page", "1", "3"));
  ASSERT_TRUE(model->pdfDirectory().has_value());
  EXPECT_TRUE(model->pdfDirectory()->filename().string().starts_with("tolvtype-translate-pdf-"));
  EXPECT_TRUE(fs::is_directory(*model->pdfDirectory()));
  EXPECT_EQ(model->mode(), Mode::image);
  EXPECT_TRUE(model->recognizing());
  EXPECT_FALSE(model->image().isNull()) << "the page's preview";

  const auto& asked = documentRecognitions.front();
  EXPECT_EQ(asked.from, "zh");
  // For a page request the `to` field carries the document's key, not a language.
  EXPECT_EQ(asked.to, testing::sha256sum(file));
  EXPECT_TRUE(asked.text.starts_with("\xFF\xD8")) << "a JPEG";

  // The spaces and the line feed around the text are trimmed before it becomes the input, the
  // request and the stored result.
  recognise("  第一页的文字\n", 0);
  EXPECT_FALSE(model->recognizing());
  EXPECT_TRUE(model->busy());
  EXPECT_EQ(model->input(), "第一页的文字");
  EXPECT_EQ(model->status(), L10n::t("ai.status.translating"));
  ASSERT_EQ(translations.size(), 1u);
  EXPECT_EQ(translations[0].text, "第一页的文字");
  EXPECT_EQ(translations[0].from, "zh");
  EXPECT_EQ(translations[0].to, "en");

  answerTranslation(0, "The first page's text");
  EXPECT_FALSE(model->busy());
  EXPECT_EQ(model->output(), "The first page's text");
  EXPECT_EQ(model->source(), AiSource::cloud);
  EXPECT_TRUE(model->hasFreshOutput());
  EXPECT_EQ(model->pdf()->page(0), (PdfPageResult{"第一页的文字", "The first page's text", "cloud"}));
  // The page's text was put into the input, where typed text would start the delay. Letting the
  // full delay pass shows that no second request follows.
  queue.advance(TranslateModel::kDebounce);
  EXPECT_EQ(translations.size(), 1u) << "showing a page schedules no text translation";

  // This must be a copy, because leaving image mode empties the optional that holds the path.
  const auto directory = *model->pdfDirectory();
  model->setMode(Mode::text);
  EXPECT_FALSE(model->pdf().has_value());
  EXPECT_FALSE(fs::exists(directory));
}

// A document needs two concrete and different languages. Opening it settles them, and the model's
// own language settings change along with what is sent.
TEST_F(TranslatePdfTest, TheDocumentsLanguagesArePinnedBeforeTranslating) {
  struct Case {
    const char* source;
    const char* target;
    const char* sentFrom;
    const char* sentTo;
  };
  // The concrete language has to be read while the source is "auto". The string is kept in a local
  // because the table below stores only a pointer to its characters.
  model->setSourceLang("auto");
  const std::string automatic = model->concreteSourceLang();
  // When both sides are equal the target gives way: zh to zh becomes zh to mvf, and en to en
  // becomes en to zh. An automatic source is replaced by the concrete one and the target stays.
  const Case cases[] = {
      {"zh", "zh", "zh", "mvf"},
      {"en", "en", "en", "zh"},
      {"auto", "ja", automatic.c_str(), "ja"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source + std::string(" to ") + c.target);
    model->setSourceLang(c.source);
    model->setTargetLang(c.target);
    translations.clear();
    documentRecognitions.clear();
    openAndWaitForRecognition(document("pinned.pdf", 1));
    recognise("words", 0);
    ASSERT_EQ(translations.size(), 1u);
    EXPECT_EQ(translations[0].from, c.sentFrom);
    EXPECT_EQ(translations[0].to, c.sentTo);
    EXPECT_EQ(model->sourceLang(), c.sentFrom);
    EXPECT_EQ(model->targetLang(), c.sentTo);
    // Text mode closes the document, so the next case sets its languages with none open.
    model->setMode(Mode::text);
  }
}

// Each import fails for a different reason, and each time the folder handed to the loader has to
// be gone afterwards.
TEST_F(TranslatePdfTest, DocumentsThatCannotBeImportedLeaveNothingBehind) {
  const auto locked = folder / "locked.pdf";
  testing::encryptPdf(document("plain.pdf"), locked);
  const auto unreadable = folder / "broken.pdf";
  std::ofstream(unreadable) << "%PDF-1.4 and nothing more";
  const auto tooMany = document("long.pdf", 2);

  struct Case {
    const char* name;
    fs::path file;
    long long allowance;
    const char* status;
  };
  const Case cases[] = {
      {"a locked PDF", locked, TranslateModel::kMaxPdfPages, "batchOcr.encrypted"},
      {"an unreadable file", unreadable, TranslateModel::kMaxPdfPages, "batchOcr.fileError"},
      {"more pages than allowed", tooMany, 1, "batchOcr.fileError"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    loadFolders.clear();
    // Replaces the fixture's wrapper so that the case's page limit reaches the import. It
    // therefore has to record the folder itself.
    model->loadPdf = [this, allowance = c.allowance](const fs::path& file, const fs::path& into) {
      loadFolders.push_back(into);
      return BatchOcrDocuments::importFiles({file}, into, allowance);
    };
    model->openPdf(c.file);
    // The status is set by openPdf itself, before the queue has run and the outcome is known.
    EXPECT_EQ(model->status(), L10n::t("status.recognizing"));
    // No recognition request will come from a failed import, so the end of the recognising state
    // is what can be waited for.
    ASSERT_TRUE(settle([&] { return !model->recognizing(); }));
    EXPECT_EQ(model->status(), L10n::t(c.status));
    EXPECT_FALSE(model->pdf().has_value());
    EXPECT_FALSE(model->pdfDirectory().has_value());
    ASSERT_EQ(loadFolders.size(), 1u);
    EXPECT_FALSE(fs::exists(loadFolders[0]));
  }
  EXPECT_TRUE(documentRecognitions.empty());
}

// The queue is not run between the two calls, so the second document arrives before the first
// one's load has been taken up. Both loads run, but only the second asks for recognition, and the
// first one's folder is removed.
TEST_F(TranslatePdfTest, ASecondDocumentOpenedWhileTheFirstLoadsReplacesIt) {
  model->openPdf(document("first.pdf", 2));
  openAndWaitForRecognition(document("second.pdf", 1));
  ASSERT_EQ(loadFolders.size(), 2u);
  EXPECT_EQ(model->pdf()->name(), "second.pdf");
  EXPECT_EQ(model->pdf()->count(), 1);
  EXPECT_FALSE(fs::exists(loadFolders[0]));
  EXPECT_EQ(model->pdfDirectory(), loadFolders[1]);
  EXPECT_EQ(documentRecognitions.size(), 1u);

  model->clear();
  EXPECT_FALSE(model->pdf().has_value());
  EXPECT_FALSE(fs::exists(loadFolders[1]));
}

// The line has 12000 characters and no break, so it is cut into 5000, 5000 and 2000. A letter of
// its own for each piece shows which one a request carries.
TEST_F(TranslatePdfTest, ALongLineIsTranslatedInRequestsOfFiveThousandCharacters) {
  const std::string line = std::string(5000, 'a') + std::string(5000, 'b') + std::string(2000, 'c');
  struct Case {
    const char* name;
    bool secondFails;
  };
  for (const Case c : {Case{"every request succeeds", false}, Case{"the second request fails", true}}) {
    SCOPED_TRACE(c.name);
    translations.clear();
    documentRecognitions.clear();
    openAndWaitForRecognition(document("long-line.pdf", 1));
    recognise(line, 0);
    ASSERT_EQ(translations.size(), 1u) << "one request at a time";
    EXPECT_EQ(translations[0].text, std::string(5000, 'a'));
    answerTranslation(0, "A");
    ASSERT_EQ(translations.size(), 2u);
    EXPECT_EQ(translations[1].text, std::string(5000, 'b'));
    if (c.secondFails) {
      translations[1].completion(AiError{"service unavailable", 503, std::nullopt}, AiSource::cloud);
      queue.runPending();
      EXPECT_EQ(translations.size(), 2u) << "the third request is never sent";
      EXPECT_EQ(model->status(), "service unavailable");
      EXPECT_FALSE(model->busy());
      // The page keeps its recognised text but not the partial "A". It therefore still counts as
      // pending, and nextPending returns its index, 0.
      EXPECT_EQ(model->pdf()->page(0), (PdfPageResult{line, "", ""}));
      EXPECT_EQ(model->pdf()->nextPending(), 0);
      continue;
    }
    answerTranslation(1, "B");
    ASSERT_EQ(translations.size(), 3u);
    EXPECT_EQ(translations[2].text, std::string(2000, 'c'));
    answerTranslation(2, "C");
    // The translated pieces are joined with line feeds, although the original line had none.
    EXPECT_EQ(model->output(), "A\nB\nC");
    EXPECT_EQ(model->pdf()->page(0)->translated, "A\nB\nC");
  }
}

// A page without text counts as translated as soon as it is recognised, with no translation
// request. Otherwise translate all would stop at it, waiting for a reply that never comes.
TEST_F(TranslatePdfTest, TranslateAllWalksThroughBlankPagesAndExportsNothing) {
  openAndWaitForRecognition(document("blank.pdf"));
  recognise(" \n ", 0);
  EXPECT_TRUE(model->pdf()->page(0)->isTranslated());
  EXPECT_TRUE(translations.empty());

  // Page 0 is already done, so the run goes on to page 1, whose recognition is request 1. After
  // the last page, index 2, it ends by itself.
  model->togglePdfTranslateAll();
  EXPECT_TRUE(model->pdf()->runningAll());
  recognise("", 1);
  recognise("", 2);
  EXPECT_EQ(model->pdf()->current(), 2);
  EXPECT_FALSE(model->pdf()->runningAll());
  EXPECT_EQ(documentRecognitions.size(), 3u);

  // With no text on any page there is nothing to write, so the user is not even asked for a file.
  bool asked = false;
  model->chooseExportFile = [&](const std::string&) -> std::optional<fs::path> {
    asked = true;
    return std::nullopt;
  };
  model->exportPdf();
  EXPECT_FALSE(asked);
  EXPECT_EQ(model->pdfExportText(), "");
}

// The target changes while page 1 is recognised and its translation is under way. Translations
// into the old target are discarded, but the recognised text does not depend on the target and is
// kept.
TEST_F(TranslatePdfTest, ChangingTheTargetDuringTranslateAllTranslatesTheStoredTextAgain) {
  openAndWaitForRecognition(document("three.pdf"));
  recognise("一", 0);
  answerTranslation(0, "one");
  model->togglePdfTranslateAll();
  recognise("二", 1);
  ASSERT_EQ(translations.size(), 2u);

  model->setTargetLang("ja");
  EXPECT_FALSE(model->pdf()->runningAll());
  // Page 0 was finished, yet it loses "one" as well, so one document never mixes two target
  // languages.
  EXPECT_EQ(model->pdf()->page(0), (PdfPageResult{"一", "", ""}));
  ASSERT_TRUE(settle([&] { return translations.size() == 3u; }));
  EXPECT_EQ(translations[2].text, "二");
  EXPECT_EQ(translations[2].to, "ja");
  EXPECT_EQ(documentRecognitions.size(), 2u) << "no second recognition";

  // The reply belongs to the page on screen but to the old target, so the page alone does not
  // decide whether a reply counts.
  answerTranslation(1, "two (stale)");
  EXPECT_EQ(model->pdf()->page(1), (PdfPageResult{"二", "", ""}));
  answerTranslation(2, "に");
  EXPECT_EQ(model->pdf()->page(1), (PdfPageResult{"二", "に", "cloud"}));
  EXPECT_EQ(model->output(), "に");
  EXPECT_EQ(model->pdf()->current(), 1) << "translate all stopped";
}

// Unlike a new target, a new source language discards the recognised text too, because recognition
// itself was asked for in that language.
TEST_F(TranslatePdfTest, ChangingTheSourceLanguageRecognisesTheCurrentPageAgain) {
  openAndWaitForRecognition(document("source.pdf", 2));
  recognise("文字", 0);
  answerTranslation(0, "text");

  model->setSourceLang("en");
  EXPECT_EQ(model->pdf()->language(), "en");
  EXPECT_FALSE(model->pdf()->page(0).has_value());
  recognise("letters", 1);
  EXPECT_EQ(documentRecognitions[1].from, "en");
  ASSERT_EQ(translations.size(), 2u);
  EXPECT_EQ(translations[1].from, "en");
}

// Showing a page again makes every earlier request for it stale, whether it was a recognition or a
// translation.
TEST_F(TranslatePdfTest, ResultsOfAPageShownAgainAreDropped) {
  openAndWaitForRecognition(document("retry.pdf", 1));
  model->handleErrorAction();  // retry: the page is shown again
  ASSERT_TRUE(settle([&] { return documentRecognitions.size() == 2u; }));
  // The first request is answered while the second is open. Its text reaches neither the page nor
  // the input, and starts no translation.
  recognise("old", 0);
  EXPECT_FALSE(model->pdf()->page(0).has_value());
  EXPECT_EQ(model->input(), "");
  EXPECT_TRUE(translations.empty());

  recognise("new", 1);
  EXPECT_EQ(model->input(), "new");
  ASSERT_EQ(translations.size(), 1u);
  model->showPdfPage();  // the translation in flight is overtaken
  answerTranslation(0, "stale");
  // The recognition had finished before the page was shown again, so its text stays; only the
  // translation is lost.
  EXPECT_EQ(model->pdf()->page(0), (PdfPageResult{"new", "", ""}));
  EXPECT_EQ(model->output(), "");
}

// A failed recognition and a failed drawing both end the work on the page, each with its own
// message. Results of other pages survive.
TEST_F(TranslatePdfTest, FailuresStopTranslateAllAndShowTheirMessage) {
  openAndWaitForRecognition(document("failing.pdf"));
  recognise("一", 0);
  answerTranslation(0, "one");
  model->togglePdfTranslateAll();
  ASSERT_TRUE(settle([&] { return documentRecognitions.size() == 2u; }));
  documentRecognitions[1].completion(AiError{L10n::t("batchOcr.needsModel"), 0, std::nullopt},
                                     AiSource::local);
  queue.runPending();
  EXPECT_EQ(model->status(), L10n::t("batchOcr.needsModel"));
  EXPECT_EQ(model->errorAction(), core::AiErrorAction::retryOnly);
  EXPECT_FALSE(model->pdf()->runningAll());
  EXPECT_FALSE(model->recognizing());
  EXPECT_FALSE(model->pdf()->page(1).has_value());

  // From here on every drawing fails. The retry below thus stops before recognition, and the
  // number of requests stays at 2.
  model->renderPdfPage = [](const BatchOcrPage& page)
      -> core::Result<TranslateModel::RenderedPdfPage, BatchOcrDocuments::Failure> {
    return BatchOcrDocuments::Failure::unreadable(page.title());
  };
  model->handleErrorAction();
  ASSERT_TRUE(settle([&] { return !model->recognizing(); }));
  EXPECT_EQ(model->status(), L10n::t("batchOcr.fileError"));
  EXPECT_EQ(documentRecognitions.size(), 2u);

  ASSERT_TRUE(model->stepPdfPage(-1));
  model->showPdfPage();
  EXPECT_EQ(model->output(), "one") << "a translated page is shown from its result";
  queue.runPending();
  EXPECT_EQ(model->status(), "") << "nor does its failed drawing matter";
  // Page 0 has no page before it, so the step is refused.
  EXPECT_FALSE(model->stepPdfPage(-1));
}

// The connection is lost between the recognition request and its answer. The answer is still
// stored, and the check before translating is what stops the page.
TEST_F(TranslatePdfTest, OfflineTheRecognisedTextIsKeptAndNothingIsTranslated) {
  bool offline = false;
  // The flag is captured by reference, so changing it later changes what the model is told.
  model->offlineBlocked = [&] { return offline; };
  openAndWaitForRecognition(document("offline.pdf", 2));
  offline = true;
  recognise("文字", 0);
  EXPECT_EQ(model->status(), L10n::t("offline.blocked"));
  EXPECT_EQ(model->input(), "文字");
  EXPECT_EQ(model->pdf()->page(0), (PdfPageResult{"文字", "", ""}));
  EXPECT_TRUE(translations.empty());
  // Translate all does not start while offline, although a page is still untranslated.
  model->togglePdfTranslateAll();
  EXPECT_FALSE(model->pdf()->runningAll());
}

// Page 2 is recognised but its translation is left unanswered, so the export has to cope with a
// page that has only its original.
TEST_F(TranslatePdfTest, TheExportProposesATextFileAndHoldsEveryRecognisedPage) {
  openAndWaitForRecognition(document("paper.pdf", 2));
  recognise("第一页", 0);
  answerTranslation(0, "Page one");
  ASSERT_TRUE(model->stepPdfPage(1));
  model->showPdfPage();
  recognise("第二页", 1);

  // A translated page gives its label, the original, a blank line and the translation. Page 2 ends
  // after the original, with no blank lines left over for the missing part.
  const std::string expected = L10n::t("translate.pdf.page", "1", "2") + "\n第一页\n\nPage one\n\n" +
                               L10n::t("translate.pdf.page", "2", "2") + "\n第二页";
  EXPECT_EQ(model->pdfExportText(), expected);

  std::vector<std::string> proposed;
  const auto target = folder / "export.txt";
  model->chooseExportFile = [&](const std::string& name) -> std::optional<fs::path> {
    proposed.push_back(name);
    return target;
  };
  model->exportPdf();
  ASSERT_EQ(proposed, std::vector<std::string>{"paper.txt"});
  std::ifstream written(target);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), expected);

  // The parent folder does not exist, so the file cannot be written.
  model->chooseExportFile = [&](const std::string&) -> std::optional<fs::path> {
    return folder / "missing" / "export.txt";
  };
  model->exportPdf();
  EXPECT_FALSE(model->status().empty());
  // Page 2 is still being translated, so a status that is merely not empty could be that of the
  // translation. This check rules it out.
  EXPECT_NE(model->status(), L10n::t("ai.status.translating"));
}

TEST_F(TranslatePdfTest, ANameWithoutExtensionGetsTextAppended) {
  const auto file = document("scan.pdf", 1);
  // The import runs as usual, then the name on the first page is changed to one without an
  // extension. A failed import is passed on untouched, since there is no page to rename.
  model->loadPdf = [](const fs::path& from, const fs::path& into) {
    auto pages = BatchOcrDocuments::importFiles({from}, into, 10);
    if (pages) pages->front().filename = "scan";
    return pages;
  };
  openAndWaitForRecognition(file);
  recognise("text", 0);
  std::string proposed;
  model->chooseExportFile = [&](const std::string& name) -> std::optional<fs::path> {
    proposed = name;
    return std::nullopt;
  };
  model->exportPdf();
  EXPECT_EQ(proposed, "scan.txt");
}

// The extension is in upper case, so the drop must be recognised without regard to case.
TEST_F(TranslatePdfTest, ADroppedPdfOpensAndARecognisedPictureClosesIt) {
  QMimeData drop;
  drop.setUrls({QUrl::fromLocalFile(QString::fromStdString(document("Dropped.PDF", 2).string()))});
  EXPECT_TRUE(model->handleDrop(drop));
  ASSERT_TRUE(settle([&] { return !documentRecognitions.empty(); }));
  EXPECT_EQ(model->pdf()->name(), "Dropped.PDF");
  const auto directory = model->pdfDirectory().value();

  QImage picture(64, 32, QImage::Format_RGB32);
  picture.fill(Qt::white);
  model->recognize(picture);
  EXPECT_FALSE(model->pdf().has_value());
  EXPECT_FALSE(fs::exists(directory));
  EXPECT_EQ(model->mode(), Mode::image);
  EXPECT_EQ(recognitions.size(), 1u);
  // This request was made for the PDF and is answered after the picture has closed it. Pictures
  // are recorded in a list of their own, so index 0 is still the page's request.
  recognise("late page", 0);
  EXPECT_EQ(model->input(), "") << "the closed document's page is dropped";
}

// An unsettled account stops the opening before the loader is called, so no folder is handed out
// and the mode does not change.
TEST_F(TranslatePdfTest, NothingOpensWhileTheAccountIsUnsettled) {
  account = core::AccountSessionState::loading();
  model->openPdf(document("waiting.pdf", 1));
  EXPECT_TRUE(loadFolders.empty());
  EXPECT_FALSE(model->recognizing());
  EXPECT_EQ(model->mode(), Mode::text);
}

}  // namespace
}  // namespace tolv::app
