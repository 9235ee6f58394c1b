/*
 * Sorts error texts into kinds by whole text, prefix or suffix, the first match deciding.
 */
#include "certified/zh_prediction/prediction_error.h"

#include <string_view>
#include <utility>

#include "certified/zh_prediction/check.h"

namespace ime::zh_prediction {

PredictionError PredictionError::internal(std::string text) {
  // The view reads the characters of `text`, so `text` is moved only in the returns, after the
  // tests.
  const std::string_view view = text;
  if (view == kCancelled) return {Kind::kCancelled, {}};
  if (view == "invalid_evidence_target" || view == "invalid_static_word_target")
    return {Kind::kInvalidTarget, std::move(text)};
  if (view.starts_with("budget_exceeded") || view.starts_with("resource_") || view.ends_with("_overflow"))
    return {Kind::kResourceLimit, std::move(text)};
  return {Kind::kInternal, std::move(text)};
}

}  // namespace ime::zh_prediction
