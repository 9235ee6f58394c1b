/*
 * Runs a batch job as a chain of steps on the main queue, with the slow work done elsewhere. A run
 * goes from start() through processNext(), which has one page drawn on the work queue, to
 * rendered(), the recognizer, recognized() and complete(), which saves and calls processNext()
 * again; finish() ends it when the queue is empty or a stop was asked for. Background tasks hold
 * copies and come back through returner(), so `pages_` is touched on the main thread alone. busy()
 * bars page edits during an import or a run, which keeps queued ids and the page count valid.
 */
#include "TolvType/Ocr/batch_ocr_model.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "Platform/Bundle/bundle.h"
#include "Platform/Files/file_reading.h"
#include "Platform/Files/file_writing.h"
#include "Platform/Scheduling/qt_scheduler.h"
#include "Platform/Scheduling/serial_queue.h"
#include "TolvCore/Ai/local_ai_provider.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Base/text_trimming.h"
#include "TolvCore/Engine/packs_root.h"
#include "TolvCore/Foundation/log.h"
#include "TolvCore/Offline/offline_paths.h"
#include "TolvCore/Offline/sdk_lang_map.h"
#include "TolvCore/Text/vurel_mongolian_converter.h"
#include "TolvType/Ocr/batch_ocr_job_file.h"
#include "TolvType/Offline/local_sdk_runtime.h"
#include "TolvType/Offline/tolv_local_bridge.h"

namespace tolv::app {
namespace {

namespace fs = std::filesystem;
using Failure = BatchOcrDocuments::Failure;
using State = BatchOcrPage::State;

bool isDownloadable(std::string_view language) {
  const auto languages = core::SdkLangMap::downloadableLanguages();
  return std::find(languages.begin(), languages.end(), language) != languages.end();
}

// Without a trailing separator, so that a copy's parent compares equal.
fs::path folderPath(const fs::path& directory) {
  // For "/jobs/a/" the normal form still ends in a separator and has no file name, so the parent
  // step gives "/jobs/a"; "/" equals its own root path and stays as it is.
  fs::path normal = directory.lexically_normal();
  if (!normal.has_filename() && normal.has_parent_path() && normal != normal.root_path())
    normal = normal.parent_path();
  return normal;
}

std::int64_t secondsSince1970(std::chrono::system_clock::time_point time) {
  return std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
}

}  // namespace

fs::path BatchOcrModel::defaultDirectory() { return core::packsRoot().parent_path() / "batch_ocr"; }

bool BatchOcrModel::localOcrAvailable(std::string_view language) {
  if (!TolvLocalBridge::isCompiledWithSdk()) return false;
  const auto model = core::SdkLangMap::ocrModel(language);
  return model && core::OfflinePaths::defaultPaths().isPlainReady(core::OfflineFeature::ocr, *model);
}

BatchOcrModel::Recognize BatchOcrModel::localRecognizer() {
  // Copies of the returned function share this provider, which therefore lives until the last copy
  // is gone.
  auto provider =
      std::make_shared<core::LocalAiProvider>(LocalSdkRuntime::shared(), core::OfflinePaths::defaultPaths());
  return [provider](std::string jpeg, std::string language, core::AiTextCompletion completion) {
    provider->ocr(jpeg, language, std::move(completion));
  };
}

BatchOcrModel::BatchOcrModel(fs::path directory, Available available, Clock now, Recognize recognize,
                             platform::Scheduler* mainQueue, QObject* parent)
    : QObject(parent),
      directory_(folderPath(directory)),
      available_(available ? std::move(available) : Available(&localOcrAvailable)),
      now_(now ? std::move(now) : Clock([] { return std::chrono::system_clock::now(); })),
      recognize_(recognize ? std::move(recognize) : localRecognizer()),
      mainQueue_(mainQueue != nullptr ? mainQueue : &platform::QtScheduler::main()),
      life_(std::make_shared<BatchOcrModel*>(this)),
      work_(std::make_unique<platform::SerialQueue>(std::string(kWorkQueueLabel))) {
  // Runs last, since it reads from `directory_` in its final form; it emits no signal, so the
  // loaded state is there to be read once the constructor returns.
  load();
}

BatchOcrModel::~BatchOcrModel() {
  // The order matters: the cancelled import can end early, the life token goes next so that steps
  // already posted find no model, and only then is the queue destroyed, which waits for its tasks.
  if (importProgress_) importProgress_->cancel();
  life_.reset();
  work_.reset();
}

// The id is not checked against the pages; with an unknown one selectedPage() returns none. No
// preview is drawn here, that is left to loadPreview().
void BatchOcrModel::setSelectedID(std::optional<std::string> id) {
  selectedID_ = std::move(id);
  Q_EMIT changed();
}

void BatchOcrModel::setError(std::string error) {
  error_ = std::move(error);
  Q_EMIT changed();
}

std::vector<BatchOcrPage> BatchOcrModel::includedPages() const {
  std::vector<BatchOcrPage> included;
  std::copy_if(pages_.begin(), pages_.end(), std::back_inserter(included),
               [](const BatchOcrPage& page) { return page.included; });
  return included;
}

int BatchOcrModel::completed() const {
  return static_cast<int>(std::count_if(pages_.begin(), pages_.end(), [](const BatchOcrPage& page) {
    return page.included && page.state.kind == State::Kind::succeeded;
  }));
}

// Failed pages count as pending, so a later start() tries them again. Of five pages with one
// excluded and two succeeded, two are left.
std::vector<BatchOcrPage> BatchOcrModel::pending() const {
  std::vector<BatchOcrPage> result;
  std::copy_if(pages_.begin(), pages_.end(), std::back_inserter(result), [](const BatchOcrPage& page) {
    return page.included && page.state.kind != State::Kind::succeeded;
  });
  return result;
}

std::optional<BatchOcrPage> BatchOcrModel::selectedPage() const {
  if (!selectedID_) return std::nullopt;
  for (const auto& page : pages_) {
    if (page.id == *selectedID_) return page;
  }
  return std::nullopt;
}

// A page "a.png" read as "x" and the second page of "b.pdf" read as "y" give the lines "a.png",
// "x", an empty one, "b.pdf · 2" and "y". The separator goes in front of a block only when text is
// already there.
std::string BatchOcrModel::resultText() const {
  std::string text;
  for (const auto& page : pages_) {
    if (!page.included || page.state.kind != State::Kind::succeeded) continue;
    if (!text.empty()) text += "\n\n";
    text += page.title() + "\n" + page.text;
  }
  return text;
}

// A job file that is missing or cannot be read or decoded leaves the model without pages and with
// its default language, and sets no error.
void BatchOcrModel::load() {
  const auto bytes = platform::readFile(directory_ / kJobFileName);
  if (!bytes) return;
  auto saved = BatchOcrJobFile::decode(*bytes);
  if (!saved) return;

  // A saved language that is not downloadable is replaced by the first of this list, or by "mvf"
  // when the list is empty.
  const auto downloadable = core::SdkLangMap::downloadableLanguages();
  if (isDownloadable(saved->language)) {
    language_ = saved->language;
  } else {
    language_ = downloadable.empty() ? "mvf" : std::string(downloadable.front());
  }
  for (auto& page : saved->pages) {
    std::error_code ignored;
    // A record whose file is gone is dropped from memory only; the job file keeps it until the
    // next save().
    if (!fs::exists(page.source, ignored)) continue;
    // A run that was cut off.
    if (page.state.kind == State::Kind::recognizing) page.state = State::pending();
    pages_.push_back(std::move(page));
  }
  if (!pages_.empty()) selectedID_ = pages_.front().id;
}

// Writes the whole job and reports a failure through `error_` and the result. It does not emit
// `changed`, so its callers must. Callers that discard the result keep their change in memory,
// while processNext() ends the run.
bool BatchOcrModel::save() {
  if (auto folder = BatchOcrDocuments::makeJobFolder(directory_); !folder) {
    error_ = folder.error().description();
    return false;
  }
  std::error_code code;
  if (!platform::writeFileAtomically(directory_ / kJobFileName, BatchOcrJobFile{language_, pages_}.encode(),
                                     &code)) {
    error_ = code ? code.message() : core::L10n::t("batchOcr.saveFailed");
    return false;
  }
  return true;
}

BatchOcrModel::Returner BatchOcrModel::returner() const {
  // Only a weak reference travels with the task, and it is locked on the main queue, on whose
  // thread the model is also destroyed; a step thus finds a whole model or none.
  return [life = std::weak_ptr<BatchOcrModel*>(life_),
          mainQueue = mainQueue_](std::function<void(BatchOcrModel&)> step) {
    mainQueue->post([life, step = std::move(step)] {
      if (const auto self = life.lock()) step(**self);
    });
  };
}

// The pointer goes into `pages_` and is good only until pages are added or removed. Steps that
// come back later therefore carry the id and look the page up again.
BatchOcrPage* BatchOcrModel::page(std::string_view id) {
  const auto found =
      std::find_if(pages_.begin(), pages_.end(), [&](const BatchOcrPage& page) { return page.id == id; });
  return found == pages_.end() ? nullptr : &*found;
}

void BatchOcrModel::add(const std::vector<fs::path>& files) {
  if (busy() || files.empty()) return;
  importing_ = true;
  error_.clear();
  // The page count cannot change while `importing_` is set, so this limit still holds when the
  // result arrives: 9,990 pages leave room for 10.
  const long long remaining = kMaxPages - static_cast<long long>(pages_.size());
  importProgress_ = std::make_shared<ImportProgress>(static_cast<int>(files.size()));
  // The task holds its own share of the progress object, whose atomic flag cancel() sets from the
  // main thread while the import polls it.
  work_->async([files, directory = directory_, remaining, progress = importProgress_, back = returner()] {
    auto result = BatchOcrDocuments::importFiles(files, directory, remaining,
                                                 [&progress] { return progress->isCancelled(); });
    back([result = std::move(result)](BatchOcrModel& model) mutable { model.imported(std::move(result)); });
  });
  Q_EMIT changed();
}

// A cancelled import ends without an error; other failures are logged and shown. On success
// `changed` comes from loadPreview().
void BatchOcrModel::imported(core::Result<std::vector<BatchOcrPage>, Failure> result) {
  importing_ = false;
  stopping_ = false;
  importProgress_.reset();
  if (!result) {
    const auto& failure = result.error();
    if (failure.kind != Failure::Kind::cancelled) {
      core::Log::warn(core::Log::Category::panel, "批量识字导入：" + failure.description());
      error_ = failure.description();
    }
    Q_EMIT changed();
    return;
  }
  auto added = std::move(result).value();
  // Read before the loop below moves the records away.
  if (!added.empty()) selectedID_ = added.front().id;
  for (auto& page : added) pages_.push_back(std::move(page));
  (void)save();
  loadPreview();
}

// Each request takes a new number, even with nothing selected, so a drawing still under way for an
// earlier one is dropped: if page A got 1 and page B then 2, A's image arrives with 1, differs
// from 2 and changes nothing.
void BatchOcrModel::loadPreview() {
  const auto token = ++previewRequest_;
  preview_ = QImage();
  previewError_.clear();
  previewLoading_ = false;
  const auto selected = selectedPage();
  if (selected) {
    previewLoading_ = true;
    work_->async([page = *selected, token, back = returner()] {
      auto image = BatchOcrDocuments::image(page, kPreviewMaxDimension);
      back([token, image = std::move(image)](BatchOcrModel& model) mutable {
        if (model.previewRequest_ != token) return;
        model.previewLoading_ = false;
        if (image) {
          model.preview_ = std::move(*image);
        } else {
          model.previewError_ = image.error().description();
        }
        Q_EMIT model.changed();
      });
    });
  }
  Q_EMIT changed();
}

// Choosing the current language again does nothing, which keeps finished texts. Another one resets
// excluded pages too and gives each page a new request id.
void BatchOcrModel::changeLanguage(std::string_view language) {
  if (!canChangeLanguage() || language == language_ || !isDownloadable(language)) return;
  language_ = std::string(language);
  for (auto& page : pages_) {
    page.state = State::pending();
    page.text.clear();
    page.completedAt.reset();
    page.requestId = BatchOcrPage::newId();
  }
  (void)save();
  Q_EMIT changed();
}

void BatchOcrModel::include(std::string_view id, bool included) {
  BatchOcrPage* found = busy() ? nullptr : page(id);
  if (found == nullptr) return;
  found->included = included;
  (void)save();
  Q_EMIT changed();
}

// Swaps two pages and leaves those between in place: offset 2 from index 1 exchanges pages 1 and
// 3. A target outside the list changes nothing.
void BatchOcrModel::move(std::string_view id, int offset) {
  BatchOcrPage* found = busy() ? nullptr : page(id);
  if (found == nullptr) return;
  const long long from = found - pages_.data();
  const long long to = from + offset;
  if (to < 0 || to >= static_cast<long long>(pages_.size())) return;
  std::swap(pages_[static_cast<std::size_t>(from)], pages_[static_cast<std::size_t>(to)]);
  (void)save();
  Q_EMIT changed();
}

void BatchOcrModel::remove(std::string_view id) {
  BatchOcrPage* found = busy() ? nullptr : page(id);
  if (found == nullptr) return;
  // Moved out first, because the steps below need the source and id after the erase. `id` may view
  // the very string moved here, so `removed.id` is used from now on.
  const BatchOcrPage removed = std::move(*found);
  pages_.erase(pages_.begin() + (found - pages_.data()));

  // The pages of one PDF share a single copy: of three pages, the first two removals keep the file
  // and the third deletes it.
  const bool shared = std::any_of(pages_.begin(), pages_.end(),
                                  [&](const BatchOcrPage& page) { return page.source == removed.source; });
  // Only a copy of the job's own: a job file naming another file never
  // deletes it.
  if (!shared && removed.source.lexically_normal().parent_path() == directory_) {
    std::error_code ignored;
    fs::remove(removed.source, ignored);
  }
  if (selectedID_ == removed.id) {
    selectedID_ = pages_.empty() ? std::nullopt : std::optional(pages_.front().id);
    loadPreview();
  }
  (void)save();
  Q_EMIT changed();
}

void BatchOcrModel::start() {
  if (busy() || pending().empty()) return;
  if (!available_(language_)) {
    error_ = core::L10n::t("batchOcr.needsModel");
    Q_EMIT changed();
    return;
  }
  error_.clear();
  stopping_ = false;
  running_ = true;
  // The run's pages are fixed here, as ids in page order; one that fails is not queued again
  // within the same run.
  queue_.clear();
  for (const auto& page : pending()) queue_.push_back(page.id);
  processNext();
}

// Only asks for the stop. The page in flight is not interrupted but ends at the next check in
// rendered() or recognized(), and `stopping_` is cleared by imported() or finish().
void BatchOcrModel::cancel() {
  if (importing_) {
    stopping_ = true;
    if (importProgress_) importProgress_->cancel();
  } else if (running_) {
    stopping_ = true;
    queue_.clear();
  } else {
    return;
  }
  Q_EMIT changed();
}

void BatchOcrModel::processNext() {
  if (stopping_ || queue_.empty()) return finish();
  const std::string id = queue_.front();
  queue_.pop_front();
  BatchOcrPage* next = page(id);
  if (next == nullptr) return finish();
  // Asked again for each page, since the answer may change while a run goes on.
  if (!available_(language_)) {
    error_ = core::L10n::t("batchOcr.needsModel");
    return finish();
  }
  next->state = State::recognizing();
  // The mark is saved before the work begins, so a process that ends midway leaves "recognizing"
  // on disk, which load() turns back into pending. If it cannot be saved, the whole run ends, not
  // just this page.
  if (!save()) {
    next->state = State::failed(core::L10n::t("batchOcr.saveFailed"));
    return finish();
  }
  work_->async([copy = *next, back = returner()] {
    auto jpeg = BatchOcrDocuments::jpeg(copy);
    back([id = copy.id, jpeg = std::move(jpeg)](BatchOcrModel& model) mutable {
      model.rendered(id, std::move(jpeg));
    });
  });
  Q_EMIT changed();
}

// A drawing that failed marks the page failed even during a stop; otherwise a stop returns it to
// pending before the recognizer is called.
void BatchOcrModel::rendered(const std::string& id, core::Result<std::string, Failure> jpeg) {
  if (!jpeg) return complete(id, {Outcome::Kind::failed, jpeg.error().description()});
  if (stopping_) return complete(id, {Outcome::Kind::returnedToPending, {}});
  // The completion may run on another thread, so it carries copies of the id, language and clock
  // and reaches the model only through `back`. The time is taken as the answer arrives, not when
  // the main queue gets to it.
  recognize_(std::move(*jpeg), language_,
             [id, language = language_, now = now_,
              back = returner()](core::Result<std::string, core::AiError> result) {
               std::optional<std::int64_t> completedAt;
               if (result) completedAt = secondsSince1970(now());
               back([id, language, completedAt, result = std::move(result)](BatchOcrModel& model) mutable {
                 model.recognized(id, std::move(result), language, completedAt);
               });
             });
}

void BatchOcrModel::recognized(const std::string& id, core::Result<std::string, core::AiError> result,
                               const std::string& language, std::optional<std::int64_t> completedAt) {
  BatchOcrPage* target = page(id);
  // An answer for a page that is gone, or one that comes after the run ended, is ignored and does
  // not advance the queue.
  if (target == nullptr || !running_) return;
  if (stopping_) return complete(id, {Outcome::Kind::returnedToPending, {}});
  if (!result) return complete(id, {Outcome::Kind::failed, result.error().message});
  auto text = core::VurelMongolianConverter::normalizeUpstream(*result, language, *platform::Bundle::main());
  // Trimming serves this test alone; the stored text keeps its outer white space.
  if (core::trimmingWhitespaceAndNewlines(text).empty())
    return complete(id, {Outcome::Kind::failed, core::L10n::t("batchOcr.noText")});
  target->text = std::move(text);
  target->completedAt = completedAt;
  complete(id, {Outcome::Kind::succeeded, {}});
}

// A failed save is not acted on here: processNext() saves again before it starts another page and
// ends the run there.
void BatchOcrModel::complete(const std::string& id, Outcome outcome) {
  if (BatchOcrPage* done = page(id)) {
    switch (outcome.kind) {
      case Outcome::Kind::succeeded:
        done->state = State::succeeded();
        break;
      case Outcome::Kind::failed:
        done->state = State::failed(std::move(outcome.message));
        done->completedAt.reset();
        break;
      case Outcome::Kind::returnedToPending:
        done->state = State::pending();
        done->completedAt.reset();
        break;
    }
  }
  (void)save();
  processNext();
}

// The save also records the failed state that processNext() sets when it gives up. `error_` is not
// cleared, so the reason for an early end stays readable.
void BatchOcrModel::finish() {
  running_ = false;
  stopping_ = false;
  queue_.clear();
  (void)save();
  Q_EMIT changed();
}

}  // namespace tolv::app
