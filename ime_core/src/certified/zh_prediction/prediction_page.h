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

// The result of a prediction: candidates in rank order and the flag byte the
// C interface passes on.
struct PredictionPage {
  std::vector<PredictionCandidate> candidates;
  std::uint8_t flags = 0;
};

}  // namespace ime::zh_prediction
