#pragma once

#include <string>
#include <vector>

namespace tolv::platform {

// A candidate list as a host shows it in a candidate window of its own (the
// desktop's candidate panel) in place of the input method's. The host shows
// one page at a time: the page of `pageSize` rows that holds `cursor`.
struct HostCandidateList {
  // Every candidate of the list, as shown, in UTF-8; the rows around the
  // shown page tell the host whether there are pages before and after it.
  std::vector<std::string> candidates;
  // The label of each row of a page, from its first row; an empty label
  // leaves the row's label to the host.
  std::vector<std::string> labels;
  int pageSize = 9;
  int cursor = 0;
  // Whether the row at `cursor` shows highlighted.
  bool cursorVisible = false;
  // A column rather than a row.
  bool vertical = false;
  // More rows can come after the last of `candidates` (the next page turns
  // even from the last page shown).
  bool hasMore = false;

  friend bool operator==(const HostCandidateList&, const HostCandidateList&) = default;
};

// What the user did in the host's candidate window.
struct HostCandidateAction {
  enum class Kind { pagePrevious, pageNext, cursorPrevious, cursorNext, choose };

  Kind kind = Kind::choose;
  // choose: the row of the shown page, from 0.
  int row = 0;

  friend bool operator==(const HostCandidateAction&, const HostCandidateAction&) = default;
};

}  // namespace tolv::platform
