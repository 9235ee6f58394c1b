#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

#include "TolvCore/Ai/ai_provider.h"
#include "TolvCore/Ai/ai_source.h"
#include "TolvCore/Ai/local_availability.h"

namespace tolv::platform {
class NotificationCenter;
}  // namespace tolv::platform

namespace tolv::core {

// The one AI provider the interface calls. Translation and dictation run in
// the cloud. OCR runs on the device when the language's on-device model is
// ready; when the device fails, the image goes to the cloud once, but only
// after the user, who chose recognition on the device, agreed to send it,
// and never when the device found the region empty of text. Pages of a
// document run on the device only. The first routed request, and every one
// served from another source than the one before, posts
// `sourceDidChangeNotification` with {"source": "local" or "cloud"}.
//
// Requests may come from any thread and finish on the threads the providers
// call back on; the router adds no queue. Its lock guards only the last
// source and is never held while a provider or the notification centre runs.
class RoutingAiProvider final : public AiProvider {
 public:
  using Availability = std::function<LocalAvailability()>;
  using SourcedCompletion = std::function<void(Result<std::string, AiError>, AiSource)>;
  // Asks the user whether an image the device failed on may go to the
  // service, and calls `answer` once with the reply, on any thread. Asked on
  // the thread the device answered on.
  using UploadConsent = std::function<void(std::function<void(bool granted)> answer)>;

  static constexpr std::string_view sourceDidChangeNotification =
      "cn.sarvelun.inputmethod.TolvType.aiSourceDidChange";

  // `local` may be null (no OCR library). `availability` is asked on every
  // OCR request, on the requesting thread. `center` defaults to the
  // process's local centre. Without `consent` nothing the device failed on
  // is sent.
  RoutingAiProvider(std::shared_ptr<AiProvider> cloud, std::shared_ptr<OcrProvider> local,
                    Availability availability, platform::NotificationCenter* center = nullptr,
                    UploadConsent consent = {});

  // The source of the last request routed; none before the first.
  std::optional<AiSource> lastSource() const;

  void translate(std::string_view text, std::string_view from, std::string_view to,
                 SourcedCompletion completion);
  void translate(std::string_view text, std::string_view from, std::string_view to,
                 AiTextCompletion completion) override;
  void ocr(std::string_view imageJPEG, std::string_view imeLang, SourcedCompletion completion);
  void ocr(std::string_view imageJPEG, std::string_view imeLang, AiTextCompletion completion) override;
  // On the device only; "batchOcr.needsModel" (source local) when it cannot.
  void ocrDocumentPage(std::string_view imageJPEG, std::string_view imeLang, std::string_view fileKey,
                       SourcedCompletion completion);
  // Records the cloud before the stream exists, so the notice comes first.
  std::shared_ptr<AsrStream> startAsr(std::string_view imeLanguage, AsrEventHandler onEvent) override;

 private:
  // The last source and its announcement; shared with the requests in
  // flight, which may finish after the router is gone.
  struct Recorder {
    Recorder(platform::NotificationCenter& center, const void* router) : center(center), router(router) {}
    void record(AiSource source);

    platform::NotificationCenter& center;
    const void* router;  // the notification's object, never dereferenced
    std::mutex lock;     // guards lastSource
    std::optional<AiSource> lastSource;
  };

  bool routesLocally(std::string_view imeLang) const;
  // A completion that records `source` before it answers.
  AiTextCompletion answering(AiSource source, SourcedCompletion completion) const;

  std::shared_ptr<AiProvider> cloud_;
  std::shared_ptr<OcrProvider> local_;
  Availability availability_;
  UploadConsent consent_;
  std::shared_ptr<Recorder> recorder_;
};

}  // namespace tolv::core
