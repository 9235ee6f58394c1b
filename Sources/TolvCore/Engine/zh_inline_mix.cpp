/*
 * Asks the engine's planner, in JSON, where English words and emoji belong among Chinese
 * candidates. The request is encoded, handed over as C text, and the reply decoded by decodePlan.
 * A fault at any of these steps ends in one warning and no plan.
 */
#include "TolvCore/Engine/zh_inline_mix.h"

#include <nlohmann/json.hpp>

#include <ime_core.h>

#include "TolvCore/Foundation/log.h"

namespace tolv::core::ZhInlineMix {
namespace {

const PlannerFunctions kEnginePlanner{ime_zh_inline_mix, ime_free_string, ime_last_error};

void warn(std::string_view prefix, std::string_view reason) {
  Log::warn(Log::Category::engine, std::string(prefix) + std::string(reason));
}

}  // namespace

const PlannerFunctions& PlannerFunctions::engine() { return kEnginePlanner; }

std::optional<Plan> plan(std::string_view keys, std::int64_t layout, std::span<const std::string> words,
                         bool english, bool emoji, const PlannerFunctions& functions) {
  std::string request;
  try {
    request = nlohmann::json{
        {"keys", keys},
        {"layout", layout},
        {"words", std::vector<std::string>(words.begin(), words.end())},
        {"zh_mixed_english", english},
        {"emoji_suggest", emoji},
    }.dump();
  } catch (const nlohmann::json::exception& error) {
    // Texts that are not UTF-8 cannot be written as JSON.
    warn("中英混输请求编码失败: ", error.what());
    return std::nullopt;
  }

  char* reply = functions.plan(request.c_str());
  if (reply == nullptr) {
    // Read straight after the refused call, on the same thread, because the error text belongs to
    // that thread's last engine error.
    const char* reason = functions.lastError();
    warn("中英混输请求被拒: ", reason != nullptr ? reason : "");
    return std::nullopt;
  }
  auto decoded = decodePlan(reply);
  // Released before the outcome is looked at, so both paths free the reply once; the decoded plan
  // holds its own copies of the texts.
  functions.releaseText(reply);
  if (!decoded) {
    warn("中英混输结果解析失败: ", decoded.error());
    return std::nullopt;
  }
  return std::move(decoded).value();
}

void warmUp(const PlannerFunctions& functions) {
  static_cast<void>(plan("", 0, {}, true, true, functions));
}

}  // namespace tolv::core::ZhInlineMix
