/*
 * Validates the syllable priors and derives from them the table of possible endings. Each proper
 * prefix of a syllable's spelling is expanded through the syllable table, and each expansion that
 * fits the syllable records its prior and the number of letters still missing.
 */
#include "chinese/zh_input_preview/input_prior.h"

#include <algorithm>
#include <cmath>

namespace ime::zh_input_preview {

Result<InputPrior> InputPrior::from_syllables(const pinyin::SyllableTable& table, std::vector<double> priors,
                                              const ImeQueryToken* token) {
  // Zero is allowed, being the logarithm of probability 1.
  const auto valid = [](double prior) { return std::isfinite(prior) && prior <= 0; };
  if (priors.size() != table.syllables().size() || !std::all_of(priors.begin(), priors.end(), valid))
    return fail("invalid input syllable prior");

  InputPrior prior;
  for (std::size_t sid = 0; sid < table.syllables().size(); ++sid) {
    const std::string_view canonical = table.syllable(static_cast<pinyin::Sid>(sid));
    for (const input_events::SourceForm& form : table.input_events().forms(static_cast<pinyin::Sid>(sid))) {
      const std::string_view spelling = form.text;
      if (form.kind != 0 || spelling.size() < 2) continue;
      if (cancelled(token)) return fail("cancelled");
      for (std::size_t length = 1; length < spelling.size(); ++length) {
        const std::string_view typed = spelling.substr(0, length);
        for (const std::string_view expansion : table.prefix_expansions(typed, pinyin::kLayoutFull)) {
          // An expansion of the same typed letters may belong to another syllable; it must begin
          // this one's canonical name or this spelling.
          if (!canonical.starts_with(expansion) && !spelling.starts_with(expansion)) continue;
          // Counted from the typed letters, not from the expansion: "zhang" after "zh" lacks 3.
          const Completion completion{priors[sid], spelling.size() - length};
          std::vector<Completion>& list = prior.completions[std::string(expansion)];
          if (std::find(list.begin(), list.end(), completion) == list.end()) list.push_back(completion);
        }
      }
    }
  }
  // Moved last, since the loop above still reads the priors.
  prior.syllable_priors = std::move(priors);
  return prior;
}

}  // namespace ime::zh_input_preview
