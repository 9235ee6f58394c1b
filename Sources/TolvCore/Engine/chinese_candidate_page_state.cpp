/*
 * Merges a further page of a running query into the rows already offered. The checks run before
 * any change, then the page's rows are filtered by canonical word, and the page is stored last as
 * the base for the next call.
 */
#include "TolvCore/Engine/chinese_candidate_page_state.h"

#include <algorithm>
#include <string>
#include <unordered_set>

#include "TolvCore/Base/canonical_form.h"

namespace tolv::core {
namespace {

// Whether `longer` begins with all of `prefix`.
template <class T>
bool startsWith(const std::vector<T>& longer, const std::vector<T>& prefix) {
  return longer.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), longer.begin());
}

}  // namespace

Result<void, ChineseQueryFailure> ChineseCandidatePageState::append(const ChineseQueryPage& page) {
  if (page.model != native.model) return ChineseQueryFailure::staleModel;
  if (page.composition != native.composition) return ChineseQueryFailure::changedPrefix;
  if (!startsWith(page.candidates, native.candidates)) return ChineseQueryFailure::changedPrefix;
  if (!startsWith(page.metadata, native.metadata)) return ChineseQueryFailure::changedPrefix;

  // A calculation result does not hide an equal engine row.
  std::unordered_set<std::string> offered;
  for (const Candidate& row : merged) {
    if (row.origin.kind() != CandidateOrigin::Kind::calculation) offered.insert(canonicalForm(row.word));
  }
  // The set grows as rows are taken, so two rows of this page with the same canonical form add one
  // merged row, the earlier of the two.
  for (const Candidate& candidate : page.candidates) {
    if (offered.insert(canonicalForm(candidate.word)).second) merged.push_back(candidate);
  }
  native = page;
  return {};
}

}  // namespace tolv::core
