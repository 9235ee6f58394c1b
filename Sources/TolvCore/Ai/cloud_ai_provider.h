#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "TolvCore/Ai/ai_provider.h"

namespace tolv::core {

class AiService;

// AI in the cloud: translation and OCR through the AI service, dictation
// through the stream factory the application gives.
class CloudAiProvider final : public AiProvider {
 public:
  using AsrFactory =
      std::function<std::shared_ptr<AsrStream>(std::string_view imeLanguage, AsrEventHandler onEvent)>;

  // `service` must outlive the provider.
  CloudAiProvider(AiService& service, AsrFactory makeAsr);

  void translate(std::string_view text, std::string_view from, std::string_view to,
                 AiTextCompletion completion) override;
  void ocr(std::string_view imageJPEG, std::string_view imeLang, AiTextCompletion completion) override;
  std::shared_ptr<AsrStream> startAsr(std::string_view imeLanguage, AsrEventHandler onEvent) override;

 private:
  AiService& service_;
  AsrFactory makeAsr_;
};

}  // namespace tolv::core
