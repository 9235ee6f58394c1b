#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QImage>
#include <QObject>

#include "Platform/Desktop/screen_capture.h"
#include "Platform/Notifications/notification_center.h"
#include "TolvCore/Account/account_session_state.h"
#include "TolvCore/Ai/ai_provider.h"
#include "TolvCore/Ai/ai_source.h"
#include "TolvCore/Base/raw_values.h"
#include "TolvCore/Base/result.h"
#include "TolvCore/Service/ai_error.h"
#include "TolvCore/Translation/pdf_translation_pages.h"
#include "TolvType/Ocr/batch_ocr_documents.h"
#include "TolvType/Ocr/batch_ocr_page.h"
#include "TolvType/Translate/translate_history_item.h"

class QMimeData;

namespace tolv::core {
class ImeSettings;
}  // namespace tolv::core

namespace tolv::platform {
class AudioSystem;
class Scheduler;
class SerialQueue;
}  // namespace tolv::platform

namespace tolv::app {

class AudioCapture;
class HeldVoiceRequest;
class InputDeliveryRequest;
class ResultDestination;

// The model behind translation: typed text translated 0.6 s after the last
// edit, dictated speech and recognised pictures made into the input and
// translated at once, the pages of a PDF document recognised on the device
// and translated one at a time, the history of recent translations, and the
// insertion of the result into the client the host captured.
//
// Main thread only. Every reply (translation, recognition, dictation,
// microphone permission, delivery) comes back on the main queue and is
// dropped once the model is gone. A text translation reply counts only while
// its request is the newest: every edit, language change and cancellation
// advances the request serial. `changed` is emitted after every change of the
// published state.
class TranslateModel final : public QObject {
  Q_OBJECT

 public:
  enum class Mode { text, voice, image };

  using SourcedCompletion = std::function<void(core::Result<std::string, core::AiError>, core::AiSource)>;
  // Translates `text`; the completion runs once, on any thread.
  using TranslateService =
      std::function<void(std::string text, std::string from, std::string to, SourcedCompletion completion)>;
  // Recognises the text of a JPEG for an input language; the completion runs
  // once, on any thread.
  using OcrService = std::function<void(std::string jpeg, std::string imeLang, SourcedCompletion completion)>;
  // Recognises one page of a document on the device; `fileKey` names the
  // document's file. The completion runs once, on any thread.
  using DocumentOcrService = std::function<void(std::string jpeg, std::string imeLang, std::string fileKey,
                                                SourcedCompletion completion)>;
  // Copies a PDF into a folder and makes one record per page; runs off the
  // main thread.
  using LoadPdf = std::function<core::Result<std::vector<BatchOcrPage>, BatchOcrDocuments::Failure>(
      const std::filesystem::path& file, const std::filesystem::path& folder)>;
  // A page drawn for recognition, and the picture shown for it.
  struct RenderedPdfPage {
    std::string jpeg;
    QImage preview;
  };
  // Draws one page; runs off the main thread.
  using RenderPdfPage =
      std::function<core::Result<RenderedPdfPage, BatchOcrDocuments::Failure>(const BatchOcrPage& page)>;
  // Where the user saves the export, proposing `name`; none when cancelled.
  using ChooseExportFile = std::function<std::optional<std::filesystem::path>(const std::string& name)>;
  // Starts a dictation; events come on any thread.
  using StartAsr = std::function<std::shared_ptr<core::AsrStream>(std::string_view imeLanguage,
                                                                  core::AiProvider::AsrEventHandler onEvent)>;
  using ReadAccountState = std::function<core::AccountSessionState()>;

  // The text, source and target that `output` was produced for.
  struct OutputKey {
    std::string text;
    std::string source;
    std::string target;
    friend bool operator==(const OutputKey&, const OutputKey&) = default;
  };

  // What the model talks to; an unset member takes the process's own.
  struct Environment {
    platform::Scheduler* mainQueue = nullptr;
    platform::NotificationCenter* center = nullptr;
    std::shared_ptr<core::ImeSettings> settings;
    std::filesystem::path historyFile;
    platform::AudioSystem* audioSystem = nullptr;
    // Empty: the desktop's own tool.
    platform::ScreenCapture::Command captureCommand;
    // The AI router's provider.
    TranslateService translate;
    OcrService ocr;
    DocumentOcrService documentOcr;
    StartAsr startAsr;
  };

  static constexpr std::chrono::milliseconds kDebounce{600};
  static constexpr std::string_view kPdfQueueLabel = "cn.tolv.translate-pdf";
  static constexpr long long kMaxPdfPages = 10'000;

  // Reads the history file; the account state stays loading until the first
  // refresh. `readAccountState` defaults to the account store's snapshot.
  explicit TranslateModel(ReadAccountState readAccountState = {});
  TranslateModel(ReadAccountState readAccountState, Environment environment, QObject* parent = nullptr);
  ~TranslateModel() override;

  // Published state.
  Mode mode() const { return mode_; }
  void setMode(Mode mode);
  const std::string& sourceLang() const { return sourceLang_; }
  void setSourceLang(std::string code);
  const std::string& targetLang() const { return targetLang_; }
  void setTargetLang(std::string code);
  const std::string& input() const { return input_; }
  void setInput(std::string text);
  const std::string& output() const { return output_; }
  // Shows `text` as the result, as it stands; translates nothing.
  void setOutput(std::string text) {
    output_ = std::move(text);
    Q_EMIT changed();
  }
  // Localised; empty shows nothing.
  const std::string& status() const { return status_; }
  void setStatus(std::string status);
  bool busy() const { return busy_; }
  std::optional<core::AiSource> source() const { return source_; }
  void setSource(std::optional<core::AiSource> source) {
    source_ = source;
    Q_EMIT changed();
  }
  const std::optional<std::string>& detected() const { return detected_; }
  core::AiErrorAction errorAction() const { return errorAction_; }
  bool recording() const { return recording_; }
  const std::string& transcript() const { return transcript_; }
  std::uint64_t voiceCancelGeneration() const { return voiceCancelGeneration_; }
  // Null when there is no picture.
  const QImage& image() const { return image_; }
  bool recognizing() const { return recognizing_; }
  bool dropTargeted() const { return dropTargeted_; }
  void setDropTargeted(bool targeted);
  const std::vector<TranslateHistoryItem>& history() const { return history_; }
  // Shows `items` as the history; stores nothing (see `persistHistory`).
  void setHistory(std::vector<TranslateHistoryItem> items) {
    history_ = std::move(items);
    Q_EMIT changed();
  }
  bool loggedIn() const { return loggedIn_; }
  const core::AccountSessionState& accountState() const { return accountState_; }
  bool replacingSelection() const { return replacingSelection_; }
  bool deliveryInFlight() const { return deliveryRequest_ != nullptr; }
  // Where an insertion goes; none when insertion cannot work.
  const std::shared_ptr<ResultDestination>& destination() const { return destination_; }
  const std::optional<OutputKey>& outputKey() const { return outputKey_; }

  // Derived state.
  // The source language, or the input language while the source is "auto".
  std::string concreteSourceLang() const;
  // `output` belongs to the current trimmed input and languages.
  bool hasFreshOutput() const;
  // (code, label): "auto" first, then the edition's translation languages.
  std::vector<std::pair<std::string, std::string>> sourceOptions() const;
  std::vector<std::pair<std::string, std::string>> targetOptions() const;

  void refreshAccountState();
  // A new showing of the host: the client's selected text (may be empty)
  // and where an insertion goes (none: insertion cannot work).
  void prepare(std::shared_ptr<ResultDestination> destination, std::string material);
  // A host came on screen.
  void prepareForShow();

  // Text translation.
  void translate();
  void cancelTranslation();
  void cancelDelivery();
  void translateAndInsert();
  void copyOutput();
  void clear();
  void swapLanguages();
  void restore(const TranslateHistoryItem& item);
  void handleErrorAction();

  // Voice input: the press of the hold-to-talk control begins and ends.
  void startRecording();
  void stopRecording(bool commit);

  // Image input.
  void captureScreenshot();
  void openImageFile();
  void pasteImage();
  // The first item of a drop; false refuses the drop.
  bool handleDrop(const QMimeData& drop);
  void recognize(const QImage& image);

  // PDF translation. The open document's pages; none without one.
  const std::optional<core::PdfTranslationPages>& pdf() const { return pdf_; }
  // One record per page of the open document, in page order.
  const std::vector<BatchOcrPage>& pdfSources() const { return pdfSources_; }
  // The open document's temporary folder.
  const std::optional<std::filesystem::path>& pdfDirectory() const { return pdfDirectory_; }
  // "Page 3 of 10"; empty without a document.
  std::string pdfPageLabel() const;
  // Every page with recognised text as its label, its text and its
  // translation; empty without a document.
  std::string pdfExportText() const;
  // Asks for one PDF and opens it.
  void openPdfFile();
  // Copies the document into a temporary folder of its own, splits it into
  // pages and shows the first.
  void openPdf(const std::filesystem::path& file);
  // Forgets the document and removes its folder; late results are dropped.
  void closePdf();
  // Moves the shown page by `delta`; false, changing nothing, past either
  // end. The caller then shows the page with showPdfPage().
  bool stepPdfPage(long long delta);
  // Shows the current page from its stored result, or draws, recognises and
  // translates it.
  void showPdfPage();
  // Starts or stops translating every page that still needs it.
  void togglePdfTranslateAll();
  // Saves pdfExportText() where the user chooses.
  void exportPdf();

  // Replaceable behaviour (tests, the developer render modes).
  TranslateService translateService;
  OcrService ocrService;
  StartAsr startAsr;
  DocumentOcrService documentOcrService;
  LoadPdf loadPdf;
  RenderPdfPage renderPdfPage;
  ChooseExportFile chooseExportFile;
  // Takes the whole new history; saves it to the history file by default.
  std::function<void(const std::vector<TranslateHistoryItem>&)> persistHistory;
  // Cloud features are refused (offline mode by default).
  std::function<bool()> offlineBlocked;
  // After a successful insertion.
  std::function<void()> onDelivered;

 Q_SIGNALS:
  void changed();

 private:
  // Runs `step` on the main queue while the model lives; callable from any
  // thread.
  std::function<void(std::function<void(TranslateModel&)>)> returner() const;

  void scheduleTranslate();
  void languageChanged();
  void cancelDebounce();
  void deliver(std::string text, const std::shared_ptr<InputDeliveryRequest>& request);
  void translated(core::Result<std::string, core::AiError> result, core::AiSource source,
                  const OutputKey& key);
  // Makes the recognised or dictated text the input, in the language it was
  // in, and translates it at once.
  void translateRecognized(std::string text, const std::string& lang);
  void beginAsr(const std::string& lang, const std::shared_ptr<HeldVoiceRequest>& request);
  void handleAsr(const core::AsrStreamEvent& event);
  bool isLive(const std::shared_ptr<HeldVoiceRequest>& request) const;
  bool accepts(const std::shared_ptr<HeldVoiceRequest>& request) const;
  void endVoiceSession();
  void recognizeFile(const std::filesystem::path& file);
  // The account state is loading or failed: nothing may start.
  bool accountUnsettled() const;
  void pdfLoaded(core::Result<std::vector<BatchOcrPage>, BatchOcrDocuments::Failure> loaded,
                 const std::filesystem::path& folder, const std::string& lang);
  // A language changed while a document is shown.
  void pdfLanguageChanged();
  void pdfPageRendered(int index, const std::optional<core::PdfPageResult>& cached,
                       core::Result<RenderedPdfPage, BatchOcrDocuments::Failure> rendered,
                       std::uint64_t serial);
  void recognizePdfPage(int index, std::string jpeg, std::uint64_t serial, std::uint64_t generation);
  void translatePdfPage(int index, const std::string& text, std::uint64_t serial, std::uint64_t generation);
  void finishPdfPage(int index, const core::PdfPageResult& result, std::uint64_t serial);
  void failPdfPage(int index, const core::AiError& error, std::uint64_t serial);
  // Shows a page's result in the input and the output.
  void applyPdfPage(const core::PdfPageResult& result);

  platform::Scheduler& mainQueue_;
  platform::NotificationCenter& center_;
  std::shared_ptr<core::ImeSettings> settings_;
  std::filesystem::path historyFile_;
  platform::AudioSystem& audioSystem_;
  platform::ScreenCapture::Command captureCommand_;
  ReadAccountState readAccountState_;

  Mode mode_ = Mode::text;
  std::string sourceLang_ = "auto";
  std::string targetLang_ = "zh";
  std::string input_;
  std::string output_;
  std::string status_;
  bool busy_ = false;
  std::optional<core::AiSource> source_;
  std::optional<std::string> detected_;
  core::AiErrorAction errorAction_ = core::AiErrorAction::retryOnly;
  bool recording_ = false;
  std::string transcript_;
  std::uint64_t voiceCancelGeneration_ = 0;
  QImage image_;
  bool recognizing_ = false;
  bool dropTargeted_ = false;
  std::vector<TranslateHistoryItem> history_;
  bool loggedIn_ = false;
  core::AccountSessionState accountState_ = core::AccountSessionState::loading();
  bool replacingSelection_ = false;
  std::shared_ptr<InputDeliveryRequest> deliveryRequest_;

  std::optional<std::uint64_t> debounce_;
  std::uint64_t requestSerial_ = 0;
  std::function<void()> lastRun_;
  std::unique_ptr<AudioCapture> capture_;
  std::shared_ptr<core::AsrStream> asr_;
  std::string sessionLang_ = "zh";
  std::shared_ptr<HeldVoiceRequest> voiceRequest_;
  std::shared_ptr<ResultDestination> destination_;
  std::optional<OutputKey> outputKey_;
  platform::NotificationCenter::ObserverId historyObserver_ = 0;
  platform::NotificationCenter::ObserverId accountObserver_ = 0;

  std::optional<core::PdfTranslationPages> pdf_;
  std::vector<BatchOcrPage> pdfSources_;
  std::optional<std::filesystem::path> pdfDirectory_;
  // Advanced by every closePdf(): results of an older document are dropped.
  std::uint64_t pdfGeneration_ = 0;
  // The PDF flow itself writes the input or the languages: nothing is
  // scheduled for it.
  bool applyingPdfPage_ = false;
  // Imports and draws pages, one at a time.
  std::unique_ptr<platform::SerialQueue> pdfWork_;

  // Held weakly by every reply; it goes with the model.
  std::shared_ptr<TranslateModel*> life_ = std::make_shared<TranslateModel*>(this);
};

}  // namespace tolv::app

namespace tolv::core {

template <>
struct RawValues<app::TranslateModel::Mode> {
  static constexpr std::array<std::pair<app::TranslateModel::Mode, std::string_view>, 3> rows{{
      {app::TranslateModel::Mode::text, "text"},
      {app::TranslateModel::Mode::voice, "voice"},
      {app::TranslateModel::Mode::image, "image"},
  }};
};

}  // namespace tolv::core
