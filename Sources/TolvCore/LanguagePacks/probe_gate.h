#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "TolvCore/Base/language.h"
#include "TolvCore/Base/result.h"
#include "TolvCore/LanguagePacks/probe_suite.h"

namespace tolv::core {
class CandidateEngine;
class EngineHandle;
}  // namespace tolv::core

// Checks that the engines of the installed language packs still give the
// probe suite's answers. Prints nothing: the verification mode does.
namespace tolv::core::ProbeGate {

struct Verdict {
  std::size_t pass = 0;
  std::size_t fail = 0;
  std::size_t skip = 0;
  std::vector<std::string> diffs;  // one per failed probe, in probe order
  std::set<std::string> missing;   // languages whose engine did not open

  // "探针比对:<pass> 通过 / <fail> 失败 / <skip> 跳过(无词库)"
  std::string summary() const;
};

// The suite to check: the file TOLV_PROBES names when it is set and not
// empty, whether or not it exists; otherwise
// "evaluation/crossplat_probes.jsonl" in `relativeTo` less its last
// `levelsUp` components, when that file exists.
std::optional<std::filesystem::path> defaultURL(const std::filesystem::path& relativeTo,
                                                std::size_t levelsUp);

// Runs every probe on the engine of its language's pack directory in
// `packsRoot`, opening each language at most once and closing them all
// before it returns. A language that does not open turns its probes into
// skips.
Verdict verify(std::span<const Probe> probes, const std::filesystem::path& packsRoot);

// The words the engine answers to one probe, in its order; none for an
// operation the gate does not know. Fails with the description of a failed
// Chinese conversion.
Result<std::optional<std::vector<std::string>>, std::string> run(const Probe& probe, CandidateEngine& engine);

// The engine of `language`'s pack directory under `root`, opened with the
// lexicon's checksum checked; none when there is no lexicon or it does not
// open.
std::shared_ptr<EngineHandle> openEngine(Language language, const std::filesystem::path& root);

}  // namespace tolv::core::ProbeGate
