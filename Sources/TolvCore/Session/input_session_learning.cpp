#include <algorithm>
#include <utility>

#include <QChar>

#include "Platform/Notifications/notification_center.h"
#include "TolvCore/Engine/candidate_engine.h"
#include "TolvCore/Foundation/log.h"
#include "TolvCore/Session/input_session.h"
#include "TolvCore/Session/unicode_scalars.h"

namespace tolv::core {

namespace {

void dropEmpty(std::vector<std::string>& tokens) {
  std::erase_if(tokens, [](const std::string& token) { return token.empty(); });
}

bool isLatinLetter(char32_t scalar) {
  return (scalar >= U'A' && scalar <= U'Z') || (scalar >= U'a' && scalar <= U'z') ||
         (scalar >= 0xFF21 && scalar <= 0xFF3A) || (scalar >= 0xFF41 && scalar <= 0xFF5A);
}

bool isLiteral(std::string_view text, Language language) {
  const std::u32string scalars = toScalars(text);
  const bool hasDigit = std::any_of(scalars.begin(), scalars.end(), [](char32_t scalar) {
    return QChar::category(scalar) == QChar::Number_DecimalDigit;
  });
  if (hasDigit) return true;
  return language == Language::zh && !scalars.empty() &&
         std::all_of(scalars.begin(), scalars.end(), isLatinLetter);
}

}  // namespace

bool InputSession::learningAllowed() const {
  return settings_.learningEnabled && !settings_.incognito && !isSecureInput_ && !isPrivateInput_;
}

std::shared_ptr<InputSession::PreparedLearning> InputSession::prepareTokenLearning(
    std::vector<std::string> tokens) {
  dropEmpty(tokens);
  if (tokens.empty() || !learningAllowed() || !engine_ || !liveClient()) return nullptr;
  auto owner = engine_->nativeOwner();
  if (!owner) return nullptr;
  auto choice = owner->tokenChoice(tokens, sentenceTokens_);
  if (!choice) return nullptr;
  return std::make_shared<PreparedLearning>(
      PreparedLearning{std::move(owner), std::move(choice).value(), std::move(tokens)});
}

bool InputSession::submitLearning(PreparedLearning& learning) {
  const auto queued = learning.owner->acceptTokens(learning.choice);
  if (!queued) {
    Log::warn(Log::Category::engine, "已上屏词序列未写入: " + queued.error().description());
    return false;
  }
  return true;
}

void InputSession::recordAcceptedTokens(std::vector<std::string> tokens, bool notified) {
  dropEmpty(tokens);
  if (tokens.empty()) return;
  for (const std::string& token : tokens) pushContext(token);
  sentenceTokens_.insert(sentenceTokens_.end(), tokens.begin(), tokens.end());
  if (sentenceTokens_.size() > kSentenceLimit) {
    sentenceTokens_.erase(sentenceTokens_.begin(), sentenceTokens_.end() - kSentenceLimit);
  }
  if (!notified) return;
  platform::NotificationCenter::local().post(
      std::string(learnActivityNotification), nullptr,
      {{"lang", std::string(languageCode(language_))}, {"count", std::to_string(tokens.size())}});
}

void InputSession::recordTypedLiteralBoundary(std::string_view written) {
  if (!isLiteral(written, language_)) return;
  if (language_ == Language::zh) {
    sentenceTokens_.clear();
    if (contextDirty_) {
      contextTokens_.clear();
      contextDirty_ = false;
      const auto client = liveClient();
      const std::string before = client ? client->textBeforeCursor(kContextReadLength) : std::string();
      if (before.empty()) {
        pushContext(std::string(written));
      } else {
        for (auto& piece : rules_->splitContext(before)) pushContext(std::move(piece));
      }
    }
    literalRunRevision_ = keyRevision_;
    return;
  }
  if (contextDirty_) return;
  if (literalRunRevision_ == keyRevision_ - 1 && !contextTokens_.empty()) {
    std::string joined = std::move(contextTokens_.back()) + std::string(written);
    contextTokens_.pop_back();
    pushContext(std::move(joined));
  } else {
    pushContext(std::string(written));
  }
  literalRunRevision_ = keyRevision_;
}

}  // namespace tolv::core
