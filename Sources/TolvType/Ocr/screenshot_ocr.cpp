/*
 * Runs one screen recognition at a time as a chain of callbacks: capture to a temporary PNG,
 * conversion to JPEG, recognition, normalisation and delivery to the remembered client. The
 * request made at the start travels through each step and is compared with request_, so a late
 * answer for an ended request is dropped. Each path that ends the current request goes through
 * finish, which cancels its delivery and lets the next capture begin. Callbacks hold the
 * recogniser weakly and do nothing to it once it is gone.
 */
#include "TolvType/Ocr/screenshot_ocr.h"

#include <system_error>
#include <utility>

#include <QUuid>

#include "Platform/Bundle/bundle.h"
#include "Platform/Desktop/user_notifications.h"
#include "Platform/Files/folders.h"
#include "Platform/Scheduling/qt_scheduler.h"
#include "Platform/Scheduling/scheduler.h"
#include "TolvCore/Ai/ai_provider.h"
#include "TolvCore/Base/graphemes.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Base/language.h"
#include "TolvCore/Foundation/log.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvCore/Text/vurel_mongolian_converter.h"
#include "TolvType/Controller/active_client.h"
#include "TolvType/Controller/input_delivery_request.h"
#include "TolvType/Hud/hint_bar.h"
#include "TolvType/Kit/recognition_jpeg.h"
#include "TolvType/Offline/ai_router.h"
#include "TolvType/Panels/ime_result_destination.h"

namespace tolv::app {

namespace fs = std::filesystem;
using core::L10n;
using core::Log;

std::shared_ptr<OcrInputRequest> OcrInputRequest::make(std::shared_ptr<ResultDestination> destination) {
  if (!destination || !destination->isCurrent()) return nullptr;
  return std::make_shared<OcrInputRequest>(std::move(destination));
}

// The delivery's check holds the destination weakly, so a delivery kept elsewhere does not prolong
// the destination's life and reads as not current once it is gone. destination_ must stay declared
// before delivery_, since the check is built from it.
OcrInputRequest::OcrInputRequest(std::shared_ptr<ResultDestination> destination)
    : destination_(std::move(destination)),
      delivery_(std::make_shared<InputDeliveryRequest>(
          [destination = std::weak_ptr<ResultDestination>(destination_)] {
            const auto current = destination.lock();
            return current && current->isCurrent();
          })) {}

bool OcrInputRequest::canDeliver() const { return delivery_->isCurrent(); }

ScreenshotOcr& ScreenshotOcr::shared() {
  static auto* const recogniser = [] {
    Environment environment;
    environment.settings = core::ImeSettings::shared();
    environment.activeClient = &ActiveClient::shared();
    environment.mainQueue = &platform::QtScheduler::main();
    environment.ocr = &AiRouter::provider();
    // The bundle lives as long as the process.
    static const auto bundle = platform::Bundle::main();
    environment.bundle = bundle.get();
    environment.captureCommand = platform::ScreenCapture::systemCommand();
    environment.temporaryFolder = [](std::string* error) { return platform::Folders::temporary(error); };
    environment.availability = [] {
      return AiRouter::availability(*core::ImeSettings::shared(), core::OfflinePaths::defaultPaths());
    };
    // The capture tool has the focus while it runs; the text goes straight
    // back into the client without giving anything the focus.
    environment.makeDestination = [] {
      return std::shared_ptr<ResultDestination>(ImeResultDestination::make(ActiveClient::shared(), false));
    };
    environment.flashHint = [](const std::string& text) {
      HintBar::shared().flash(text, std::nullopt, std::nullopt);
    };
    environment.postUserNotification = &platform::UserNotifications::deliver;
    return new ScreenshotOcr(std::move(environment));
  }();
  return *recogniser;
}

ScreenshotOcr::ScreenshotOcr(Environment environment) : environment_(std::move(environment)) {}

// Without an availability callback the answer is no, which in offline mode blocks the capture.
bool ScreenshotOcr::canServeLocally(const std::string& language) const {
  return environment_.availability && core::AiRouting::canServeLocally(language, environment_.availability());
}

// The language is read once here and passed along, so changing the input language during the
// capture does not affect this request. The offline check comes before the running check, so a
// blocked call gives its notice even while another capture runs.
void ScreenshotOcr::captureAndRecognize() {
  const std::string language(core::languageCode(environment_.settings->inputLanguage()));
  if (environment_.settings->get(core::SettingsKey::offlineMode) && !canServeLocally(language)) {
    return notify(L10n::t("menu.ocr"), L10n::t("offline.blocked"));
  }
  if (running_) return;
  environment_.activeClient->rememberFrontmostApp();
  // The destination is fixed before the capture tool starts, because the tool takes the focus.
  auto request =
      OcrInputRequest::make(environment_.makeDestination ? environment_.makeDestination() : nullptr);
  if (!request) return notify(L10n::t("menu.ocr"), L10n::t("ocr.targetUnavailable"));
  // Both are set before the capture starts, since its callback compares against request_. From
  // here on each outcome must reach finish, or later captures would be ignored.
  running_ = true;
  request_ = request;

  std::string error;
  const auto folder = environment_.temporaryFolder ? environment_.temporaryFolder(&error) : std::nullopt;
  // The random UUID gives each capture its own file name, so a late callback cannot remove the
  // file of a newer one.
  const fs::path file =
      folder ? *folder / ("tolvtype-ocr-" +
                          QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString() + ".png")
             : fs::path();
  const bool started =
      folder && platform::ScreenCapture::run(
                    environment_.captureCommand, file,
                    [self = std::weak_ptr<ScreenshotOcr*>(self_), file, language, request](int status) {
                      // With the recogniser gone nobody else would remove the file, so the
                      // callback does it itself.
                      if (const auto owner = self.lock())
                        return (*owner)->handleCapture(status, file, language, request);
                      std::error_code ignored;
                      fs::remove(file, ignored);
                    },
                    &error);
  if (started) return;
  // Reached when there is no folder or the tool did not start; error was passed to both steps and
  // becomes the notice's body.
  finish(request);
  notify(L10n::t("ocr.captureFailed"), error);
}

// Reads the file only for the current request with status 0, but removes it in every case, before
// any early return.
void ScreenshotOcr::handleCapture(int status, const fs::path& file, const std::string& language,
                                  const std::shared_ptr<OcrInputRequest>& request) {
  std::error_code ignored;
  const bool exists = fs::exists(file, ignored);
  std::optional<std::string> jpeg;
  if (request == request_ && exists && status == 0) jpeg = recognitionJpeg(file);
  // Only the JPEG bytes outlive the capture.
  fs::remove(file, ignored);
  if (request != request_) return;

  Log::debug(Log::Category::panel, "OCR capture completed status=" + std::to_string(status) +
                                       " fileExists=" + (exists ? "true" : "false"));
  // A capture that left no file ends without a notice, whatever its status.
  if (!exists) return finish(request);
  if (!request->canDeliver()) {
    finish(request);
    return notify(L10n::t("menu.ocr"), L10n::t("ocr.targetUnavailable"));
  }
  // Also the outcome of a non-zero status that left a file behind, since that file was not read.
  if (!jpeg) {
    finish(request);
    return notify(L10n::t("menu.ocr"), L10n::t("ocr.unreadable"));
  }
  notify(L10n::t("menu.ocr"), L10n::t("status.recognizing"));
  environment_.ocr->ocr(*jpeg, language,
                        [self = std::weak_ptr<ScreenshotOcr*>(self_), queue = environment_.mainQueue,
                         language, request](core::Result<std::string, core::AiError> result) {
                          // The answer is handed to the main queue, because request_ and running_
                          // are used without a lock. The lambda is mutable so that the result can
                          // be moved on instead of copied.
                          queue->post([self, language, request, result = std::move(result)]() mutable {
                            if (const auto owner = self.lock())
                              (*owner)->recognized(std::move(result), language, request);
                          });
                        });
}

void ScreenshotOcr::recognized(core::Result<std::string, core::AiError> result, const std::string& language,
                               const std::shared_ptr<OcrInputRequest>& request) {
  if (request != request_) return;
  // The client may have changed during recognition; this is checked before the result, so a lost
  // target is reported even when recognition failed too.
  if (!request->canDeliver()) {
    finish(request);
    return notify(L10n::t("menu.ocr"), L10n::t("ocr.targetUnavailable"));
  }
  if (!result.ok()) {
    finish(request);
    return handleFailure(result.error());
  }
  // Emptiness is tested after normalisation, so text that normalises to nothing is reported as no
  // content instead of being delivered.
  auto text = core::VurelMongolianConverter::normalizeUpstream(*result, language, *environment_.bundle);
  if (text.empty()) {
    finish(request);
    return notify(L10n::t("menu.ocr"), L10n::t("ai.err.noContent"));
  }
  deliver(std::move(text), request);
}

void ScreenshotOcr::deliver(std::string text, const std::shared_ptr<OcrInputRequest>& request) {
  if (!request->canDeliver()) {
    if (request != request_) return;
    finish(request);
    return notify(L10n::t("menu.ocr"), L10n::t("ocr.targetUnavailable"));
  }
  // Counted now because the text is moved away in the next statement, while the notice needs the
  // number only after delivery.
  const auto characters = core::characterCount(text);
  request->destination().deliver(
      std::move(text), request->delivery(),
      [self = std::weak_ptr<ScreenshotOcr*>(self_), request, characters](bool written) {
        const auto owner = self.lock();
        // A request that has ended meanwhile gets no second notice. Otherwise it is finished
        // first, so the recogniser is free again by the time the notice appears.
        if (!owner || request != (*owner)->request_) return;
        (*owner)->finish(request);
        if (written) {
          (*owner)->notify(L10n::t("menu.ocr"), L10n::t("ocr.inserted", std::to_string(characters)));
        } else {
          (*owner)->notify(L10n::t("menu.ocr"), L10n::t("ocr.targetUnavailable"));
        }
      });
}

// Ending a request twice is harmless: after the first time request_ is null and no longer matches.
// The comparison also keeps an old request from ending a newer one.
void ScreenshotOcr::finish(const std::shared_ptr<OcrInputRequest>& request) {
  if (request != request_) return;
  request->delivery()->cancel();
  request_ = nullptr;
  running_ = false;
}

// Only the title depends on the error's action; the body is the provider's message in both cases.
void ScreenshotOcr::handleFailure(const core::AiError& error) {
  const bool reLogin = error.action() == core::AiErrorAction::reLogin;
  notify(L10n::t(reLogin ? "ocr.reloginRequired" : "ocr.failed"), error.message);
}

// The title "OCR" and body "Done" flash as "OCR · Done". Either outlet may be unset; the log line
// is written regardless.
void ScreenshotOcr::notify(const std::string& title, const std::string& body) {
  if (environment_.flashHint) environment_.flashHint(title + " · " + body);
  if (environment_.postUserNotification) environment_.postUserNotification(title, body);
  Log::info(Log::Category::panel, "[OCR] " + title + ":" + body);
}

}  // namespace tolv::app
