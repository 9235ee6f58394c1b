#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/query_token.h"
#include "base/result.h"

namespace ime::zh_segmentation {

// A maximal stretch of a text whose characters are all Chinese characters or
// all not.
struct ClassRun {
  std::string_view text;
  bool chinese = false;
  friend bool operator==(const ClassRun&, const ClassRun&) = default;
};

// The runs of a text, in order; the token is checked before each character.
Result<std::vector<ClassRun>, QueryCancelled> class_runs_controlled(std::string_view text,
                                                                    const ImeQueryToken* token);

// The runs of a query's context texts, oldest first. A Chinese run that
// continues one at the end of the previous text joins it, since the texts
// were typed one after the other; empty texts do not break such a run.
Result<std::vector<std::string>, QueryCancelled> context_runs_controlled(std::span<const std::string> texts,
                                                                         const ImeQueryToken* token);

}  // namespace ime::zh_segmentation
