/*
 * Keeps one process-wide pointer to the menu presenter in use, never deleted here, which install
 * swaps and current reads.
 */
#include "TolvType/CandidatePanel/candidate_menu_presenter.h"

#include <utility>

namespace tolv::app {
namespace {

CandidateMenuPresenter* installed = nullptr;

}  // namespace

CandidateMenuPresenter* CandidateMenuPresenter::current() { return installed; }

CandidateMenuPresenter* CandidateMenuPresenter::install(CandidateMenuPresenter* presenter) {
  return std::exchange(installed, presenter);
}

}  // namespace tolv::app
