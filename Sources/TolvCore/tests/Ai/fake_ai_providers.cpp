/*
 * Records the arguments of a call in a public vector, then hands the preset answer to the
 * completion before returning. String views are copied into strings, since the viewed text need
 * not outlive the call. Recording comes first, so a completion that looks at the list already
 * finds its own call there.
 */
#include "TolvCore/tests/Ai/fake_ai_providers.h"

namespace tolv::core::testing {

void FakeOcr::ocr(std::string_view imageJPEG, std::string_view imeLang, AiTextCompletion completion) {
  calls.push_back({std::string(imageJPEG), std::string(imeLang), std::nullopt});
  completion(answer);
}

void FakeKeyedOcr::ocr(std::string_view imageJPEG, std::string_view imeLang, AiTextCompletion completion) {
  // No key is recorded here, so a test can tell this overload from the one below.
  calls.push_back({std::string(imageJPEG), std::string(imeLang), std::nullopt});
  completion(answer);
}

void FakeKeyedOcr::ocr(std::string_view imageJPEG, std::string_view imeLang, std::string_view fileKey,
                       AiTextCompletion completion) {
  calls.push_back({std::string(imageJPEG), std::string(imeLang), std::string(fileKey)});
  completion(answer);
}

void FakeCloud::translate(std::string_view text, std::string_view from, std::string_view to,
                          AiTextCompletion completion) {
  translations.push_back({std::string(text), std::string(from), std::string(to)});
  completion(answer);
}

void FakeCloud::ocr(std::string_view imageJPEG, std::string_view imeLang, AiTextCompletion completion) {
  calls.push_back({std::string(imageJPEG), std::string(imeLang), std::nullopt});
  completion(answer);
}

std::shared_ptr<AsrStream> FakeCloud::startAsr(std::string_view imeLanguage, AsrEventHandler) {
  // The hook runs before the dictation is recorded and the stream is made. The event handler is
  // dropped, so no dictation event ever reaches the caller.
  if (onStartAsr) onStartAsr();
  dictations.emplace_back(imeLanguage);
  return std::make_shared<FakeAsrStream>();
}

void FakeInferenceBackend::ocr(std::string_view image, std::string_view sdkLang,
                               const std::filesystem::path& resDir, AiTextCompletion completion) {
  calls.push_back({std::string(image), std::string(sdkLang), resDir});
  completion(answer);
}

void FakeProvisioner::ensureProvisioned(OfflineFeature, std::vector<std::string> models,
                                        std::function<void(bool)> completion) {
  // The models are recorded even when the answer is not ready; the feature is not kept.
  asked.push_back(std::move(models));
  completion(ready);
}

}  // namespace tolv::core::testing
