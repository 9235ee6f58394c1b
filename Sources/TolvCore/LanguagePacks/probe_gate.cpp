/*
 * Replays recorded queries on the installed lexicons and compares the engine's words with the
 * expected ones. verify walks the probes in order, opens an engine when a language first needs
 * one, keeps it for later probes of that language and closes them all at the end. run maps a
 * probe's op to an engine call, and verify counts the outcome. Each probe raises exactly one of
 * pass, fail and skip, and each failure also adds a text to diffs.
 */
#include "TolvCore/LanguagePacks/probe_gate.h"

#include <cstdlib>
#include <map>
#include <system_error>

#include "TolvCore/Engine/candidate.h"
#include "TolvCore/Engine/engine_handle.h"
#include "TolvCore/LanguagePacks/probe_suite_validation.h"

namespace tolv::core::ProbeGate {
namespace {

namespace fs = std::filesystem;

// The candidate count asked of every query. Whole lists are compared, so a change here can make
// recorded expectations fail.
constexpr std::uint32_t kTop = 5;

std::vector<std::string> wordsOf(const std::vector<Candidate>& candidates) {
  std::vector<std::string> words;
  words.reserve(candidates.size());
  for (const Candidate& candidate : candidates) words.push_back(candidate.word);
  return words;
}

std::string mismatch(const Probe& probe, const std::vector<std::string>& answer) {
  return "✗ [" + probe.lang + "] " + probe.op + "(" + probe.arg + ")\n    期望 " + quotedList(probe.top) +
         "\n    实得 " + quotedList(answer);
}

}  // namespace

std::string Verdict::summary() const {
  return "探针比对:" + std::to_string(pass) + " 通过 / " + std::to_string(fail) + " 失败 / " +
         std::to_string(skip) + " 跳过(无词库)";
}

std::optional<fs::path> defaultURL(const fs::path& relativeTo, std::size_t levelsUp) {
  // A non-empty variable wins and is returned without checking that the file exists; an empty one
  // counts as unset.
  if (const char* named = std::getenv("TOLV_PROBES"); named != nullptr && *named != '\0')
    return fs::path(named);
  fs::path base = relativeTo;
  // Stops at the root however many levels are left: "/a/b" with 1 level gives "/a", with 5 it
  // gives "/". A trailing slash uses up one level, as the parent of "/a/b/" is "/a/b".
  for (std::size_t i = 0; i < levelsUp && base.has_relative_path(); ++i) base = base.parent_path();
  fs::path suite = base / "evaluation" / "crossplat_probes.jsonl";
  std::error_code ignored;
  // The error_code overload does not throw on a file system error; a path that cannot be examined
  // counts as not there.
  if (!fs::exists(suite, ignored)) return std::nullopt;
  return suite;
}

// Has three outcomes: an error when the query failed, an empty optional when the op is unknown,
// and otherwise the words, which may be an empty list.
Result<std::optional<std::vector<std::string>>, std::string> run(const Probe& probe,
                                                                 CandidateEngine& engine) {
  using Answer = std::optional<std::vector<std::string>>;
  if (probe.op == "complete") return Answer(wordsOf(engine.complete(probe.arg, {}, kTop)));
  if (probe.op == "predict") {
    // predict takes a sequence of context words; the probe's argument is its single element.
    const std::string context[] = {probe.arg};
    return Answer(wordsOf(engine.predict(context, kTop)));
  }
  if (probe.op == "correct") return Answer(wordsOf(engine.correct(probe.arg, {}, kTop)));
  if (probe.op == "zh_convert") {
    // The full keyboard (the layout's factory setting), no fuzzy pairs,
    // simplified characters, no context.
    const ChineseAnalysisRequest request{.keys = probe.arg,
                                         .layout = 0,
                                         .fuzzyMask = 0,
                                         .traditional = false,
                                         .context = {},
                                         .desiredCount = kTop,
                                         .charactersOnly = false,
                                         .syllableTopK = 0};
    auto page = engine.zhAnalyze(request, std::nullopt, nullptr);
    if (!page) return page.error().description();
    return Answer(wordsOf(page->candidates));
  }
  return Answer();
}

std::shared_ptr<EngineHandle> openEngine(Language language, const fs::path& root) {
  const fs::path directory = root / languageCode(language);
  std::error_code ignored;
  // Looks for the lexicon first, so a language that is not installed never reaches the engine.
  if (!fs::exists(EngineHandle::lexiconURL(language, directory), ignored)) return nullptr;
  // Unlike the installer's test open, this checks the checksum, may write auxiliary files and
  // loads the blocks at once.
  return EngineHandle::open(language, directory, /*skipChecksum=*/false, /*allowAuxWrite=*/true,
                            /*lazyBlobs=*/false);
}

Verdict verify(std::span<const Probe> probes, const fs::path& packsRoot) {
  Verdict verdict;
  std::map<std::string, std::shared_ptr<EngineHandle>> engines;
  for (const Probe& probe : probes) {
    const auto language = languageFrom(probe.lang);
    if (!language) {
      ++verdict.fail;
      verdict.diffs.push_back("✗ 金样出现本端不认识的语种: " + probe.lang);
      continue;
    }
    auto engine = engines.find(probe.lang);
    if (engine == engines.end()) {
      // Remembers a language whose engine did not open, so it is tried once: three probes of such
      // a language make one attempt, three skips and one entry in missing.
      if (verdict.missing.contains(probe.lang)) {
        ++verdict.skip;
        continue;
      }
      auto opened = openEngine(*language, packsRoot);
      if (!opened) {
        verdict.missing.insert(probe.lang);
        ++verdict.skip;
        continue;
      }
      engine = engines.emplace(probe.lang, std::move(opened)).first;
    }
    const auto answer = run(probe, *engine->second);
    if (!answer) {
      ++verdict.fail;
      verdict.diffs.push_back("✗ [" + probe.lang + "] " + probe.op + " 查询失败: " + answer.error());
    } else if (!answer->has_value()) {
      ++verdict.fail;
      verdict.diffs.push_back("✗ 未知 op: " + probe.op);
    } else if (**answer == probe.top) {
      ++verdict.pass;
    } else {
      ++verdict.fail;
      verdict.diffs.push_back(mismatch(probe, **answer));
    }
  }
  // No path leaves the loop above early, so every engine opened there is closed here.
  for (auto& [lang, engine] : engines) engine->close();
  return verdict;
}

}  // namespace tolv::core::ProbeGate
