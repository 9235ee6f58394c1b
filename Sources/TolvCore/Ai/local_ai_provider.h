#pragma once

#include <memory>
#include <string_view>

#include "TolvCore/Ai/ai_provider.h"
#include "TolvCore/Offline/offline_paths.h"

namespace tolv::core {

// OCR on the device: the language's on-device model, made ready by the
// provisioner when there is one, run by the injected engine from the offline
// model cache. Ignores which document a page belongs to.
class LocalAiProvider final : public OcrProvider {
 public:
  // `provisioner` may be null: the models are then used as they are.
  LocalAiProvider(std::shared_ptr<LocalInferenceBackend> backend, OfflinePaths paths,
                  std::shared_ptr<LocalModelProvisioner> provisioner = nullptr);

  // "offlineAi.err.unsupported": the language has no on-device model.
  static AiError unsupported();
  // "offlineAi.err.provision": the model could not be made ready.
  static AiError notProvisioned();

  void ocr(std::string_view imageJPEG, std::string_view imeLang, AiTextCompletion completion) override;

 private:
  std::shared_ptr<LocalInferenceBackend> backend_;
  OfflinePaths paths_;
  std::shared_ptr<LocalModelProvisioner> provisioner_;
};

}  // namespace tolv::core
