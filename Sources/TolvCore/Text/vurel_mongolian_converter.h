#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "TolvCore/Text/vurel_rule_stats.h"

namespace tolv::platform {
class Bundle;
}

namespace tolv::core {

struct VurelRules;

// Rewrites traditional Mongolian that comes from outside the typing path (OCR,
// speech, translation of images and PDF pages) into standard form, through
// the two ordered rule lists shipped in the bundle's "rules" folder: the main
// rules, applied once each, then the post-processing rules, applied as a pass
// until a pass changes nothing, at most three passes. Rules never see a line
// feed, and a line longer than 512 UTF-16 units is converted in chunks cut
// after spaces, so no rule matches across a chunk.
//
// A loaded converter never changes and may be used from any thread.
class VurelMongolianConverter {
 public:
  using Stats = VurelRuleStats;

  static constexpr std::string_view kMainRulesName = "mongolian-vurel-to-standard-rules";
  static constexpr std::string_view kPostRulesName = "mongolian-post-processing-rules";

  // The text converted when it is not empty and `imeLang` is exactly "mvf";
  // otherwise the text as it is, without loading anything.
  static std::string normalizeUpstream(std::string_view text, std::string_view imeLang,
                                       const platform::Bundle& bundle);

  // The process's converter, loaded from `bundle` on first use; later callers
  // get the same one whatever bundle they pass, until evict().
  static std::shared_ptr<const VurelMongolianConverter> shared(const platform::Bundle& bundle);
  // A converter read from `bundle`'s "rules" folder, or from the top of its
  // resources. Never fails: a missing or unreadable file gives no rules.
  static std::shared_ptr<const VurelMongolianConverter> load(const platform::Bundle& bundle);
  // A converter from the two files' contents; none stands for a missing file.
  static std::shared_ptr<const VurelMongolianConverter> fromRuleFiles(
      std::optional<std::string_view> mainRules, std::optional<std::string_view> postRules);
  // Drops the process's converter; the next shared() reads the files again.
  static void evict();

  // Invalid UTF-8 in `text` comes back as U+FFFD.
  std::string convert(std::string_view text) const;
  const Stats& stats() const;

  ~VurelMongolianConverter();

 private:
  explicit VurelMongolianConverter(std::unique_ptr<const VurelRules> rules);

  std::unique_ptr<const VurelRules> rules_;
};

}  // namespace tolv::core
