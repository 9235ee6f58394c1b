#include "TolvType/Sync/lexicon_convergence.h"

#include <chrono>
#include <cmath>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "Platform/Scheduling/qt_scheduler.h"
#include "TolvCore/Backend/backend_client.h"
#include "TolvCore/Backup/backup_codec.h"
#include "TolvCore/Base/ascii_case.h"
#include "TolvCore/Base/utf8_validation.h"
#include "TolvCore/Engine/engine_handle.h"
#include "TolvCore/Foundation/log.h"
#include "TolvCore/Registry/engine_registry.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvCore/Sync/sync_contracts.h"
#include "TolvType/Sync/sync_center.h"

namespace tolv::app {
namespace {

using core::BackupCodec;
using core::Log;
using core::SettingsKey;
using core::SyncContracts;
using Json = nlohmann::json;
using RawReply = core::Result<core::ServiceRawResponse, core::AiError>;

constexpr std::string_view kLexiconPath = "/api/v1/sync/lexicon/";
constexpr std::string_view kWatermarkPrefix = "sync.lexicon.rev.";
constexpr int kNotFound = 404;
constexpr int kConflict = 409;

std::string watermarkKey(std::string_view code) { return std::string(kWatermarkPrefix) + std::string(code); }

LexiconConvergence::MergeOutcome mergeWithRegistry(core::Language language,
                                                   const std::optional<std::string>& snapshot) {
  const auto outcome = core::EngineRegistry::shared()->withModelEngine(
      language, [&](core::EngineHandle& handle) -> LexiconConvergence::MergeOutcome {
        if (snapshot && !handle.importUserSnapshotOutcome(*snapshot, true).restored) return std::nullopt;
        return handle.userSnapshot();
      });
  return outcome ? *outcome : std::nullopt;
}

}  // namespace

std::shared_ptr<LexiconConvergence> LexiconConvergence::make(Environment environment) {
  return std::make_shared<LexiconConvergence>(Passkey{}, std::move(environment));
}

LexiconConvergence::LexiconConvergence(Passkey, Environment environment)
    : settings_(environment.settings ? std::move(environment.settings) : core::ImeSettings::shared()),
      backend_(environment.backend ? std::move(environment.backend) : core::BackendClient::shared()),
      mainQueue_(environment.mainQueue != nullptr ? *environment.mainQueue : platform::QtScheduler::main()),
      now_(environment.now ? std::move(environment.now) : [] { return core::currentEpochSeconds(); }),
      merge_(environment.merge ? std::move(environment.merge) : ModelMerge(mergeWithRegistry)) {}

LexiconConvergence::~LexiconConvergence() {
  if (lexiconTimer_ != 0) mainQueue_.cancel(lexiconTimer_);
}

void LexiconConvergence::attach(std::weak_ptr<SyncCenter> center) { center_ = std::move(center); }

void LexiconConvergence::activate(const Identity&) { startLexiconTimer(); }

void LexiconConvergence::deactivate() {
  convergeRunning_.clear();
  if (lexiconTimer_ != 0) mainQueue_.cancel(std::exchange(lexiconTimer_, 0));
}

bool LexiconConvergence::lexiconOn() const {
  const auto center = center_.lock();
  return center && center->signedIn() && center->health() && center->health()->lexicon &&
         settings_->get(SettingsKey::syncLexicon);
}

bool LexiconConvergence::stillRunning(const std::string& code, const Identity& account) const {
  const auto center = center_.lock();
  if (!center || !center->accepts(account)) return false;
  const auto running = convergeRunning_.find(code);
  return running != convergeRunning_.end() && running->second == account;
}

std::int64_t LexiconConvergence::lexiconWatermark(std::string_view langCode) const {
  return settings_->defaults().integer(watermarkKey(langCode));
}

void LexiconConvergence::setLexiconWatermark(const std::string& code, std::int64_t rev) {
  if (!settings_->defaults().set(watermarkKey(code), rev)) {
    Log::warn(Log::Category::net, "词库同步水位写入失败(" + code + ")");
  }
}

LexiconConvergence::CloudCopy LexiconConvergence::readCloudCopy(const core::ServiceRawResponse& reply,
                                                                std::int64_t watermark) {
  if (reply.statusCode == kNotFound) return {};
  CloudCopy copy{SyncContracts::intOf(Json(reply.header("X-Rev").value_or(""))), std::nullopt};
  if (watermark >= copy.rev) return copy;
  copy.damaged = true;
  const auto digest = reply.header("X-Sha256");
  // Without the digest header a truncated or altered copy could not be told
  // apart; an empty one is the service's way of sending none.
  if (!digest) return copy;
  if (!digest->empty() && core::asciiLowercased(*digest) != BackupCodec::sha256Hex(reply.data)) return copy;
  auto text = BackupCodec::ungzip(reply.data);
  if (!text || !core::isValidUtf8(*text)) return copy;
  copy.snapshot = std::move(*text);
  copy.damaged = false;
  return copy;
}

std::optional<int> LexiconConvergence::lexiconModelFormat(std::string_view snapshot,
                                                          std::string_view langCode) {
  const Json parsed = Json::parse(snapshot, nullptr, /*allow_exceptions=*/false);
  if (!parsed.is_object()) return std::nullopt;
  const auto version = parsed.find("v");
  const auto lang = parsed.find("lang");
  // Booleans and fractions are not formats, even when they compare equal.
  if (version == parsed.end() || !version->is_number_integer()) return std::nullopt;
  if (lang == parsed.end() || !lang->is_string() || lang->get_ref<const std::string&>() != langCode) {
    return std::nullopt;
  }
  const auto format = version->get<std::int64_t>();
  if (format != 1 && format != 2) return std::nullopt;
  return static_cast<int>(format);
}

void LexiconConvergence::learned(std::string_view langCode, std::int64_t count) {
  if (!lexiconOn()) return;
  const auto entry = learnCounts_.try_emplace(std::string(langCode), 0).first;
  entry->second += count;
  if (entry->second >= SyncContracts::Lexicon::learnThreshold) convergeLexicon(langCode, 0);
}

void LexiconConvergence::startLexiconTimer() {
  if (lexiconTimer_ != 0) return;
  lexiconTimer_ = mainQueue_.postAfter(kTimerInterval, [weak = weak_from_this()] {
    const auto self = weak.lock();
    if (!self) return;
    self->lexiconTimer_ = 0;
    self->startLexiconTimer();
    self->tick();
  });
}

void LexiconConvergence::tick() {
  if (!lexiconOn()) return;
  const double now = now_();
  std::vector<std::string> due;
  for (const auto& [code, count] : learnCounts_) {
    if (count < 1) continue;
    const auto last = lastConvergeAt_.find(code);
    if (last == lastConvergeAt_.end() || now - last->second >= SyncContracts::Lexicon::intervalSeconds) {
      due.push_back(code);
    }
  }
  // Starting a convergence resets its count, so the map is not walked then.
  for (const auto& code : due) convergeLexicon(code, 0);
}

void LexiconConvergence::convergeLexicon(std::string_view langCode, int attempt) {
  const auto center = center_.lock();
  if (!center) return;
  const auto account = center->signedIn();
  if (!account || !center->health() || !center->health()->lexicon ||
      !settings_->get(SettingsKey::syncLexicon))
    return;
  const auto language = core::languageFrom(langCode);
  if (!language || *language == core::Language::latin) return;
  const std::string code(langCode);
  if (convergeRunning_.contains(code)) return;
  convergeRunning_.emplace(code, *account);
  lastConvergeAt_[code] = now_();
  learnCounts_[code] = 0;

  const std::weak_ptr<LexiconConvergence> weak = weak_from_this();
  platform::Scheduler* queue = &mainQueue_;
  backend_->sendRaw(
      std::string(kLexiconPath) + code, "GET", std::nullopt, {}, account->token(), *account, {kNotFound},
      [weak, queue, settings = settings_, code, language = *language, attempt,
       account = *account](RawReply reply) {
        if (weak.expired()) return;
        if (!reply) {
          Log::warn(Log::Category::net, "词库同步拉取失败(" + code + "):" + reply.error().message);
          queue->post([weak, code, account] {
            const auto self = weak.lock();
            if (self && self->stillRunning(code, account)) self->convergeRunning_.erase(code);
          });
          return;
        }
        auto copy = readCloudCopy(*reply, settings->defaults().integer(watermarkKey(code)));
        queue->post([weak, code, language, copy = std::move(copy), attempt, account] {
          const auto self = weak.lock();
          if (!self || !self->stillRunning(code, account)) return;
          if (copy.damaged) {
            // The next trigger downloads it again.
            Log::warn(Log::Category::net, "词库同步云端副本校验失败(" + code + "),本轮不上传");
            self->convergeRunning_.erase(code);
            return;
          }
          self->finishConverge(code, language, copy.rev, copy.snapshot, attempt, account);
        });
      });
}

void LexiconConvergence::finishConverge(const std::string& code, core::Language language,
                                        std::int64_t cloudRev, std::optional<std::string> mergeJSON,
                                        int attempt, const Identity& account) {
  const auto center = center_.lock();
  if (!center || !stillRunning(code, account)) return;
  const std::weak_ptr<LexiconConvergence> weak = weak_from_this();
  center->commitOnMain<std::optional<std::string>>(
      account,
      [weak, code, language, cloudRev,
       mergeJSON = std::move(mergeJSON)](SyncCenter&) -> std::optional<std::string> {
        const auto self = weak.lock();
        if (!self) return std::nullopt;
        auto merged = self->merge_(language, mergeJSON);
        if (!merged) return std::nullopt;
        // The cloud copy is part of the local model now, uploaded or not.
        if (mergeJSON) self->setLexiconWatermark(code, cloudRev);
        return std::move(*merged);
      },
      [weak, code, cloudRev, attempt, account](SyncCenter::Result<std::optional<std::string>> snapshot) {
        const auto self = weak.lock();
        if (!self || !self->stillRunning(code, account)) return;
        if (snapshot && *snapshot && !(*snapshot)->empty()) {
          self->pushConvergedLexicon(code, **snapshot, cloudRev, attempt, account);
        } else {
          self->convergeRunning_.erase(code);
        }
      });
}

void LexiconConvergence::pushConvergedLexicon(const std::string& code, const std::string& snapshot,
                                              std::int64_t cloudRev, int attempt, const Identity& account) {
  if (!stillRunning(code, account)) return;
  const auto format = lexiconModelFormat(snapshot, code);
  if (!format) {
    Log::warn(Log::Category::net, "词库同步模型版本或语种无效(" + code + ")");
    convergeRunning_.erase(code);
    return;
  }
  const auto lastPut = lastPutAt_.find(code);
  if (attempt == 0 && lastPut != lastPutAt_.end() &&
      now_() - lastPut->second < SyncContracts::Lexicon::putMinInterval) {
    convergeRunning_.erase(code);
    return;
  }
  auto body = BackupCodec::gzip(snapshot);
  if (!body) {
    convergeRunning_.erase(code);
    return;
  }
  core::BackendClient::Headers headers{{"If-Match-Rev", std::to_string(cloudRev)},
                                       {"X-Sha256", BackupCodec::sha256Hex(*body)},
                                       {"X-Model-Format", std::to_string(*format)},
                                       {"Content-Type", "application/octet-stream"}};
  const std::weak_ptr<LexiconConvergence> weak = weak_from_this();
  platform::Scheduler* queue = &mainQueue_;
  backend_->sendRaw(
      std::string(kLexiconPath) + code, "PUT", std::move(*body), std::move(headers), account.token(), account,
      {kConflict}, [weak, queue, code, attempt, account](RawReply reply) {
        queue->post([weak, queue, code, attempt, account, reply = std::move(reply)] {
          const auto self = weak.lock();
          if (!self || !self->stillRunning(code, account)) return;
          self->convergeRunning_.erase(code);
          if (!reply) {
            Log::warn(Log::Category::net, "词库同步推送失败(" + code + "):" + reply.error().message);
            return;
          }
          if (reply->statusCode == kConflict) {
            if (attempt >= SyncContracts::Lexicon::maxRetries) {
              Log::warn(Log::Category::net, "词库同步 409 重试超限(" + code + "),下轮再收敛");
              return;
            }
            const auto wait =
                std::chrono::milliseconds(std::llround(SyncContracts::Lexicon::retryDelay(attempt) * 1000));
            queue->postAfter(wait, [weak, code, attempt, account] {
              const auto self = weak.lock();
              const auto center = self ? self->center_.lock() : nullptr;
              if (center && center->accepts(account)) self->convergeLexicon(code, attempt + 1);
            });
            return;
          }
          const Json answer = Json::parse(reply->data, nullptr, /*allow_exceptions=*/false);
          const std::int64_t newRev =
              SyncContracts::intOf(answer.is_object() && answer.contains("rev") ? answer["rev"] : Json());
          const auto center = self->center_.lock();
          if (!center) return;
          center->commitOnMain<bool>(
              account,
              [weak, code, newRev](SyncCenter&) {
                const auto self = weak.lock();
                if (!self) return false;
                self->lastPutAt_[code] = self->now_();
                self->setLexiconWatermark(code, newRev);
                return true;
              },
              [code, newRev](SyncCenter::Result<bool> done) {
                if (done && *done)
                  Log::info(Log::Category::net, "词库同步完成(" + code + ")rev=" + std::to_string(newRev));
              });
        });
      });
}

}  // namespace tolv::app
