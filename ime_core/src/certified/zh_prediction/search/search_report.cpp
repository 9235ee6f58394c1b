/*
 * Maps outcomes to fixed names and sorts a failure text into the outcome that ends a search.
 */
#include "certified/zh_prediction/search/search_report.h"

#include "certified/zh_prediction/check.h"

namespace ime::zh_prediction::search {

std::string_view outcome_name(Outcome outcome) {
  switch (outcome) {
    case Outcome::kRunning:
      return "running";
    case Outcome::kComplete:
      return "complete";
    case Outcome::kBudgetExceeded:
      return "budget_exceeded";
    case Outcome::kCancelled:
      return "cancelled";
    case Outcome::kNumericallyUnproven:
      return "numerically_unproven";
    case Outcome::kFailed:
      return "failed";
  }
  return "failed";
}

Outcome outcome_of_failure(std::string_view failure) {
  // Cancellation must match the whole text, the budget marker only its start, and the unproven
  // marker may sit anywhere. A text starting with "budget_exceeded" that also contains
  // "numerically_unproven" therefore counts as budget exceeded.
  if (failure == kCancelled) return Outcome::kCancelled;
  if (failure.starts_with("budget_exceeded")) return Outcome::kBudgetExceeded;
  if (failure.find("numerically_unproven") != std::string_view::npos) return Outcome::kNumericallyUnproven;
  return Outcome::kFailed;
}

}  // namespace ime::zh_prediction::search
