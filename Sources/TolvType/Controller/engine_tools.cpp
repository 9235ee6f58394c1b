#include "TolvType/Controller/engine_tools.h"

#include <chrono>
#include <cstdio>
#include <set>

#include "Platform/bundle.h"
#include "TolvCore/Base/language.h"
#include "TolvCore/Base/text_case.h"
#include "TolvCore/Base/tolv_edition.h"
#include "TolvCore/Engine/chinese_prediction_host.h"
#include "TolvCore/Engine/engine_handle.h"
#include "TolvCore/LanguagePacks/bundled_packs.h"
#include "TolvCore/LanguagePacks/installed_pack.h"
#include "TolvCore/LanguagePacks/pack_installer.h"
#include "TolvCore/LanguagePacks/probe_gate.h"
#include "TolvCore/LanguagePacks/probe_suite.h"
#include "TolvCore/LanguagePacks/probe_suite_validation.h"
#include "TolvCore/Registry/engine_registry.h"
#include "TolvCore/Session/unicode_scalars.h"

namespace tolv::app::InputSourceInstaller {
namespace {

using core::Language;
using core::languageCode;

constexpr std::uint32_t kQueryCount = 9;

class Stopwatch {
 public:
  std::int64_t elapsedMillis() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_)
        .count();
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

std::string joined(std::span<const Language> languages, std::string_view separator) {
  std::string text;
  for (const auto language : languages) {
    if (!text.empty()) text += separator;
    text += languageCode(language);
  }
  return text;
}

// "U+0061 U+0062": at least four upper-case hex digits per scalar.
std::string codePoints(std::string_view word) {
  std::string text;
  for (const char32_t scalar : core::toScalars(word)) {
    char unit[16];
    std::snprintf(unit, sizeof unit, "U+%04X", static_cast<unsigned>(scalar));
    if (!text.empty()) text += ' ';
    text += unit;
  }
  return text;
}

std::string candidateLine(std::size_t number, const core::Candidate& candidate) {
  char score[64];
  std::snprintf(score, sizeof score, "%.6f", candidate.score);
  return "  " + std::to_string(number) + ". " + candidate.word + "   " + score + "   [" +
         codePoints(candidate.word) + "]";
}

core::ChineseAnalysisRequest chineseAnalysis(const std::string& keys) {
  core::ChineseAnalysisRequest request;
  request.keys = keys;
  request.desiredCount = kQueryCount;
  return request;
}

using QueryOutcome = core::Result<std::vector<core::Candidate>, std::string>;

QueryOutcome query(core::EngineHandle& engine, Language language, const std::string& prefix) {
  if (language == Language::zh) {
    auto page = prefix.empty() ? engine.zhPredict(core::ChinesePredictionHost(std::string_view{}, true),
                                                  kQueryCount, false, std::nullopt, nullptr)
                               : engine.zhAnalyze(chineseAnalysis(prefix), std::nullopt, nullptr);
    if (!page) return page.error().description();
    return std::move(page).value().candidates;
  }
  if (prefix.empty()) return engine.predict({}, kQueryCount);
  const auto input = language == Language::mnCyrl ? core::lowerCased(prefix) : prefix;
  auto candidates = engine.complete(input, {}, kQueryCount);
  if (candidates.empty()) candidates = engine.correct(input, {}, kQueryCount);
  return candidates;
}

// Brings the language's pack up to date from the bundle, or checks one is
// installed when the bundle has none.
bool ensurePack(Language language, const platform::Bundle& bundle, core::EngineRegistry& registry,
                std::ostream& out) {
  const auto code = languageCode(language);
  if (core::PackInstaller::bundledPack(language, bundle)) {
    out << "· 核对 " << code << " 随包词库版本…\n";
    const auto installed = core::PackInstaller::installIfNeeded(language, bundle);
    if (!installed) {
      out << "✗ " << code << " 词库安装失败:" << core::PackInstaller::description(installed.error()) << '\n';
      return false;
    }
    return true;
  }
  if (!registry.isPackInstalled(language)) {
    out << "✗ " << code
        << " 词库未安装且 bundle 内无 .imp:" << (core::EngineRegistry::packsRoot() / code).string() << '\n';
    return false;
  }
  return true;
}

}  // namespace

bool runQuery(std::span<const std::string> args, std::ostream& out) {
  const auto edition = core::TolvEdition::current().languages();
  const auto language = args.empty() ? std::nullopt : core::languageFrom(args[0]);
  if (!language) {
    out << "用法: TolvType --query <" << joined(edition, "|") << "> [前缀]\n";
    return false;
  }
  const std::string prefix = args.size() > 1 ? args[1] : std::string();
  const auto code = languageCode(*language);
  const auto bundle = platform::Bundle::main();
  const auto registry = core::EngineRegistry::shared();
  if (!ensurePack(*language, *bundle, *registry, out)) return false;

  const Stopwatch total;
  auto outcome = registry->withEngine(
      *language, [&](core::EngineHandle& engine) { return query(engine, *language, prefix); });
  const auto totalMillis = total.elapsedMillis();
  if (!outcome) {
    const auto failure = registry->lastFailure(*language);
    out << "✗ 引擎打开失败:" << (failure ? failure->reason : std::string("未知")) << '\n';
    return false;
  }
  if (!*outcome) {
    out << "✗ 查询失败: " << outcome->error() << '\n';
    return false;
  }
  const auto& candidates = outcome->value();
  const auto loads = registry->lastLoadMillis();
  const auto caches = registry->auxCacheState(*language);
  out << "语种 " << code << " / 前缀 " << (prefix.empty() ? std::string("(空,走联想)") : prefix) << " / 候选 "
      << candidates.size() << " 条 / 总耗时 " << totalMillis << " ms";
  if (const auto load = loads.find(*language); load != loads.end()) {
    out << " (其中装载 " << load->second << " ms";
  } else {
    out << " (";
  }
  out << " 缓存 core=" << (caches.core ? "命中" : "无") << (caches.translit ? " translit=命中" : "") << ")\n";
  for (std::size_t i = 0; i < candidates.size(); ++i) out << candidateLine(i + 1, candidates[i]) << '\n';
  return !candidates.empty();
}

bool runInstallPacks(std::ostream& out) {
  out << "== 安装随包词库 ==\n";
  const auto bundle = platform::Bundle::main();
  const auto root = core::EngineRegistry::packsRoot();
  const auto languages = core::PackInstaller::bundledLanguages(*bundle);
  if (languages.empty()) {
    out << "△ 本程序包里没有词库;可以把词库手动放进下面的目录\n  " << root.string() << '\n';
    return true;
  }
  out << "随包语种:" << joined(languages, ", ") << '\n' << "目标目录:" << root.string() << '\n';
  std::size_t failures = 0;
  const auto count = languages.size();
  for (std::size_t i = 0; i < count; ++i) {
    const auto language = languages[i];
    const auto code = languageCode(language);
    const auto position = std::to_string(i + 1) + "/" + std::to_string(count);
    const Stopwatch install;
    const auto outcome = core::PackInstaller::installIfNeeded(language, *bundle);
    if (!outcome) {
      out << "  ✗ [" << position << "] " << code << ":" << core::PackInstaller::description(outcome.error())
          << '\n';
      ++failures;
    } else if (const auto& manifest = outcome.value()) {
      out << "  ✓ [" << position << "] " << code << "  版本 " << manifest->version << "  "
          << manifest->files.size() << " 个文件  " << install.elapsedMillis() << " ms\n";
    } else {
      out << "  · " << code << " 随包版本已就位";
      if (const auto version = core::PackInstaller::installedVersion(language))
        out << "(版本 " << *version << ")";
      out << '\n';
    }
  }
  if (failures > 0) {
    out << "\n" << failures << " 个语种的词库安装失败。\n";
    return false;
  }
  out << "\n随包词库都已就位。\n";
  return true;
}

bool runProbeVerify(std::span<const std::string> args, std::ostream& out) {
  const auto file = args.empty() || args[0].starts_with("--")
                        ? core::ProbeGate::defaultURL(TOLV_ENGINE_TOOLS_SOURCE, 4)
                        : std::optional<std::filesystem::path>(args[0]);
  std::error_code error;
  if (!file || !std::filesystem::exists(*file, error)) {
    out << "✗ 找不到金样文件;用 TOLV_PROBES 指定,或作为第一个参数传入\n";
    return false;
  }
  out << "== 跨端探针金样门控 ==\n"
      << "金样:" << file->string() << '\n';
  const auto loaded = core::ProbeGate::load(*file);
  if (!loaded) {
    out << "✗ " << loaded.error().description() << '\n';
    return false;
  }
  std::set<std::string> codes;
  for (const auto language : core::TolvEdition::current().languages()) codes.emplace(languageCode(language));
  const auto kept = core::ProbeGate::probesForEdition(loaded.value(), codes);
  if (!kept) {
    out << "✗ " << kept.error().description() << '\n';
    return false;
  }
  out << "输入 " << loaded.value().size() << " 条，本发行版执行 " << kept.value().size() << " 条\n";
  const auto verdict = core::ProbeGate::verify(kept.value());
  out << verdict.summary() << '\n';
  if (!verdict.missing.empty()) {
    std::string missing;
    for (const auto& code : verdict.missing) missing += (missing.empty() ? "" : ", ") + code;
    out << "  △ 未安装而跳过的语种:" << missing << " —— 先跑 TolvType --install-packs\n";
  }
  for (const auto& line : verdict.diffs) out << line << '\n';
  if (verdict.fail > 0 || verdict.skip > 0 || verdict.pass != kept.value().size()) return false;
  out << "\n探针门控通过。\n";
  return true;
}

}  // namespace tolv::app::InputSourceInstaller
