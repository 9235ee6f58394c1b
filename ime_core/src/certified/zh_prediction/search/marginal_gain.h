#pragma once

#include <span>

#include "certified/zh_prediction/scaled/interval.h"
#include "certified/zh_prediction/search/search_report.h"

namespace ime::zh_prediction::search {

// What offering the candidate adds to the accepted ones: the share of its
// mass not already taken by the shortest accepted surfaces extending it,
// times the characters it adds beyond the longest accepted surface it
// extends. Clamped at zero, so an accepted surface gains nothing.
scaled::Interval marginal_gain(const Candidate& candidate, std::span<const Candidate> accepted);

}  // namespace ime::zh_prediction::search
