#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "certified/zh_prediction/scaled/interval.h"

namespace ime::zh_prediction {

// One predicted word with its certified numbers.
struct PredictionCandidate {
  std::string word;                 // UTF-8
  std::vector<std::string> tokens;  // the word's tokens after the host text
  double score = 0.0;               // finite
  scaled::Interval probability;
  scaled::Interval utility;
  scaled::Interval marginal_gain;
};

// The result of a prediction: candidates in rank order, and whether a
// further word exists beyond them.
struct PredictionPage {
  std::vector<PredictionCandidate> candidates;
  bool has_more = false;
};

}  // namespace ime::zh_prediction
