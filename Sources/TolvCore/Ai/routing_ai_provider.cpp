/*
 * Picks the device or the cloud for each request and remembers which one was used. Completions are
 * wrapped so that the source is recorded just before the caller is answered, while dictation
 * records it up front. An OCR request that fails on the device can pass through the consent
 * question to the cloud, and still records only the source that finally answers. The wrappers hold
 * the shared recorder and providers instead of the router, so a request does not need the router
 * to finish.
 */
#include "TolvCore/Ai/routing_ai_provider.h"

#include <utility>

#include "Platform/Notifications/notification_center.h"
#include "TolvCore/Translation/translation_input.h"

namespace tolv::core {
// The recorder keeps the centre by reference and lives as long as the last request in flight, so a
// centre passed in must outlive those requests, not just the router.
RoutingAiProvider::RoutingAiProvider(std::shared_ptr<AiProvider> cloud, std::shared_ptr<OcrProvider> local,
                                     Availability availability, platform::NotificationCenter* center,
                                     UploadConsent consent)
    : cloud_(std::move(cloud)),
      local_(std::move(local)),
      availability_(std::move(availability)),
      consent_(std::move(consent)),
      recorder_(std::make_shared<Recorder>(
          center != nullptr ? *center : platform::NotificationCenter::local(), this)) {}

std::optional<AiSource> RoutingAiProvider::lastSource() const {
  std::lock_guard guard(recorder_->lock);
  return recorder_->lastSource;
}

void RoutingAiProvider::Recorder::record(AiSource source) {
  {
    std::lock_guard guard(lock);
    // Before the first request the previous value is empty and equals no source. The sequence
    // cloud, cloud, local therefore posts twice: for the first cloud and for local.
    const auto previous = std::exchange(lastSource, source);
    if (previous == source) return;
  }
  // Posted after the guard's scope has ended: the mutex is not recursive, so an observer run from
  // inside post could not call lastSource() otherwise.
  center.post(std::string(sourceDidChangeNotification), router, {{"source", std::string(rawValue(source))}});
}

AiTextCompletion RoutingAiProvider::answering(AiSource source, SourcedCompletion completion) const {
  return [recorder = recorder_, source,
          completion = std::move(completion)](Result<std::string, AiError> result) {
    recorder->record(source);
    completion(std::move(result), source);
  };
}

bool RoutingAiProvider::routesLocally(std::string_view imeLang) const {
  // Asked on every request, with or without a provider on the device.
  const auto availability = availability_ ? availability_() : LocalAvailability::none();
  return local_ != nullptr && AiRouting::canServeLocally(imeLang, availability);
}

void RoutingAiProvider::translate(std::string_view text, std::string_view from, std::string_view to,
                                  SourcedCompletion completion) {
  // The service gets `from` as it was given, also "auto".
  const std::string prepared = TranslationInput::make(text, from).text;
  cloud_->translate(prepared, from, to, answering(AiSource::cloud, std::move(completion)));
}

void RoutingAiProvider::translate(std::string_view text, std::string_view from, std::string_view to,
                                  AiTextCompletion completion) {
  // Goes through the sourced overload and drops the source, so plain calls are recorded and
  // announced too.
  translate(
      text, from, to,
      SourcedCompletion([completion = std::move(completion)](Result<std::string, AiError> result, AiSource) {
        completion(std::move(result));
      }));
}

void RoutingAiProvider::ocr(std::string_view imageJPEG, std::string_view imeLang,
                            SourcedCompletion completion) {
  if (!routesLocally(imeLang)) {
    return cloud_->ocr(imageJPEG, imeLang, answering(AiSource::cloud, std::move(completion)));
  }
  // The completion is copied into both `retry` and `keepOnDevice`, because which of them answers
  // is known only after the device and perhaps the user have replied; each path calls just one.
  // The image and language are copied because the caller's views may be gone by then.
  local_->ocr(imageJPEG, imeLang,
              [recorder = recorder_, cloud = cloud_, consent = consent_,
               retry = answering(AiSource::cloud, completion), image = std::string(imageJPEG),
               lang = std::string(imeLang), completion](Result<std::string, AiError> result) mutable {
                const auto keepOnDevice = [recorder, completion](Result<std::string, AiError> answer) {
                  recorder->record(AiSource::local);
                  completion(std::move(answer), AiSource::local);
                };
                // A region without text has nothing the service could read.
                if (result || result.error() == AiError::emptyResult() || result.error() == AiError::noContent() ||
                    !consent) {
                  return keepOnDevice(std::move(result));
                }
                // The user chose the device: the image leaves it only when
                // they agree. Then one attempt in the cloud, whose answer
                // (success or failure) is the one the caller sees.
                consent([cloud, retry = std::move(retry), image = std::move(image), lang = std::move(lang),
                         keepOnDevice, failure = result.error()](bool granted) mutable {
                  // On refusal the caller gets the device's own error, with local as the source.
                  if (!granted) return keepOnDevice(failure);
                  cloud->ocr(image, lang, std::move(retry));
                });
              });
}

void RoutingAiProvider::ocr(std::string_view imageJPEG, std::string_view imeLang,
                            AiTextCompletion completion) {
  ocr(imageJPEG, imeLang,
      SourcedCompletion([completion = std::move(completion)](Result<std::string, AiError> result, AiSource) {
        completion(std::move(result));
      }));
}

void RoutingAiProvider::ocrDocumentPage(std::string_view imageJPEG, std::string_view imeLang,
                                        std::string_view fileKey, SourcedCompletion completion) {
  // This refusal skips answering(), so it neither changes the last source nor posts a
  // notification.
  if (!routesLocally(imeLang)) return completion(AiError::keyed("batchOcr.needsModel"), AiSource::local);
  auto answer = answering(AiSource::local, std::move(completion));
  if (auto* keyed = dynamic_cast<FileKeyedOcrProvider*>(local_.get())) {
    return keyed->ocr(imageJPEG, imeLang, fileKey, std::move(answer));
  }
  local_->ocr(imageJPEG, imeLang, std::move(answer));
}

std::shared_ptr<AsrStream> RoutingAiProvider::startAsr(std::string_view imeLanguage,
                                                       AsrEventHandler onEvent) {
  // Dictation has no completion for answering() to wrap, so the source is recorded here, whatever
  // the stream does later.
  recorder_->record(AiSource::cloud);
  return cloud_->startAsr(imeLanguage, std::move(onEvent));
}

}  // namespace tolv::core
