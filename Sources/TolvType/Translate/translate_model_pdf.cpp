// The PDF side of the translation model: a document copied into a temporary
// folder of its own and split into pages, each page drawn, recognised on the
// device and translated in requests of bounded size, one page at a time,
// every page keeping its own result.
#include <system_error>
#include <utility>

#include <QFileDialog>
#include <QUuid>

#include "Platform/Bundle/bundle.h"
#include "Platform/Files/file_writing.h"
#include "Platform/Files/folders.h"
#include "Platform/Scheduling/scheduler.h"
#include "Platform/Scheduling/serial_queue.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Base/raw_values.h"
#include "TolvCore/Base/text_trimming.h"
#include "TolvCore/Service/lang_codes.h"
#include "TolvCore/Text/vurel_mongolian_converter.h"
#include "TolvType/Panels/pdf_translation_parts.h"
#include "TolvType/Translate/translate_model.h"

namespace tolv::app {
namespace {

namespace fs = std::filesystem;
using core::PdfPageResult;
using core::PdfTranslationPages;

// While sourceLang_ holds this, no source is chosen yet; translatePdfPage() then puts the
// document's language in its place.
constexpr std::string_view kAuto = core::LangCodes::mtAuto;

// Cleanup is best effort: errors are dropped, and a folder that was never created counts as
// removed.
void removeFolder(const fs::path& folder) {
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

// Pages are counted from zero inside and from one on screen: index 0 of 12 gives "1" and "12".
std::string pageLabel(int index, int count) {
  return core::L10n::t("translate.pdf.page", std::to_string(index + 1), std::to_string(count));
}

// Status code 0 because no server answered; it therefore never matches the 401 check in
// failPdfPage().
core::AiError fileError() { return core::AiError{core::L10n::t("batchOcr.fileError"), 0, std::nullopt}; }

}  // namespace

std::string TranslateModel::pdfPageLabel() const {
  return pdf_ ? pageLabel(pdf_->current(), pdf_->count()) : std::string();
}

std::string TranslateModel::pdfExportText() const {
  if (!pdf_) return {};
  // The count is captured as a value, so the label callback needs nothing from the model.
  return pdf_->exportText([count = pdf_->count()](int index) { return pageLabel(index, count); });
}

void TranslateModel::openPdfFile() {
  const auto chosen = QFileDialog::getOpenFileName(nullptr, {}, {}, QStringLiteral("PDF (*.pdf)"));
  if (!chosen.isEmpty()) openPdf(fs::path(chosen.toStdString()));
}

// Resets the model to an empty image view, then loads on the work queue and returns at once. The
// outcome arrives in pdfLoaded() on the main queue.
void TranslateModel::openPdf(const fs::path& file) {
  refreshAccountState();
  if (accountUnsettled()) return;
  cancelTranslation();
  closePdf();
  // Read after closePdf(), which raises it. Read earlier, the value would already be out of date
  // and the loaded document would be thrown away.
  const auto generation = pdfGeneration_;
  const auto lang = concreteSourceLang();
  const auto temporary = platform::Folders::temporary();
  if (!temporary) {
    status_ = core::L10n::t("batchOcr.fileError");
    Q_EMIT changed();
    return;
  }
  const fs::path folder =
      *temporary / ("tolvtype-translate-pdf-" +
                    QUuid::createUuid().toString(QUuid::WithoutBraces).toLower().toStdString());

  // The flag marks the change of input as the document's own and is up just for the setter call;
  // left up, it would cover later edits as well.
  applyingPdfPage_ = true;
  setInput({});
  applyingPdfPage_ = false;
  output_.clear();
  outputKey_.reset();
  source_.reset();
  image_ = QImage();
  setMode(Mode::image);
  recognizing_ = true;
  status_ = core::L10n::t("status.recognizing");
  Q_EMIT changed();

  // The worker gets copies and the queue's address, never the model itself, which is touched only
  // on the main queue after life_ is locked. The queue has to outlive this work.
  pdfWork_->async([load = loadPdf, file, folder, lang, generation, queue = &mainQueue_,
                   life = std::weak_ptr<TranslateModel*>(life_)]() mutable {
    auto loaded = load(file, folder);
    queue->post([life, generation, folder, lang, loaded = std::move(loaded)]() mutable {
      const auto model = life.lock();
      // Closed, replaced or gone meanwhile: nothing may stay behind.
      if (!model || (*model)->pdfGeneration_ != generation) return removeFolder(folder);
      (*model)->pdfLoaded(std::move(loaded), folder, lang);
    });
  });
}

// Takes over the folder: on failure it is deleted here, on success it passes to pdfDirectory_ and
// closePdf() deletes it later.
void TranslateModel::pdfLoaded(core::Result<std::vector<BatchOcrPage>, BatchOcrDocuments::Failure> loaded,
                               const fs::path& folder, const std::string& lang) {
  recognizing_ = false;
  std::optional<PdfTranslationPages> pages;
  // A document that loads with no pages is treated as a failure, as is one for which make()
  // returns nothing.
  if (loaded && !loaded->empty()) {
    const auto& first = loaded->front();
    pages =
        PdfTranslationPages::make(first.filename, first.fileSha256, lang, static_cast<int>(loaded->size()));
  }
  if (!pages) {
    removeFolder(folder);
    // A password is something the user can do something about.
    const bool locked = !loaded && loaded.error().kind == BatchOcrDocuments::Failure::Kind::encrypted;
    status_ = locked ? loaded.error().description() : core::L10n::t("batchOcr.fileError");
    Q_EMIT changed();
    return;
  }
  // Sources and folder are in place before showPdfPage() runs, since it looks up the current
  // page's record in pdfSources_.
  pdfDirectory_ = folder;
  pdfSources_ = std::move(*loaded);
  pdf_ = std::move(*pages);
  Q_EMIT changed();
  showPdfPage();
}

// Also called with no document open, by openPdf() and recognize(), so each part copes with being
// empty already.
void TranslateModel::closePdf() {
  // This is what turns away work still in flight: a page started at generation 4 finds 5 on its
  // return and is dropped. Without it, a late result could land in the next document.
  pdfGeneration_ += 1;
  recognizing_ = false;
  pdf_.reset();
  pdfSources_.clear();
  if (pdfDirectory_) {
    removeFolder(*pdfDirectory_);
    pdfDirectory_.reset();
  }
  Q_EMIT changed();
}

// Moves the position and reports whether it moved; the new page's text and picture come from
// showPdfPage(), which is not called here.
bool TranslateModel::stepPdfPage(long long delta) {
  if (!pdf_ || !pdf_->step(delta)) return false;
  Q_EMIT changed();
  return true;
}

// Entry point for the current page. The stored result decides how much is left to do: nothing but
// the picture, the translation, or recognition and translation. The steps run through
// pdfPageRendered(), recognizePdfPage() and translatePdfPage() to finishPdfPage() or
// failPdfPage().
void TranslateModel::showPdfPage() {
  if (!pdf_) return;
  const int index = pdf_->current();
  if (index < 0 || index >= static_cast<int>(pdfSources_.size())) return;
  const auto generation = pdfGeneration_;
  // A copy, because closePdf() may clear pdfSources_ while the worker is still drawing.
  const BatchOcrPage record = pdfSources_[static_cast<std::size_t>(index)];
  const auto cached = pdf_->page(index);

  cancelTranslation();
  // Read after cancelTranslation(), so any change the cancel makes to the serial is already
  // counted and this page's callbacks still match.
  const auto serial = requestSerial_;
  image_ = QImage();
  // A retry shows whichever page is current by then and resumes from its stored result, so text
  // already recognised is not recognised again.
  lastRun_ = [life = std::weak_ptr<TranslateModel*>(life_)] {
    if (const auto model = life.lock()) (*model)->showPdfPage();
  };
  if (cached && cached->isTranslated()) {
    recognizing_ = false;
    applyPdfPage(*cached);
  } else {
    // Text recognised earlier is shown while its translation is pending; a page without a result
    // gets empty fields, so the previous page's text does not linger.
    applyPdfPage(cached.value_or(PdfPageResult{}));
    recognizing_ = true;
    // Set after applyPdfPage(), which clears the status.
    status_ = core::L10n::t("status.recognizing");
    errorAction_ = core::AiErrorAction::retryOnly;
  }
  Q_EMIT changed();

  // Drawn even when the page is already translated, since image_ was emptied above.
  pdfWork_->async([render = renderPdfPage, record, index, cached, serial, generation, back = returner()] {
    auto rendered = render(record);
    back([index, cached, serial, generation, rendered = std::move(rendered)](TranslateModel& model) mutable {
      // The generation catches a closed or replaced document, the serial a newer request within
      // the same one.
      if (model.pdfGeneration_ != generation || model.requestSerial_ != serial) return;
      model.pdfPageRendered(index, cached, std::move(rendered), serial);
    });
  });
}

void TranslateModel::pdfPageRendered(int index, const std::optional<PdfPageResult>& cached,
                                     core::Result<RenderedPdfPage, BatchOcrDocuments::Failure> rendered,
                                     std::uint64_t serial) {
  const bool translated = cached && cached->isTranslated();
  if (!rendered) {
    // A translated page whose picture cannot be drawn keeps its text and shows no error.
    if (!translated) failPdfPage(index, fileError(), serial);
    return;
  }
  if (pdf_ && pdf_->current() == index) {
    image_ = std::move(rendered->preview);
    Q_EMIT changed();
  }
  // Recognised earlier: only the translation is missing.
  if (cached && !translated) return translatePdfPage(index, cached->text, serial, pdfGeneration_);
  // Nothing is stored for this page, so it starts with recognition. A translated page falls
  // through both conditions and needs just the preview.
  if (!cached && pdf_) recognizePdfPage(index, std::move(rendered->jpeg), serial, pdfGeneration_);
}

void TranslateModel::recognizePdfPage(int index, std::string jpeg, std::uint64_t serial,
                                      std::uint64_t generation) {
  // The language the document was opened with, not the current source choice, so its pages are
  // recognised alike.
  const std::string lang = pdf_->language();
  documentOcrService(
      std::move(jpeg), lang, pdf_->fileKey(),
      [back = returner(), index, serial, generation, lang](core::Result<std::string, core::AiError> result,
                                                           core::AiSource) mutable {
        back([index, serial, generation, lang, result = std::move(result)](TranslateModel& model) mutable {
          if (model.pdfGeneration_ != generation || model.requestSerial_ != serial) return;
          if (!result) return model.failPdfPage(index, result.error(), serial);
          model.translatePdfPage(
              index,
              core::VurelMongolianConverter::normalizeUpstream(*result, lang, *platform::Bundle::main()),
              serial, generation);
        });
      });
}

void TranslateModel::translatePdfPage(int index, const std::string& text, std::uint64_t serial,
                                      std::uint64_t generation) {
  if (!pdf_) return;
  const std::string lang = pdf_->language();
  recognizing_ = false;
  const std::string trimmed = core::trimmingWhitespaceAndNewlines(text);
  // A blank page counts as done.
  if (trimmed.empty()) return finishPdfPage(index, PdfPageResult{}, serial);

  // The document's language is the source; the target must differ from it.
  applyingPdfPage_ = true;
  if (sourceLang_ == kAuto) setSourceLang(lang);
  // With a "zh" document and target "zh" the target becomes "mvf"; with any other language equal
  // to the target it becomes "zh".
  if (targetLang_ == lang) setTargetLang(lang == "zh" ? "mvf" : "zh");
  applyingPdfPage_ = false;
  // Read after the adjustments above and compared again when the result returns, to notice a
  // language change made meanwhile.
  const std::string from = sourceLang_;
  const std::string to = targetLang_;

  // Stored before translating, so that a retry needs no new recognition.
  const PdfPageResult recognised{trimmed, {}, {}};
  pdf_->store(index, recognised);
  applyPdfPage(recognised);
  // Stops after the recognised text is stored and shown, so a later attempt goes straight to
  // translation.
  if (offlineBlocked()) {
    pdf_->setRunningAll(false);
    status_ = core::L10n::t("offline.blocked");
    Q_EMIT changed();
    return;
  }
  busy_ = true;
  if (serial == requestSerial_) status_ = core::L10n::t("ai.status.translating");
  Q_EMIT changed();

  PdfTranslationParts::translate(
      PdfTranslationParts::requests(trimmed), from, to, core::AiSource::cloud, translateService,
      std::weak_ptr<const void>(life_),
      [back = returner(), index, serial, generation, from, to, trimmed](
          core::Result<std::string, core::AiError> result, core::AiSource source) mutable {
        back([index, serial, generation, from, to, trimmed, source,
              result = std::move(result)](TranslateModel& model) mutable {
          if (model.pdfGeneration_ != generation || model.requestSerial_ != serial) return;
          if (!result) return model.failPdfPage(index, result.error(), serial);
          if (model.sourceLang_ == from && model.targetLang_ == to) {
            return model.finishPdfPage(
                index, PdfPageResult{trimmed, std::move(*result), std::string(core::rawValue(source))},
                serial);
          }
          // Translated for languages no longer chosen.
          model.busy_ = false;
          // The outdated translation is dropped and a run over all pages ends. If the page is
          // still current it is shown again, which translates the stored text for the new
          // languages.
          if (model.pdf_) model.pdf_->setRunningAll(false);
          Q_EMIT model.changed();
          if (model.pdf_ && model.pdf_->current() == index) model.showPdfPage();
        });
      });
}

// Ends a page and drives the run over all pages: while runningAll() holds, finishing one page
// starts the next pending one, so one page is in work at a time.
void TranslateModel::finishPdfPage(int index, const PdfPageResult& result, std::uint64_t serial) {
  busy_ = false;
  recognizing_ = false;
  if (!pdf_) {
    Q_EMIT changed();
    return;
  }
  pdf_->store(index, result);
  // The result is stored regardless, but the visible fields change only if this page is still
  // current and no newer request has begun.
  if (serial == requestSerial_ && pdf_->current() == index) applyPdfPage(result);
  if (pdf_->runningAll()) {
    if (const auto next = pdf_->nextPending()) {
      pdf_->show(*next);
      return showPdfPage();
    }
    pdf_->setRunningAll(false);
  }
  Q_EMIT changed();
}

// One failed page ends the run over all pages. Results stored before the failure stay.
void TranslateModel::failPdfPage(int index, const core::AiError& error, std::uint64_t serial) {
  busy_ = false;
  recognizing_ = false;
  if (pdf_) pdf_->setRunningAll(false);
  if (serial == requestSerial_ && pdf_ && pdf_->current() == index) {
    status_ = error.message;
    errorAction_ = error.action();
    Q_EMIT changed();
    // 401 means the server did not accept the sign-in, so the account state is read again.
    if (error.statusCode == 401) refreshAccountState();
    return;
  }
  Q_EMIT changed();
}

void TranslateModel::applyPdfPage(const PdfPageResult& result) {
  cancelDebounce();
  applyingPdfPage_ = true;
  setInput(result.text);
  applyingPdfPage_ = false;
  output_ = result.translated;
  outputKey_.reset();
  // The key ties the output to the trimmed input and language pair it was made for; without a
  // translation there is no such pair to record.
  if (!result.translated.empty())
    outputKey_ = OutputKey{core::trimmingWhitespaceAndNewlines(result.text), sourceLang_, targetLang_};
  source_ = core::fromRawValue<core::AiSource>(result.source);
  detected_.reset();
  // Callers that want a message must set it after this call.
  status_.clear();
  Q_EMIT changed();
}

void TranslateModel::togglePdfTranslateAll() {
  if (!pdf_) return;
  if (pdf_->runningAll()) {
    // The page in flight still finishes.
    pdf_->setRunningAll(false);
    Q_EMIT changed();
    return;
  }
  if (recognizing_ || busy_ || offlineBlocked()) return;
  const auto next = pdf_->nextPending();
  if (!next) return;
  // Raised before the page is shown, because finishPdfPage() reads it to decide whether to go on.
  pdf_->setRunningAll(true);
  pdf_->show(*next);
  showPdfPage();
}

// Needs an open document, as pdf_ is used without a check.
void TranslateModel::pdfLanguageChanged() {
  const auto lang = concreteSourceLang();
  if (lang != pdf_->language()) {
    // Recognised in another language: every result goes.
    if (auto fresh = PdfTranslationPages::make(pdf_->name(), pdf_->fileKey(), lang, pdf_->count())) {
      // The new, empty set of pages opens at the same position, so the reader stays on the page
      // and it is recognised afresh.
      fresh->show(pdf_->current());
      pdf_ = std::move(*fresh);
      return showPdfPage();
    }
  }
  pdf_->setRunningAll(false);
  // The recognition language is unchanged, so just the translations go.
  pdf_->clearTranslations();
  // A recognition in progress is left to finish; translatePdfPage() reads the languages after it
  // and so uses the new ones.
  if (!recognizing_) return showPdfPage();
  Q_EMIT changed();
}

void TranslateModel::exportPdf() {
  if (!pdf_ || !pdf_->hasResults()) return;
  // "report.pdf" is offered as "report.txt".
  const auto chosen = chooseExportFile(fs::path(pdf_->name()).stem().string() + ".txt");
  if (!chosen) return;
  std::error_code error;
  // The target file is replaced as a whole or not at all; on failure the system's message becomes
  // the status.
  if (platform::writeFileAtomically(*chosen, pdfExportText(), &error)) return;
  status_ = error.message();
  Q_EMIT changed();
}

}  // namespace tolv::app
