/*
 * Runs three command-line checks of the engines and their packs, each printing a report on a
 * stream and returning whether it passed. A query needs the pack in place, then borrows the engine
 * from the shared registry through a callback, and reads load times and cache state only after
 * that call. The pack check and the probe check start from the packs' root folder instead. A stage
 * that fails ends its run early, except that the pack check goes through all its languages before
 * it answers.
 */
#include "TolvType/Controller/engine_tools.h"

#include <chrono>
#include <cstdio>
#include <set>

#include "Platform/Bundle/bundle.h"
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

// Starts counting when it is constructed, so it must be declared right before the work it
// measures. The cast drops fractions: 12.9 ms reads as 12.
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
    // Sixteen bytes hold the longest result: U+, eight hex digits of a 32-bit value and the
    // terminating zero make eleven.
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

// Chooses the engine call by language and by whether there is a prefix. Only the Chinese calls can
// give an error text; for the other languages an empty list is the sole sign that nothing came
// back.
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
  // Corrections are a fallback and are never mixed with completions: a single completion keeps
  // correct from being called.
  if (candidates.empty()) candidates = engine.correct(input, {}, kQueryCount);
  return candidates;
}

// Whether the language has a pack where the engines read it in place.
bool ensurePack(Language language, core::EngineRegistry& registry, std::ostream& out) {
  if (registry.isPackInstalled(language)) return true;
  out << "✗ " << languageCode(language)
      << " 没有词库:" << (core::EngineRegistry::packsRoot() / languageCode(language)).string() << '\n';
  return false;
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
  const auto registry = core::EngineRegistry::shared();
  if (!ensurePack(*language, *registry, out)) return false;

  const Stopwatch total;
  // Two results are nested: the outer one is empty when the registry had no engine to lend, the
  // inner one carries the query's own error. Both are tested, in that order, before the candidates
  // are read.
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
  // Both branches open the bracket that the cache line closes, so a language with no recorded load
  // still prints a balanced line.
  if (const auto load = loads.find(*language); load != loads.end()) {
    out << " (其中装载 " << load->second << " ms";
  } else {
    out << " (";
  }
  out << " 缓存 core=" << (caches.core ? "命中" : "无") << (caches.translit ? " translit=命中" : "") << ")\n";
  for (std::size_t i = 0; i < candidates.size(); ++i) out << candidateLine(i + 1, candidates[i]) << '\n';
  // A query that ran but found nothing counts as a failure too.
  return !candidates.empty();
}

bool runInstallPacks(std::ostream& out) {
  // The build installs the packs into the bundle, where they are read in
  // place: what is left to do is to check that each one is whole.
  out << "== 核对随包词库 ==\n";
  const auto bundle = platform::Bundle::main();
  const auto root = core::EngineRegistry::packsRoot();
  const auto languages = core::PackInstaller::bundledLanguages(*bundle);
  if (languages.empty()) {
    out << "△ 本程序包里没有词库:" << root.string() << '\n';
    return true;
  }
  out << "随包语种:" << joined(languages, ", ") << '\n' << "词库目录:" << root.string() << '\n';
  // Counted rather than returned at once, so that one run names each pack that does not match.
  std::size_t failures = 0;
  for (const auto language : languages) {
    const auto code = languageCode(language);
    const auto directory = root / code;
    const auto manifest = core::PackInstaller::readInstalledManifest(directory);
    // The order matters: the manifest is tested before it is dereferenced, and its digest before
    // it is passed on. A manifest without the archive digest counts as incomplete, as there is
    // nothing to match the folder against.
    if (!manifest || !manifest->bundledArchiveSha256 ||
        !core::PackInstaller::matches(manifest->metadata(), *manifest->bundledArchiveSha256, language,
                                      directory)) {
      out << "  ✗ " << code << ":词库不完整或与其清单不符\n";
      ++failures;
      continue;
    }
    out << "  ✓ " << code << "  版本 " << manifest->version << "  " << manifest->files.size() << " 个文件\n";
  }
  if (failures > 0) {
    out << "\n" << failures << " 个语种的随包词库不完整。\n";
    return false;
  }
  out << "\n随包词库都已就位。\n";
  return true;
}

bool runProbeVerify(std::span<const std::string> args, std::ostream& out) {
  // A first argument that begins with two dashes is taken for an option, not a path, and the
  // default location is used.
  const auto file = args.empty() || args[0].starts_with("--")
                        ? core::ProbeGate::defaultURL(TOLV_ENGINE_TOOLS_SOURCE, 4)
                        : std::optional<std::filesystem::path>(args[0]);
  // With an error code, exists does not throw on a path that cannot be examined; it answers false
  // and the file is reported as not found.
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
  const auto verdict = core::ProbeGate::verify(kept.value(), core::EngineRegistry::packsRoot());
  out << verdict.summary() << '\n';
  if (!verdict.missing.empty()) {
    std::string missing;
    for (const auto& code : verdict.missing) missing += (missing.empty() ? "" : ", ") + code;
    out << "  △ 没有词库而跳过的语种:" << missing << " —— 用 TolvType --install-packs 核对随包词库\n";
  }
  for (const auto& line : verdict.diffs) out << line << '\n';
  // Each kept probe must have passed. With 10 kept, 9 passed and 1 skipped fails, and so does 9
  // passed with no failure or skip counted, since the last test catches a probe that no counter
  // holds.
  if (verdict.fail > 0 || verdict.skip > 0 || verdict.pass != kept.value().size()) return false;
  out << "\n探针门控通过。\n";
  return true;
}

}  // namespace tolv::app::InputSourceInstaller
