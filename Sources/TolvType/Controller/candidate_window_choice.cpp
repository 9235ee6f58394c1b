/*
 * The order of the early returns is the rule: a host that shows no lists gets the own window even
 * when caretOnScreen is false, and mvf outranks a desktopPanel choice.
 */
#include "TolvType/Controller/candidate_window_choice.h"

namespace tolv::app {

bool showsCandidatesInOwnWindow(const CandidateWindowSituation& situation) {
  if (!situation.hostShowsLists) return true;
  if (!situation.ownWindowMayShow || !situation.caretOnScreen) return false;
  if (situation.language == core::Language::mvf || situation.skin != core::CandidateSkin::paper) return true;
  switch (situation.choice) {
    case core::CandidateWindow::desktopPanel:
      return false;
    case core::CandidateWindow::ownWindow:
      return true;
    case core::CandidateWindow::automatic:
      break;
  }
  return !situation.waylandSession && !situation.hostPanelPreferred;
}

}  // namespace tolv::app
