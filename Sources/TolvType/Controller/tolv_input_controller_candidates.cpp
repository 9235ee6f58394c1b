// Candidate panel wiring: the controller as the session's delegate measures
// pages with the one candidate panel, shows the session's lists at the caret
// and hands the panel's clicks back to the session, tied to the key revision
// and the presentation they were made for.
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Foundation/log.h"
#include "TolvCore/Session/input_session.h"
#include "TolvType/CandidatePanel/candidate_content_view.h"
#include "TolvType/CandidatePanel/candidate_scroll_view.h"
#include "TolvType/Controller/imk_client_adapter.h"
#include "TolvType/Controller/tolv_input_controller.h"
#include "TolvType/Controller/tolv_input_controller_p.h"
#include "TolvType/Hud/hint_bar.h"

namespace tolv::app {

using core::Candidate;
using core::CandidateSource;
using core::IndexRange;
using core::Log;

namespace {

std::size_t characterCount(const std::string& utf8) {
  return static_cast<std::size_t>(QString::fromStdString(utf8).toUcs4().size());
}

// The page that holds `pageStart`, and how many pages there are.
std::pair<int, int> pagePosition(const std::vector<IndexRange>& ranges, int pageStart) {
  int index = 0;
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    if (ranges[i].contains(pageStart)) index = static_cast<int>(i);
  }
  return {index, std::max<int>(1, static_cast<int>(ranges.size()))};
}

}  // namespace

bool TolvInputController::delegateMayAct() const {
  return isActive_ && isOwning() && hasNormalEditingTarget_ && hasUsableClient();
}

std::optional<core::CandidatePagePlanner> TolvInputController::pagePlanner(core::CommitMode mode) {
  if (!delegateMayAct() || isSecure()) return std::nullopt;
  const std::uint64_t revision = session_->keyRevision();
  const auto adapter = adapter_;
  auto plan = env_.candidatePanel->capturePagePlan(language_, mode,
                                                   session_->grabbedIndex().value_or(session_->pageStart()),
                                                   session_->candidateHasMore(), adapter.get());
  if (plan == nullptr || session_->keyRevision() != revision || !delegateMayAct() || isSecure() ||
      adapter_ != adapter) {
    return std::nullopt;
  }
  scheduledPagePlan_ = plan;
  return [plan](const std::vector<Candidate>& candidates, CandidateSource source) {
    CandidateContentView view;
    return plan->measure(candidates, source, view);
  };
}

std::vector<IndexRange> TolvInputController::pageRanges(const std::vector<Candidate>& candidates,
                                                        CandidateSource source, core::CommitMode mode) {
  scheduledPagePlan_.reset();
  if (!delegateMayAct() || isSecure() || candidates.empty()) return {};
  return env_.candidatePanel->pageRanges(candidates, source, language_, mode,
                                         session_->grabbedIndex().value_or(session_->pageStart()),
                                         session_->candidateHasMore(), session_->expanded(), adapter_.get());
}

void TolvInputController::showCandidates(const std::vector<Candidate>& candidates, CandidateSource source,
                                         core::CommitMode mode, std::optional<int> selectedIndex,
                                         bool expanded) {
  if (!delegateMayAct()) return;
  if (candidates.empty() || isSecure()) {
    hideCandidatePanel();
    return;
  }
  const std::uint64_t presentation = session_->candidatePresentationID();
  installPanelCallbacks(presentation);

  auto plan = std::move(scheduledPagePlan_);
  scheduledPagePlan_.reset();
  // A plan made for another list is no measurement of this one.
  if (plan != nullptr && (!plan->width || plan->source != source || plan->pool != session_->candidates())) {
    plan.reset();
  }
  const auto [pageIndex, pageCount] = pagePosition(session_->candidatePageRanges(), session_->pageStart());
  CandidatePanel::Presentation list{.candidates = candidates,
                                    .selectedIndex = selectedIndex,
                                    .language = language_,
                                    .source = source,
                                    .mode = mode,
                                    .expanded = expanded,
                                    .pageIndex = pageIndex,
                                    .pageCount = pageCount,
                                    .hasMore = session_->candidateHasMore(),
                                    .queryID = std::nullopt};
  CandidatePanel& panel = *env_.candidatePanel;
  panel.show(list, plan.get(), adapter_.get());
  session_->updateCandidateLayout(panel.content().candidateFrames(), panel.usesVerticalList(), presentation);
}

void TolvInputController::installPanelCallbacks(std::uint64_t presentation) {
  auto weak = weakSelf();
  std::weak_ptr<core::InputSession> weakSession = session_;
  // The controller and session still there, and the controller still owning
  // its usable, normal, active client; `secureAllowed` skips the check of
  // secure input.
  const auto reach = [weak, weakSession](bool secureAllowed) -> TolvInputController* {
    auto* self = Anchor::resolve(weak);
    auto session = weakSession.lock();
    if (self == nullptr || session == nullptr || session != self->session_ || !self->delegateMayAct())
      return nullptr;
    if (!secureAllowed && self->isSecure()) return nullptr;
    return self;
  };
  auto& state = env_.candidatePanel->content().state();
  state.canInteract = [reach, presentation] {
    auto* self = reach(true);
    return self != nullptr && self->session_->canInteractWithPresentation(presentation);
  };
  state.onSelect = [reach, presentation](int index) {
    if (auto* self = reach(false)) self->session_->selectCandidate(index, presentation);
  };
  state.onUnlearn = [reach, presentation](int index) {
    auto* self = reach(false);
    if (self == nullptr) return;
    const auto word = self->session_->unlearn(index, presentation);
    if (!word) return;
    self->env_.hintBar->flash(core::L10n::t("candidate.unlearn.item", *word), std::nullopt,
                              self->env_.candidatePanel->caretAnchor(self->adapter_.get()));
    Log::info(Log::Category::engine, "unlearn 已生效(" + std::to_string(characterCount(*word)) + " 字)");
  };
  state.onExpand = [reach, presentation] {
    auto* self = reach(false);
    if (self != nullptr && self->session_->canInteractWithPresentation(presentation)) {
      self->session_->setExpanded(!self->session_->expanded());
    }
  };
  const auto page = [reach, presentation](bool next) {
    if (auto* self = reach(false)) self->session_->pageCandidates(next, presentation);
  };
  env_.candidatePanel->onPage = page;
  env_.candidatePanel->scrollView().onPage = page;
}

}  // namespace tolv::app
