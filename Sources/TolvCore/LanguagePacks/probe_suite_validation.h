#pragma once

#include <array>
#include <cstddef>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "TolvCore/Base/result.h"
#include "TolvCore/LanguagePacks/probe_suite.h"

// The check that a probe suite asks exactly the queries the product is
// verified against.
namespace tolv::core::ProbeGate {

inline constexpr std::array<std::string_view, 4> knownOps{"complete", "predict", "correct", "zh_convert"};

// How many queries (probes other than whole-sentence conversions) a
// language's probes hold, and the digest of those queries.
struct Baseline {
  std::string_view lang;
  std::size_t count;
  std::string_view sha256;
};
// The one suite the product is verified against, per language.
std::span<const Baseline> baselines();

// Chinese key strings the suite must hold as conversions.
inline constexpr std::array<std::string_view, 9> requiredChineseConversions{"nihaoshijie",
                                                                            "womenzuotianquletushuguan",
                                                                            "zhongguorenmin",
                                                                            "shurufazhendehaoyong",
                                                                            "xie'an",
                                                                            "tashuodemeicuo",
                                                                            "hgo",
                                                                            "nhaoma",
                                                                            "nihaov"};

// The languages of the Mongolian edition's suite.
inline const std::set<std::string> mongolianEditionLanguages{"mn_cyrl", "mvf", "zh"};

// Checks the whole suite against the baselines, then keeps the probes of
// `languages` in suite order.
Result<std::vector<Probe>, LoadError> probesForEdition(std::span<const Probe> probes,
                                                       const std::set<std::string>& languages);

// The digest of a language's queries ("op" NUL "arg" NUL each): sorted by
// bytes, hashed back to back, as 64 lower-case hex digits.
std::string suiteDigest(std::vector<std::string> queries);

}  // namespace tolv::core::ProbeGate
