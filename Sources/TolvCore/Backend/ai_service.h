#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "TolvCore/Backend/backend_client.h"
#include "TolvCore/Service/ai_assistant.h"

namespace tolv::core {

// The client of the service's cloud AI: translation, the writing assistant,
// polishing of dictated text and OCR of a JPEG image. Each call checks its
// input, posts a small JSON body with the current session's token when there
// is one, and answers the reply's "text", trimmed. Keeps no state.
//
// Any thread may call. Empty input, offline mode and an unusable address
// complete on the calling thread before the call returns; everything else on
// the backend client's threads, never on the main thread by design.
class AiService {
 public:
  using Completion = BackendClient::Completion<std::string>;

  static constexpr std::string_view kTranslatePath = "/api/v1/ai/translate";
  static constexpr std::string_view kWritingPath = "/api/v1/ai/writing";
  static constexpr std::string_view kOcrPath = "/api/v1/ai/ocr";

  // Over the shared backend client.
  static AiService& shared();
  explicit AiService(std::shared_ptr<BackendClient> client);

  // `from` may be "auto" for the service to detect the language; `to` is
  // always mapped to the translation service's code.
  void translate(std::string_view text, std::string_view from, std::string_view to, Completion completion);
  void writing(AiAssistant::Action action, std::string_view text, std::string_view imeLang,
               Completion completion);
  void voicePolish(std::string_view text, std::string_view imeLang, Completion completion);
  void ocr(std::string_view imageJPEG, std::string_view imeLang, Completion completion);

 private:
  void send(std::string_view path, nlohmann::json body, Completion completion);

  std::shared_ptr<BackendClient> client_;
};

}  // namespace tolv::core
