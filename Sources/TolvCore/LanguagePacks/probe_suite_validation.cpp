/*
 * Accepts a probe suite only when its queries match, language by language, the counts and digests
 * in kBaselines, then cuts it down to the wanted languages. probesForEdition compares the sets of
 * languages first, then sends each language's probes through checkGroup and stops at the first
 * error. Changing a query therefore means changing its language's baseline too, while the expected
 * results in top enter no digest and are only limited in number.
 */
#include "TolvCore/LanguagePacks/probe_suite_validation.h"

#include <algorithm>
#include <map>

#include "TolvCore/Foundation/sha256_hasher.h"

namespace tolv::core::ProbeGate {
namespace {

// The digests of the queries of evaluation/crossplat_probes.jsonl.
constexpr std::array<Baseline, 6> kBaselines{{
    {"bo", 32, "e98c0ddb30f081759ccbcc8bc7a5cd98ca3c60afecbd4afc4a704d9c43bd96bf"},
    {"kk_arab", 32, "37af1c387d20c76bc521993fa3f74deef3093402872313dbe874b35c513b1dac"},
    {"mn_cyrl", 32, "6836b9e05e60238e5f7c5f2cc9347929b58b210b56c0b2cb81aa70be4df71e23"},
    {"mvf", 37, "179d40f26126093e0e4a390d7abff1dd11235ab68ecaa119bdb153c42322c922"},
    {"ug", 31, "60e64b3323870834a795aff7c424b260d48de41cd864f8b002682d99b4075484"},
    {"zh", 35, "468485f98ded8d1eccddc7838e47deba5170ae412ef0a794fc6512104d401e1a"},
}};

LoadError invalid(std::string message) { return {LoadError::Case::invalidSuite, std::move(message)}; }

template <class Strings>
std::string sortedList(const Strings& texts) {
  std::vector<std::string> sorted(texts.begin(), texts.end());
  std::ranges::sort(sorted);
  return quotedList(sorted);
}

bool isKnownOp(std::string_view op) { return std::ranges::find(knownOps, op) != knownOps.end(); }

// The probes of one language against its baseline; the first fault found.
Result<void, LoadError> checkGroup(const Baseline& baseline, std::span<const Probe* const> probes) {
  std::set<std::string> queries;
  std::set<std::string> conversions;
  for (const Probe* probe : probes) {
    const std::string asked = probe->lang + " " + probe->op + "(" + probe->arg + ")";
    // NUL ends both parts of a query in the digest's input, so an argument holding one would blur
    // where the parts end.
    if (!isKnownOp(probe->op) || probe->arg.empty() || probe->arg.find('\0') != std::string::npos ||
        probe->top.size() > 5) {
      return invalid("查询格式有误：" + asked);
    }
    if (probe->op == "zh_convert") {
      // Whole-sentence conversions are not queries: the suite may change
      // them without touching the baseline, as long as the required ones
      // stay.
      if (probe->lang != "zh" || !conversions.insert(probe->arg).second) {
        return invalid("整句查询的语种有误或键串重复：" + probe->lang + " " + probe->arg);
      }
      continue;
    }
    // Appending the char '\0' adds a real byte, where the literal "\0" would add nothing:
    // "predict" with "ab" gives 7 + 1 + 2 + 1 = 11 bytes.
    std::string query = probe->op + '\0' + probe->arg + '\0';
    if (!queries.insert(std::move(query)).second) return invalid("重复查询：" + asked);
  }
  // The count is compared first, so a group of the wrong size is turned down without hashing.
  if (queries.size() != baseline.count || suiteDigest({queries.begin(), queries.end()}) != baseline.sha256) {
    return invalid(std::string(baseline.lang) + " 基线应包含指定的 " + std::to_string(baseline.count) +
                   " 项查询");
  }
  if (baseline.lang == "zh") {
    std::vector<std::string> missing;
    for (const std::string_view keys : requiredChineseConversions) {
      if (!conversions.contains(std::string(keys))) missing.emplace_back(keys);
    }
    if (!missing.empty()) return invalid("缺少中文整句查询：" + sortedList(missing));
  }
  return {};
}

}  // namespace

std::span<const Baseline> baselines() { return kBaselines; }

// Sorting its own copy makes the digest independent of the order of the probes in the suite.
std::string suiteDigest(std::vector<std::string> queries) {
  // std::string compares as unsigned bytes, a prefix first.
  std::ranges::sort(queries);
  Sha256Hasher hasher;
  for (const std::string& query : queries) hasher.update(query);
  return hasher.finishHex();
}

Result<std::vector<Probe>, LoadError> probesForEdition(std::span<const Probe> probes,
                                                       const std::set<std::string>& languages) {
  std::map<std::string, std::vector<const Probe*>> groups;
  for (const Probe& probe : probes) groups[probe.lang].push_back(&probe);
  std::set<std::string> suiteLanguages;
  for (const auto& group : groups) suiteLanguages.insert(group.first);
  std::set<std::string> baselineLanguages;
  for (const Baseline& baseline : kBaselines) baselineLanguages.emplace(baseline.lang);

  const bool editionKnown = languages == baselineLanguages || languages == mongolianEditionLanguages;
  // A suite of all baseline languages also serves the smaller edition, and its other languages are
  // still checked before they are dropped. The reverse fails: a suite of only mn_cyrl, mvf and zh
  // is refused when all six languages are wanted.
  if (!editionKnown || (suiteLanguages != baselineLanguages && suiteLanguages != languages)) {
    return invalid("语种集合不完整：" + sortedList(suiteLanguages));
  }
  for (const auto& [lang, group] : groups) {
    // The find cannot miss, since the test above admits only languages that have a baseline. A
    // language added to mongolianEditionLanguages needs an entry in kBaselines first, or this
    // would dereference the end.
    const auto baseline = std::ranges::find(kBaselines, lang, &Baseline::lang);
    TOLV_TRY(checkGroup(*baseline, group));
  }
  std::vector<Probe> kept;
  // Walks the original probes, not the groups, because the map orders by language and would lose
  // the suite's order.
  for (const Probe& probe : probes) {
    if (languages.contains(probe.lang)) kept.push_back(probe);
  }
  return kept;
}

}  // namespace tolv::core::ProbeGate
