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

#include "Platform/notification_center.h"
#include "Platform/screen_capture.h"
#include "TolvCore/Account/account_session_state.h"
#include "TolvCore/Ai/ai_provider.h"
#include "TolvCore/Ai/ai_source.h"
#include "TolvCore/Base/raw_values.h"
#include "TolvCore/Base/result.h"
#include "TolvCore/Service/ai_error.h"
#include "TolvType/Translate/translate_history_item.h"

class QMimeData;

namespace tolv::core {
class ImeSettings;
}  // namespace tolv::core

namespace tolv::platform {
class AudioSystem;
class Scheduler;
}  // namespace tolv::platform

namespace tolv::app {

class AudioCapture;
class HeldVoiceRequest;
class InputDeliveryRequest;
class ResultDestination;

// The model behind translation: typed text translated 0.6 s after the last
// edit, dictated speech and recognised pictures made into the input and
// translated at once, the history of recent translations, and the insertion
// of the result into the client the host captured.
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
    StartAsr startAsr;
  };

  static constexpr std::chrono::milliseconds kDebounce{600};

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
  // Localised; empty shows nothing.
  const std::string& status() const { return status_; }
  void setStatus(std::string status);
  bool busy() const { return busy_; }
  std::optional<core::AiSource> source() const { return source_; }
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

  // Replaceable behaviour (tests, the developer render modes).
  TranslateService translateService;
  OcrService ocrService;
  StartAsr startAsr;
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
