#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QImage>
#include <QObject>

#include "TolvCore/Ai/ai_provider.h"
#include "TolvType/Ocr/batch_ocr_documents.h"
#include "TolvType/Ocr/batch_ocr_page.h"

namespace tolv::platform {
class Scheduler;
class SerialQueue;
}  // namespace tolv::platform

namespace tolv::app {

// The one batch recognition job of the process: pages the user collects,
// orders, includes or excludes, then has recognised on the device one after
// another. The job lives in its folder ("session.json" with the page records,
// beside the copied files), so it survives restarts and can be resumed.
//
// Every operation and every read belongs to the main thread. Imports,
// previews and recognition images are drawn one at a time on the queue
// "cn.tolv.batch-ocr"; their results come back on the main queue and are
// dropped when the model is gone. `changed` is emitted after every step that
// changed the published state.
class BatchOcrModel final : public QObject {
  Q_OBJECT

 public:
  // Recognises a JPEG for an input language; the completion runs once, on
  // any thread.
  using Recognize =
      std::function<void(std::string jpeg, std::string language, core::AiTextCompletion completion)>;
  // Whether recognition can serve the language right now.
  using Available = std::function<bool(std::string_view language)>;
  // Called on any thread.
  using Clock = std::function<std::chrono::system_clock::time_point()>;

  // The import of files in progress; cancelling it stops the import.
  class ImportProgress {
   public:
    explicit ImportProgress(int totalUnitCount) : totalUnitCount_(totalUnitCount) {}
    int totalUnitCount() const { return totalUnitCount_; }
    void cancel() { cancelled_ = true; }
    bool isCancelled() const { return cancelled_; }

   private:
    int totalUnitCount_;
    std::atomic<bool> cancelled_{false};
  };

  static constexpr long long kMaxPages = 10'000;
  static constexpr int kPreviewMaxDimension = 1000;
  static constexpr std::string_view kWorkQueueLabel = "cn.tolv.batch-ocr";
  static constexpr std::string_view kJobFileName = "session.json";

  // The job folder of the process: "batch_ocr" beside the engine's packs
  // folder.
  static std::filesystem::path defaultDirectory();
  // Whether on-device OCR serves the language: the OCR library is built in,
  // the language has a model, and the model's files are in the offline store.
  static bool localOcrAvailable(std::string_view language);
  // On-device recognition through the local provider over the process's OCR
  // runtime and the offline store.
  static Recognize localRecognizer();

  // Loads the job saved in `directory`. Empty functions take the production
  // ones (localOcrAvailable, the system clock, localRecognizer); `mainQueue`
  // defaults to the Qt main queue and must outlive every request.
  explicit BatchOcrModel(std::filesystem::path directory, Available available = {}, Clock now = {},
                         Recognize recognize = {}, platform::Scheduler* mainQueue = nullptr,
                         QObject* parent = nullptr);
  // Cancels an import, lets the work queue finish its tasks, and drops
  // whatever they and the recognizer still deliver.
  ~BatchOcrModel() override;

  // Published state.
  const std::vector<BatchOcrPage>& pages() const { return pages_; }
  const std::optional<std::string>& selectedID() const { return selectedID_; }
  void setSelectedID(std::optional<std::string> id);
  const std::string& language() const { return language_; }
  bool running() const { return running_; }
  bool importing() const { return importing_; }
  bool stopping() const { return stopping_; }
  const std::string& error() const { return error_; }
  void setError(std::string error);
  // A null image when there is none.
  const QImage& preview() const { return preview_; }
  bool previewLoading() const { return previewLoading_; }
  const std::string& previewError() const { return previewError_; }

  const std::filesystem::path& directory() const { return directory_; }
  const ImportProgress* importProgress() const { return importProgress_.get(); }
  bool available(std::string_view language) const { return available_(language); }

  // Derived state.
  bool busy() const { return running_ || importing_; }
  std::vector<BatchOcrPage> includedPages() const;
  // Included pages that succeeded.
  int completed() const;
  // Included pages that have not succeeded, in order.
  std::vector<BatchOcrPage> pending() const;
  bool canChangeLanguage() const { return !busy(); }
  std::optional<BatchOcrPage> selectedPage() const;
  // Each included page that succeeded as its title, a line feed and its text;
  // blocks separated by an empty line.
  std::string resultText() const;

  // Imports the files in the background and appends their pages.
  void add(const std::vector<std::filesystem::path>& files);
  // Recognises every pending included page, in order.
  void start();
  // Stops the import or the run; the page in flight returns to pending.
  void cancel();
  void include(std::string_view id, bool included);
  // Exchanges the page with the one `offset` places away.
  void move(std::string_view id, int offset);
  // Removes the page, and its file when no other page uses it.
  void remove(std::string_view id);
  // Switches the job's language; every page returns to pending without text.
  void changeLanguage(std::string_view language);
  // Draws the selected page's preview; an older request's image is dropped.
  void loadPreview();

 Q_SIGNALS:
  void changed();

 private:
  // How the page in flight ended.
  struct Outcome {
    enum class Kind { succeeded, failed, returnedToPending };
    Kind kind;
    std::string message;
  };
  // Runs a step on the model on the main queue, if the model still exists
  // then; callable on any thread.
  using Returner = std::function<void(std::function<void(BatchOcrModel&)> step)>;

  void load();
  bool save();
  Returner returner() const;
  BatchOcrPage* page(std::string_view id);
  void processNext();
  void rendered(const std::string& id, core::Result<std::string, BatchOcrDocuments::Failure> jpeg);
  void recognized(const std::string& id, core::Result<std::string, core::AiError> result,
                  const std::string& language, std::optional<std::int64_t> completedAt);
  void complete(const std::string& id, Outcome outcome);
  void finish();
  void imported(core::Result<std::vector<BatchOcrPage>, BatchOcrDocuments::Failure> result);

  std::filesystem::path directory_;
  Available available_;
  Clock now_;
  Recognize recognize_;
  platform::Scheduler* mainQueue_;

  std::vector<BatchOcrPage> pages_;
  std::optional<std::string> selectedID_;
  std::string language_ = "mvf";
  bool running_ = false;
  bool importing_ = false;
  bool stopping_ = false;
  std::string error_;
  QImage preview_;
  bool previewLoading_ = false;
  std::string previewError_;

  std::deque<std::string> queue_;
  std::uint64_t previewRequest_ = 0;
  std::shared_ptr<ImportProgress> importProgress_;

  // Held weakly by everything that reports back; it goes with the model.
  std::shared_ptr<BatchOcrModel*> life_;
  std::unique_ptr<platform::SerialQueue> work_;
};

}  // namespace tolv::app
