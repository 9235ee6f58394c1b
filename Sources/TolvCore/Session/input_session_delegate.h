#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "TolvCore/Base/commit_mode.h"
#include "TolvCore/Engine/candidate.h"
#include "TolvCore/Session/index_range.h"

namespace tolv::core {

class InputSession;

// Cuts a candidate list into the pages the candidate window will show.
using CandidatePagePlanner =
    std::function<std::vector<IndexRange>(const std::vector<Candidate>&, CandidateSource)>;

// The input-method controller as the session sees it: it shows the lists the
// session publishes and measures their pages with the real fonts. Main thread.
class InputSessionDelegate {
 public:
  virtual ~InputSessionDelegate() = default;

  // A planner the session may use later for lists of this commit mode; none
  // when pages cannot be planned ahead.
  virtual std::optional<CandidatePagePlanner> pagePlanner(InputSession& session, CommitMode mode) = 0;
  // The pages of `candidates`, at most 9 candidates each.
  virtual std::vector<IndexRange> pageRanges(InputSession& session, const std::vector<Candidate>& candidates,
                                             CandidateSource source, CommitMode mode) = 0;
  // The visible candidates changed; `selectedIndex` counts within them.
  virtual void sessionDidUpdateCandidates(InputSession& session, const std::vector<Candidate>& candidates,
                                          CandidateSource source, CommitMode mode,
                                          std::optional<int> selectedIndex, bool expanded) = 0;
};

}  // namespace tolv::core
