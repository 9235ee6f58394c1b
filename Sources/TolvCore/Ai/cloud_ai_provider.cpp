/*
 * Forwards each request unchanged to the AI service or, for dictation, to the injected stream
 * factory, and hands the completion or event handler over with it, so results and errors reach the
 * caller without being touched here.
 */
#include "TolvCore/Ai/cloud_ai_provider.h"

#include <utility>

#include "TolvCore/Backend/ai_service.h"

namespace tolv::core {

CloudAiProvider::CloudAiProvider(AiService& service, AsrFactory makeAsr)
    : service_(service), makeAsr_(std::move(makeAsr)) {}

void CloudAiProvider::translate(std::string_view text, std::string_view from, std::string_view to,
                                AiTextCompletion completion) {
  service_.translate(text, from, to, std::move(completion));
}

void CloudAiProvider::ocr(std::string_view imageJPEG, std::string_view imeLang, AiTextCompletion completion) {
  service_.ocr(imageJPEG, imeLang, std::move(completion));
}

std::shared_ptr<AsrStream> CloudAiProvider::startAsr(std::string_view imeLanguage, AsrEventHandler onEvent) {
  return makeAsr_(imeLanguage, std::move(onEvent));
}

}  // namespace tolv::core
