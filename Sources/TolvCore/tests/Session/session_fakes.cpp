#include "TolvCore/tests/Session/session_fakes.h"

#include <algorithm>

#include "TolvCore/Engine/engine_query_token.h"

namespace tolv::core::testing {

namespace {

std::vector<Candidate> rows(const std::map<std::string, std::vector<std::string>>& table,
                            std::string_view input, std::uint32_t topk) {
  std::vector<Candidate> found;
  const auto entry = table.find(std::string(input));
  if (entry == table.end()) return found;
  for (const auto& word : entry->second) {
    if (found.size() == topk) break;
    found.push_back(engineCandidate(word));
  }
  return found;
}

}  // namespace

Candidate engineCandidate(std::string word) {
  return Candidate(std::move(word), 1.0, -1, std::nullopt, std::nullopt, CandidateOrigin::engine(),
                   std::nullopt, std::nullopt);
}

std::vector<Candidate> FakeCandidateEngine::complete(std::string_view input,
                                                     std::span<const std::string> context,
                                                     std::uint32_t topk) {
  ++completeCalls;
  lastContext.assign(context.begin(), context.end());
  if (duringQuery) duringQuery();
  return rows(completions, input, topk);
}

std::vector<Candidate> FakeCandidateEngine::correct(std::string_view input, std::span<const std::string>,
                                                    std::uint32_t topk,
                                                    const EngineQueryToken* cancellation) {
  ++correctCalls;
  if (cancellation != nullptr && cancellation->isCancelled()) ++cancelledCorrections;
  return rows(corrections, input, topk);
}

std::vector<Candidate> FakeCandidateEngine::predict(std::span<const std::string> context,
                                                    std::uint32_t topk) {
  lastContext.assign(context.begin(), context.end());
  std::vector<Candidate> found;
  for (const auto& word : predictions) {
    if (found.size() == topk) break;
    found.push_back(engineCandidate(word));
  }
  return found;
}

Result<ChineseQueryPage, ChineseQueryError> FakeCandidateEngine::zhAnalyze(
    const ChineseAnalysisRequest& request, const std::optional<ChineseModelIdentity>& expectedModel,
    const EngineQueryToken* cancellation) {
  chineseDemands.push_back({request.keys, request.desiredCount, expectedModel});
  if (duringQuery) duringQuery();
  if (cancellation && cancellation->isCancelled()) return ChineseQueryError(QueryCancellation{});
  if (chineseFailure) return ChineseQueryError(*chineseFailure);
  if (!model) return ChineseQueryError(ChineseQueryFailure::unavailable);
  if (expectedModel && expectedModel != model) return ChineseQueryError(ChineseQueryFailure::staleModel);
  const auto entry = chineseRows.find(request.keys);
  const std::vector<std::string> none;
  const auto& words = entry == chineseRows.end() ? none : entry->second;
  std::vector<Candidate> rows;
  for (const auto& row : words) {
    if (static_cast<std::int64_t>(rows.size()) == request.desiredCount) break;
    const auto slash = row.find('/');
    Candidate candidate = engineCandidate(row.substr(0, slash));
    candidate.consumed = slash == std::string::npos ? static_cast<std::int64_t>(request.keys.size())
                                                    : std::stoll(row.substr(slash + 1));
    candidate.chineseSource = ChineseRowSource::native;
    rows.push_back(std::move(candidate));
  }
  const bool hasMore = static_cast<std::int64_t>(words.size()) > request.desiredCount;
  ChineseComposition composition{request.keys,
                                 {{0, static_cast<std::int64_t>(request.keys.size()),
                                   ChineseComposition::Span::Kind::raw, request.keys}}};
  return ChineseQueryPage(std::move(rows), {}, {}, std::move(composition), hasMore, *model);
}

bool ScriptedQueryExecutor::runNext() {
  if (queued_.empty()) return false;
  auto [work, completion] = std::move(queued_.front());
  queued_.pop_front();
  mainQueue_.post(
      [completion = std::move(completion), result = work()]() mutable { completion(std::move(result)); });
  return true;
}

std::optional<CandidatePagePlanner> RecordingSessionDelegate::pagePlanner(InputSession&, CommitMode) {
  ++pagePlannerRequests;
  if (duringPagePlanner) duringPagePlanner();
  return std::nullopt;
}

std::vector<IndexRange> RecordingSessionDelegate::pageRanges(InputSession&,
                                                             const std::vector<Candidate>& candidates,
                                                             CandidateSource, CommitMode) {
  std::vector<IndexRange> pages;
  for (int lower = 0; lower < static_cast<int>(candidates.size()); lower += pageSize) {
    pages.push_back({lower, std::min<int>(lower + pageSize, static_cast<int>(candidates.size()))});
  }
  return pages;
}

void RecordingSessionDelegate::sessionDidUpdateCandidates(InputSession&,
                                                          const std::vector<Candidate>& candidates,
                                                          CandidateSource source, CommitMode,
                                                          std::optional<int> selectedIndex, bool) {
  Update update{{}, source, selectedIndex};
  for (const auto& candidate : candidates) update.words.push_back(candidate.word);
  updates.push_back(std::move(update));
}

}  // namespace tolv::core::testing
