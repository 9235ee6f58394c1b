/*
 * Builds fixed sample candidates that differ only in word and score and carry the engine's origin,
 * so previews need no running engine.
 */
#include "TolvType/CandidatePanel/candidate_preview_candidates.h"

#include <string>
#include <utility>

namespace tolv::app {
namespace {

core::Candidate sample(std::string word, double score) {
  return core::Candidate(std::move(word), score, -1, std::nullopt, std::nullopt,
                         core::CandidateOrigin::engine(), std::nullopt, std::nullopt);
}

}  // namespace

std::vector<core::Candidate> skinSampleCandidates() { return {sample("你们", 1.0), sample("柠檬", 0.9)}; }

std::vector<core::Candidate> livePreviewCandidates() {
  const char* words[] = {"你好", "Монгол", "བཀྲ་ཤིས", "ياخشى", "输入法", "Сайн", "ཐུགས་རྗེ", "رەھمەت", "Қазақ"};
  std::vector<core::Candidate> candidates;
  // Each word scores 0.01 less than the one before, from 1.0 down to 0.92 for the ninth, so list
  // order and score order agree.
  for (int i = 0; i < static_cast<int>(std::size(words)); ++i)
    candidates.push_back(sample(words[i], 1.0 - 0.01 * i));
  return candidates;
}

}  // namespace tolv::app
