/*
 * Checks the input of the cloud AI calls, builds their JSON bodies and hands them to the shared
 * backend client. The text calls trim their input first and, like ocr with an empty image, answer
 * noContent without a request when nothing is left. Each of them ends in send(), which attaches
 * the session's token if there is one and turns the reply into plain text or an error.
 */
#include "TolvCore/Backend/ai_service.h"

#include <utility>

#include <QByteArray>

#include "TolvCore/Backend/service_replies.h"
#include "TolvCore/Base/text_trimming.h"
#include "TolvCore/Service/lang_codes.h"

namespace tolv::core {
namespace {

using Json = nlohmann::json;

std::string base64(std::string_view bytes) {
  // The length is passed explicitly, so zero bytes inside the image are encoded too instead of
  // ending it early.
  return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toBase64().toStdString();
}

}  // namespace

AiService& AiService::shared() {
  static AiService instance(BackendClient::shared());
  return instance;
}

AiService::AiService(std::shared_ptr<BackendClient> client) : client_(std::move(client)) {}

void AiService::translate(std::string_view text, std::string_view from, std::string_view to,
                          Completion completion) {
  auto trimmed = trimmingWhitespaceAndNewlines(text);
  if (trimmed.empty()) return completion(AiError::noContent());
  // The "auto" marker goes out unchanged, bypassing mtCode; any other source code is mapped just
  // like the target.
  const std::string source =
      from == LangCodes::mtAuto ? std::string(LangCodes::mtAuto) : LangCodes::mtCode(from);
  send(kTranslatePath,
       Json{{"text", std::move(trimmed)}, {"source", source}, {"target", LangCodes::mtCode(to)}},
       std::move(completion));
}

void AiService::writing(AiAssistant::Action action, std::string_view text, std::string_view imeLang,
                        Completion completion) {
  const auto trimmed = trimmingWhitespaceAndNewlines(text);
  if (trimmed.empty()) return completion(AiError::noContent());
  auto prompt = AiAssistant::prompt(action, trimmed, imeLang);
  send(kWritingPath, Json{{"system", std::move(prompt.system)}, {"text", std::move(prompt.user)}},
       std::move(completion));
}

void AiService::voicePolish(std::string_view text, std::string_view imeLang, Completion completion) {
  const auto trimmed = trimmingWhitespaceAndNewlines(text);
  if (trimmed.empty()) return completion(AiError::noContent());
  auto prompt = AiAssistant::voicePolishPrompt(trimmed, imeLang);
  // Shares the writing endpoint and body shape; the system prompt is what sets polishing apart
  // from the writing actions.
  send(kWritingPath, Json{{"system", std::move(prompt.system)}, {"text", std::move(prompt.user)}},
       std::move(completion));
}

void AiService::ocr(std::string_view imageJPEG, std::string_view imeLang, Completion completion) {
  if (imageJPEG.empty()) return completion(AiError::noContent());
  // JSON strings must be UTF-8, which raw JPEG bytes are not, so the image travels as base64.
  send(kOcrPath, Json{{"image", base64(imageJPEG)}, {"lang", LangCodes::ocrCode(imeLang)}},
       std::move(completion));
}

void AiService::send(std::string_view path, Json body, Completion completion) {
  // The current session's token goes along when there is one; the client
  // discards the reply when that session ends meanwhile.
  client_->post(path, std::move(body), true, std::nullopt, std::nullopt,
                [completion = std::move(completion)](Result<Json, AiError> reply) {
                  // Transport, session and service errors pass through as they came; a successful
                  // reply without usable text becomes emptyResult.
                  if (!reply) return completion(reply.takeError());
                  auto text = ServiceReplies::text(*reply);
                  if (!text) return completion(AiError::emptyResult());
                  completion(std::move(*text));
                });
}

}  // namespace tolv::core
