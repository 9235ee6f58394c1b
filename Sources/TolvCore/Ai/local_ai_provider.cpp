/*
 * Recognises an image in three steps: the input language is mapped to a model name, the
 * provisioner prepares that model if there is one, and the engine's JSON is reduced to plain text.
 * A step that fails ends the request with its own error and the later steps do not run.
 */
#include "TolvCore/Ai/local_ai_provider.h"

#include <utility>

#include "TolvCore/Ocr/local_ocr_result.h"
#include "TolvCore/Offline/sdk_lang_map.h"

namespace tolv::core {
namespace {

// An engine answer that yields no text is reported as emptyResult, not as an empty string;
// RoutingAiProvider tests for that error to keep such an image off the cloud.
void recognise(LocalInferenceBackend& backend, const std::string& image, const std::string& model,
               const std::filesystem::path& resDir, AiTextCompletion completion) {
  backend.ocr(image, model, resDir,
              [completion = std::move(completion)](Result<std::string, AiError> result) {
                if (!result) return completion(result.takeError());
                auto text = LocalOcrResult::text(*result);
                if (text.empty()) return completion(AiError::emptyResult());
                completion(std::move(text));
              });
}

}  // namespace

LocalAiProvider::LocalAiProvider(std::shared_ptr<LocalInferenceBackend> backend, OfflinePaths paths,
                                 std::shared_ptr<LocalModelProvisioner> provisioner)
    : backend_(std::move(backend)), paths_(std::move(paths)), provisioner_(std::move(provisioner)) {}

AiError LocalAiProvider::unsupported() { return AiError::keyed("offlineAi.err.unsupported"); }

AiError LocalAiProvider::notProvisioned() { return AiError::keyed("offlineAi.err.provision"); }

void LocalAiProvider::ocr(std::string_view imageJPEG, std::string_view imeLang, AiTextCompletion completion) {
  if (imageJPEG.empty()) return completion(AiError::noContent());
  const auto found = SdkLangMap::ocrModel(imeLang);
  if (!found) return completion(unsupported());
  std::string model(*found);
  // The model name is also the folder name: a model "x" is read from plain/ocr/x under the cache
  // root.
  auto resDir = paths_.cacheRoot() / "plain" / "ocr" / model;
  if (!provisioner_)
    return recognise(*backend_, std::string(imageJPEG), model, resDir, std::move(completion));
  // The answer carries what the request needs, so it may outlive the provider.
  provisioner_->ensureProvisioned(
      OfflineFeature::ocr, {model},
      [backend = backend_, image = std::string(imageJPEG), model, resDir = std::move(resDir),
       completion = std::move(completion)](bool ready) mutable {
        if (!ready) return completion(notProvisioned());
        recognise(*backend, image, model, resDir, std::move(completion));
      });
}

}  // namespace tolv::core
