/*
 * Turns edits of the text and the languages into translation requests, and the replies into the
 * shown output, a history entry and, on demand, an insertion into the captured destination. An
 * edit goes through scheduleTranslate(), which clears the old result and starts a timer; the timer
 * runs translate(), whose reply returns by way of returner() to translated(). requestSerial_ ties
 * a reply to its request, outputKey_ ties the output to the text and languages it was made from,
 * and deliveryRequest_ marks the insertion under way. Since the setters clear the output and
 * restart the timer, methods that show a ready result call them first and write the result last.
 */
#include "TolvType/Translate/translate_model.h"

#include <utility>

#include <QFileDialog>

#include "Platform/Audio/audio_engine.h"
#include "Platform/Scheduling/qt_scheduler.h"
#include "Platform/Scheduling/serial_queue.h"
#include "TolvCore/Account/account_token_store.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Base/language.h"
#include "TolvCore/Base/text_trimming.h"
#include "TolvCore/Service/lang_codes.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvCore/Text/script_detector.h"
#include "TolvType/Controller/input_delivery_request.h"
#include "TolvType/Kit/system_clipboard.h"
#include "TolvType/Offline/ai_router.h"
#include "TolvType/Panels/login_window_controller.h"
#include "TolvType/Panels/result_destination.h"
#include "TolvType/Translate/translate_history_store.h"
#include "TolvType/Voice/audio_capture.h"
#include "TolvType/Voice/held_voice_request.h"

namespace tolv::app {
namespace {

using core::AccountSessionState;
using Kind = AccountSessionState::Kind;

constexpr std::string_view kAuto = core::LangCodes::mtAuto;

// The line a state shows while it lasts; none for signed out.
std::optional<std::string> notice(const AccountSessionState& state) {
  switch (state.kind()) {
    case Kind::kSignedIn:
      return core::L10n::t("account.loggedIn");
    case Kind::kLoading:
      return core::L10n::t("account.session.loading");
    case Kind::kFailed:
      return state.requestError().value_or(core::AiError{}).message;
    case Kind::kSignedOut:
      return std::nullopt;
  }
  return std::nullopt;
}

std::vector<std::pair<std::string, std::string>> translationOptions() {
  std::vector<std::pair<std::string, std::string>> options;
  for (const auto& lang : core::LangCodes::translateLangs()) options.emplace_back(lang.code, lang.label);
  return options;
}

}  // namespace

TranslateModel::TranslateModel(ReadAccountState readAccountState)
    : TranslateModel(std::move(readAccountState), Environment()) {}

// Members are initialised in the order of their declaration, not of this list: historyFile_ has to
// stay declared before history_, which is loaded from it, and audioSystem_ before capture_. life_
// comes last but is ready before the body, which hands it to the observers.
TranslateModel::TranslateModel(ReadAccountState readAccountState, Environment environment, QObject* parent)
    : QObject(parent),
      translateService(environment.translate
                           ? std::move(environment.translate)
                           : TranslateService([](std::string text, std::string from, std::string to,
                                                 SourcedCompletion completion) {
                               AiRouter::provider().translate(text, from, to, std::move(completion));
                             })),
      ocrService(environment.ocr
                     ? std::move(environment.ocr)
                     : OcrService([](std::string jpeg, std::string lang, SourcedCompletion completion) {
                         AiRouter::provider().ocr(jpeg, lang, std::move(completion));
                       })),
      startAsr(environment.startAsr
                   ? std::move(environment.startAsr)
                   : StartAsr([](std::string_view lang, core::AiProvider::AsrEventHandler onEvent) {
                       return AiRouter::provider().startAsr(lang, std::move(onEvent));
                     })),
      documentOcrService(environment.documentOcr
                             ? std::move(environment.documentOcr)
                             : DocumentOcrService([](std::string jpeg, std::string lang, std::string fileKey,
                                                     SourcedCompletion completion) {
                                 AiRouter::provider().ocrDocumentPage(jpeg, lang, fileKey,
                                                                      std::move(completion));
                               })),
      loadPdf([](const std::filesystem::path& file, const std::filesystem::path& folder) {
        return BatchOcrDocuments::importFiles({file}, folder, kMaxPdfPages);
      }),
      renderPdfPage(
          [](const BatchOcrPage& page) -> core::Result<RenderedPdfPage, BatchOcrDocuments::Failure> {
            TOLV_TRY_ASSIGN(jpeg, BatchOcrDocuments::jpeg(page));
            QImage preview = QImage::fromData(QByteArray::fromStdString(jpeg), "JPEG");
            return RenderedPdfPage{std::move(jpeg), std::move(preview)};
          }),
      chooseExportFile([](const std::string& name) -> std::optional<std::filesystem::path> {
        const auto chosen = QFileDialog::getSaveFileName(nullptr, {}, QString::fromStdString(name),
                                                         QStringLiteral("Text (*.txt)"));
        if (chosen.isEmpty()) return std::nullopt;
        return std::filesystem::path(chosen.toStdString());
      }),
      mainQueue_(environment.mainQueue != nullptr ? *environment.mainQueue : platform::QtScheduler::main()),
      center_(environment.center != nullptr ? *environment.center : platform::NotificationCenter::local()),
      settings_(environment.settings ? std::move(environment.settings) : core::ImeSettings::shared()),
      historyFile_(environment.historyFile.empty() ? TranslateHistoryStore::defaultFile()
                                                   : std::move(environment.historyFile)),
      audioSystem_(environment.audioSystem != nullptr ? *environment.audioSystem
                                                      : platform::AudioSystem::shared()),
      captureCommand_(environment.captureCommand.empty() ? platform::ScreenCapture::systemCommand()
                                                         : std::move(environment.captureCommand)),
      readAccountState_(readAccountState ? std::move(readAccountState) : ReadAccountState([] {
        return core::AccountTokenStore::snapshot();
      })),
      history_(TranslateHistoryStore::load(historyFile_)),
      capture_(std::make_unique<AudioCapture>(audioSystem_)),
      pdfWork_(std::make_unique<platform::SerialQueue>(std::string(kPdfQueueLabel))) {
  // Captures the path and the centre instead of the model. It is the same centre that is observed
  // below, so a save made here also reaches this model's own observer.
  persistHistory = [file = historyFile_, center = &center_](const std::vector<TranslateHistoryItem>& items) {
    TranslateHistoryStore::save(items, file, center);
  };
  // Shares the settings object and reads it at each call, so a switch of offline mode counts at
  // once.
  offlineBlocked = [settings = settings_] { return settings->get(core::SettingsKey::offlineMode); };
  const std::weak_ptr<TranslateModel*> life = life_;
  historyObserver_ = center_.addObserver(
      std::string(TranslateHistoryStore::didChange), nullptr,
      [life](const platform::Notification& notification) {
        // The lock keeps only the small cell with the model's address alive, not the model. That
        // is enough because the observer runs on the main queue and the model is used and
        // destroyed on the main thread.
        const auto model = life.lock();
        if (!model) return;
        const auto items = notification.userInfo.find(std::string(TranslateHistoryStore::itemsKey));
        if (items == notification.userInfo.end()) return;
        auto decoded = TranslateHistoryItem::decode(items->second);
        // A notification without a readable list leaves the present history as it is; an empty but
        // valid array does replace it.
        if (!decoded) return;
        (*model)->history_ = std::move(*decoded);
        Q_EMIT(*model)->changed();
      },
      &mainQueue_);
  accountObserver_ = center_.addObserver(
      std::string(core::AccountTokenStore::didChangeNotification), nullptr,
      [life](const platform::Notification&) {
        if (const auto model = life.lock()) (*model)->refreshAccountState();
      },
      &mainQueue_);
}

TranslateModel::~TranslateModel() {
  center_.removeObserver(historyObserver_);
  center_.removeObserver(accountObserver_);
  cancelDebounce();
  // Pages may still be drawn from the document's folder until the queue ends.
  pdfWork_.reset();
  if (pdfDirectory_) {
    std::error_code ignored;
    std::filesystem::remove_all(*pdfDirectory_, ignored);
  }
}

// The function returned may be called from any thread: it only posts, and the model is looked up
// later, inside the posted step on the main queue. The scheduler is held by plain address and
// therefore has to outlive every reply that may still arrive.
std::function<void(std::function<void(TranslateModel&)>)> TranslateModel::returner() const {
  return [life = std::weak_ptr<TranslateModel*>(life_), queue = &mainQueue_](auto step) {
    queue->post([life, step = std::move(step)] {
      if (const auto model = life.lock()) step(**model);
    });
  };
}

// Signed out counts as settled, so translate() still sends its request in that state.
bool TranslateModel::accountUnsettled() const {
  const auto kind = accountState_.kind();
  return kind == Kind::kLoading || kind == Kind::kFailed;
}

void TranslateModel::setMode(Mode mode) {
  const auto previous = std::exchange(mode_, mode);
  // Only leaving image mode ends the running work and the open document; setting image mode again
  // keeps both. mode_ is already the new one when cancelTranslation() emits `changed`.
  if (previous == Mode::image && mode != Mode::image) {
    cancelTranslation();
    closePdf();
  }
  Q_EMIT changed();
}

void TranslateModel::setSourceLang(std::string code) {
  if (code == sourceLang_) return;
  sourceLang_ = std::move(code);
  languageChanged();
  Q_EMIT changed();
}

void TranslateModel::setTargetLang(std::string code) {
  if (code == targetLang_) return;
  targetLang_ = std::move(code);
  languageChanged();
  Q_EMIT changed();
}

void TranslateModel::setInput(std::string text) {
  if (text == input_) return;
  input_ = std::move(text);
  // The text of a PDF page arrives with its own result, so scheduling here would clear that result
  // and translate the page a second time.
  if (!applyingPdfPage_) scheduleTranslate();
  Q_EMIT changed();
}

void TranslateModel::setStatus(std::string status) {
  status_ = std::move(status);
  Q_EMIT changed();
}

void TranslateModel::setDropTargeted(bool targeted) {
  if (targeted == dropTargeted_) return;
  dropTargeted_ = targeted;
  Q_EMIT changed();
}

std::string TranslateModel::concreteSourceLang() const {
  if (sourceLang_ != kAuto) return sourceLang_;
  return std::string(core::languageCode(settings_->inputLanguage()));
}

bool TranslateModel::hasFreshOutput() const {
  // The key holds the source as chosen, so "auto" matches only "auto", whatever was detected. Its
  // text is trimmed: an input of " hello " was sent as "hello" and still matches.
  return !output_.empty() && outputKey_ &&
         *outputKey_ == OutputKey{core::trimmingWhitespaceAndNewlines(input_), sourceLang_, targetLang_};
}

std::vector<std::pair<std::string, std::string>> TranslateModel::sourceOptions() const {
  auto options = translationOptions();
  options.insert(options.begin(), {std::string(kAuto), core::L10n::t("ai.autoDetect")});
  return options;
}

std::vector<std::pair<std::string, std::string>> TranslateModel::targetOptions() const {
  return translationOptions();
}

void TranslateModel::refreshAccountState() {
  // Taken before the state is replaced, since it is needed below to recognise the old state's
  // line.
  const auto previousNotice = notice(accountState_);
  accountState_ = readAccountState_();
  loggedIn_ = accountState_.kind() == Kind::kSignedIn;
  if (accountUnsettled()) {
    status_ = notice(accountState_).value_or(std::string());
    errorAction_ = core::AiErrorAction::retryOnly;
  } else if (previousNotice && status_ == *previousNotice) {
    status_.clear();
  }
  Q_EMIT changed();
}

void TranslateModel::prepare(std::shared_ptr<ResultDestination> destination, std::string material) {
  // Worked out before replacingSelection_ is overwritten, because it depends on the previous
  // showing. New material wins; without any, an input that came from a selection is dropped, and
  // text the user typed is kept.
  std::string nextInput = !material.empty() ? material : replacingSelection_ ? std::string() : input_;
  // Runs before destination_ changes, so an insertion still under way for the old destination is
  // cancelled.
  cancelTranslation();
  destination_ = std::move(destination);
  replacingSelection_ = !material.empty();
  setMode(Mode::text);
  setInput(std::move(nextInput));
  output_.clear();
  status_.clear();
  outputKey_.reset();
  source_.reset();
  // setInput() does nothing when the text is unchanged, so the timer is started here in any case.
  // If setInput() did start one, scheduleTranslate() cancels it first and a single request
  // remains.
  scheduleTranslate();
  Q_EMIT changed();
}

void TranslateModel::prepareForShow() {
  refreshAccountState();
  if (targetLang_ == kAuto) setTargetLang("zh");
  // The target follows the input language only while there is neither text nor result; otherwise
  // reopening the host would change the languages of work in progress.
  if (!output_.empty() || !input_.empty()) return;
  const std::string code(core::languageCode(settings_->inputLanguage()));
  if (!core::LangCodes::translateLang(code) || code == "zh") return;
  setTargetLang(code);
}

void TranslateModel::languageChanged() {
  if (applyingPdfPage_) return;
  // With a document open in image mode the PDF flow handles the change. In the other modes, or
  // without a document, the typed text is translated again.
  if (pdf_ && mode_ == Mode::image) return pdfLanguageChanged();
  scheduleTranslate();
}

void TranslateModel::cancelDebounce() {
  if (debounce_) mainQueue_.cancel(*debounce_);
  debounce_.reset();
}

void TranslateModel::scheduleTranslate() {
  // Also outdates a request already sent, so its reply cannot fill the output cleared below.
  cancelTranslation();
  output_.clear();
  status_.clear();
  outputKey_.reset();
  source_.reset();
  const auto trimmed = core::trimmingWhitespaceAndNewlines(input_);
  detected_.reset();
  if (sourceLang_ == kAuto) {
    if (const auto code = core::ScriptDetector::detect(trimmed)) detected_ = std::string(*code);
  }
  // Empty input ends here, with the old result cleared and no timer running.
  if (trimmed.empty()) return;
  // Each edit replaces the timer: edits at 0, 200 and 400 ms lead to one translation at about 1000
  // ms. The callback forgets the timer before calling translate(), which would otherwise cancel
  // one that has already fired.
  debounce_ = mainQueue_.postAfter(kDebounce, [life = std::weak_ptr<TranslateModel*>(life_)] {
    if (const auto model = life.lock()) {
      (*model)->debounce_.reset();
      (*model)->translate();
    }
  });
}

void TranslateModel::cancelTranslation() {
  cancelDebounce();
  // The service call itself is not stopped; its reply is made stale. A reply sent out with serial
  // 7 finds 8 here and is dropped. It then never reaches translated(), which is why busy_ is reset
  // in this method.
  requestSerial_ += 1;
  busy_ = false;
  cancelDelivery();
  Q_EMIT changed();
}

void TranslateModel::cancelDelivery() {
  if (deliveryRequest_) deliveryRequest_->cancel();
  deliveryRequest_.reset();
}

void TranslateModel::translate() {
  cancelDebounce();
  cancelDelivery();
  auto trimmed = core::trimmingWhitespaceAndNewlines(input_);
  if (trimmed.empty()) return;
  // The account is read afresh before each request. While it is loading or failed, nothing is sent
  // and the status line set by the refresh stays visible.
  refreshAccountState();
  if (accountUnsettled()) return;
  OutputKey key{std::move(trimmed), sourceLang_, targetLang_};
  // Keeps no text: a retry translates whatever the input and languages are by then, not what
  // failed.
  lastRun_ = [life = std::weak_ptr<TranslateModel*>(life_)] {
    if (const auto model = life.lock()) (*model)->translate();
  };
  const auto serial = ++requestSerial_;
  busy_ = true;
  status_ = core::L10n::t("ai.status.translating");
  errorAction_ = core::AiErrorAction::retryOnly;
  Q_EMIT changed();
  // The completion may run on another thread, so it touches no member of the model and only passes
  // the reply on. The key travels with it, because input_ and the languages may differ by the time
  // it arrives.
  translateService(key.text, key.source, key.target,
                   [back = returner(), serial, key](core::Result<std::string, core::AiError> result,
                                                    core::AiSource source) mutable {
                     back([serial, key = std::move(key), result = std::move(result),
                           source](TranslateModel& model) mutable {
                       // A newer request, a new schedule or a cancellation came in between.
                       if (model.requestSerial_ != serial) return;
                       model.translated(std::move(result), source, key);
                     });
                   });
}

void TranslateModel::translated(core::Result<std::string, core::AiError> result, core::AiSource source,
                                const OutputKey& key) {
  busy_ = false;
  if (!result) {
    output_.clear();
    outputKey_.reset();
    source_.reset();
    status_ = result.error().message;
    errorAction_ = result.error().action();
    Q_EMIT changed();
    // Comes after the error is shown, since the refresh replaces the status if the account is now
    // loading or failed.
    if (result.error().statusCode == 401) refreshAccountState();
    return;
  }
  output_ = *result;
  outputKey_ = key;
  source_ = source;
  status_.clear();
  // The entry is built from the key, so it records the trimmed text and the languages that were
  // sent, with "auto" kept as such.
  history_ = TranslateHistoryStore::adding(
      history_, TranslateHistoryItem{TranslateHistoryItem::newID(), TranslateHistoryItem::now(), key.source,
                                     key.target, key.text, *result, std::string(core::rawValue(source))});
  persistHistory(history_);
  Q_EMIT changed();
}

void TranslateModel::translateAndInsert() {
  // One insertion at a time, and only of a result that belongs to the present input and languages.
  if (deliveryRequest_ || busy_ || !hasFreshOutput()) return;
  if (!destination_ || !destination_->isCurrent()) {
    status_ = core::L10n::t("translate.targetChanged");
    Q_EMIT changed();
    return;
  }
  std::string text = output_;
  auto request = std::make_shared<InputDeliveryRequest>(
      [life = std::weak_ptr<TranslateModel*>(life_),
       destination = std::weak_ptr<ResultDestination>(destination_), text] {
        const auto model = life.lock();
        if (!model) return false;
        const auto& self = **model;
        const auto captured = destination.lock();
        // Holds only while everything is as it was at the call. Comparing with destination_
        // catches a prepare() for another host, even if the old destination is still current;
        // comparing the text catches an output replaced through setOutput(), which leaves
        // outputKey_ alone.
        return captured && self.destination_ == captured && captured->isCurrent() && self.hasFreshOutput() &&
               self.output_ == text;
      });
  // Has to be stored before deliver(), which does nothing for a request that is not the stored
  // one.
  deliveryRequest_ = request;
  Q_EMIT changed();
  deliver(std::move(text), request);
}

void TranslateModel::deliver(std::string text, const std::shared_ptr<InputDeliveryRequest>& request) {
  // The `changed` emitted just before may have led a listener to cancel the insertion or start
  // another.
  if (deliveryRequest_ != request || !destination_) return;
  destination_->deliver(std::move(text), request,
                        [life = std::weak_ptr<TranslateModel*>(life_),
                         request = std::weak_ptr<InputDeliveryRequest>(request)](bool written) {
                          const auto model = life.lock();
                          if (!model) return;
                          auto& self = **model;
                          // The first test is needed: after a cancellation deliveryRequest_ is
                          // null, and an expired request also locks to null, so the comparison
                          // alone would find them equal and go on.
                          if (!self.deliveryRequest_ || self.deliveryRequest_ != request.lock()) return;
                          // Reset before `changed` and onDelivered, so both see no insertion in
                          // flight and may start the next one.
                          self.deliveryRequest_.reset();
                          if (!written) self.status_ = core::L10n::t("translate.targetChanged");
                          Q_EMIT self.changed();
                          if (written && self.onDelivered) {
                            // A copy: the callback may replace itself.
                            auto delivered = self.onDelivered;
                            delivered();
                          }
                        });
}

void TranslateModel::copyOutput() {
  if (output_.empty()) return;
  copyTextToClipboard(output_);
  status_ = core::L10n::t("ai.status.copied");
  Q_EMIT changed();
}

void TranslateModel::clear() {
  cancelDebounce();
  closePdf();
  // Returns early if the input is already empty, for example when only a picture is shown, so the
  // result fields are cleared separately below.
  setInput({});
  output_.clear();
  status_.clear();
  transcript_.clear();
  outputKey_.reset();
  source_.reset();
  image_ = QImage();
  Q_EMIT changed();
}

void TranslateModel::swapLanguages() {
  // Both values are saved first, because the setters below may clear the output and the detected
  // language. From "auto" to "zh" with "en" detected, the swap gives "zh" to "en" and makes the
  // old output the input. Without a detected language the target becomes "zh".
  std::string newTarget = sourceLang_ != kAuto ? sourceLang_ : detected_.value_or("zh");
  const std::string previousOutput = output_;
  setSourceLang(targetLang_);
  setTargetLang(std::move(newTarget));
  if (!previousOutput.empty()) setInput(previousOutput);
}

void TranslateModel::restore(const TranslateHistoryItem& item) {
  // First, because leaving image mode closes an open document; the language changes below then
  // take the text path.
  setMode(Mode::text);
  setSourceLang(item.from);
  setTargetLang(item.to);
  cancelDebounce();
  setInput(item.input);
  // Without this, the timer started by setInput() would fire 600 ms later and translate the saved
  // text again.
  cancelDebounce();
  output_ = item.output;
  // Marks the saved output as fresh, so it can be inserted without a new request.
  outputKey_ = OutputKey{core::trimmingWhitespaceAndNewlines(item.input), item.from, item.to};
  source_ = core::fromRawValue<core::AiSource>(item.source);
  status_.clear();
  Q_EMIT changed();
}

void TranslateModel::handleErrorAction() {
  switch (errorAction_) {
    case core::AiErrorAction::reLogin:
      // The login window may call back after the model is gone; returner() then drops the step.
      LoginWindowController::shared().show(
          [back = returner()] { back([](TranslateModel& model) { model.refreshAccountState(); }); });
      return;
    case core::AiErrorAction::retryOnly:
      if (lastRun_) {
        // A copy is run because translate() assigns lastRun_ anew, which would destroy the
        // function while it is still running.
        auto run = lastRun_;
        run();
      }
      return;
  }
}

}  // namespace tolv::app
