/*
 * Builds query outcomes: the empty completed and cancelled ones are shared values, while each
 * failure is made anew from its error.
 */
#include "TolvCore/Engine/raw_query_result.h"

#include <utility>

namespace tolv::core {

RawQueryResult::RawQueryResult(std::vector<Candidate> candidates, CandidateSource source, Status status,
                               std::optional<ChineseQueryPage> chinesePage,
                               std::optional<ChineseQueryFailure> chineseFailure)
    : candidates(std::move(candidates)),
      source(source),
      status(std::move(status)),
      chinesePage(std::move(chinesePage)),
      chineseFailure(chineseFailure) {}

// Built on the first call and then shared by reference for the rest of the process, so a caller
// that wants to alter it needs a copy.
const RawQueryResult& RawQueryResult::empty() {
  static const RawQueryResult value({}, CandidateSource::none, Status::completed());
  return value;
}

const RawQueryResult& RawQueryResult::cancelled() {
  static const RawQueryResult value({}, CandidateSource::none, Status::cancelled());
  return value;
}

// No rows and no page are passed, so a failed result carries just the message and whatever failure
// the error names.
RawQueryResult RawQueryResult::failed(const ChineseQueryError& error) {
  return RawQueryResult({}, CandidateSource::none, Status::failed(error.description()), std::nullopt,
                        error.failure());
}

}  // namespace tolv::core
