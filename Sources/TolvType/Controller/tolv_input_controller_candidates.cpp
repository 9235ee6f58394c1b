// Candidate panel wiring: the controller as the session's delegate measures
// pages with the one candidate panel, shows the session's lists at the caret
// and hands the panel's clicks back to the session, tied to the key revision
// and the presentation they were made for. Where the host shows candidates
// itself (the desktop's panel), every page goes there instead, cut into the
// nine rows the digits choose from, with the pages around it so that the
// host's page arrows are right.
#include <chrono>
#include <string_view>
#include <utility>

#include "Platform/Scheduling/scheduler.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Foundation/log.h"
#include "TolvCore/Session/candidate_pagination.h"
#include "TolvCore/Session/input_session.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/CandidatePanel/candidate_content_view.h"
#include "TolvType/CandidatePanel/candidate_scroll_view.h"
#include "TolvType/Controller/candidate_window_choice.h"
#include "TolvType/Controller/imk_client_adapter.h"
#include "TolvType/Controller/tolv_input_controller.h"
#include "TolvType/Controller/tolv_input_controller_p.h"
#include "TolvType/Hud/hint_bar.h"
#include "TolvType/Kit/floating_windows.h"

namespace tolv::app {

using core::Candidate;
using core::CandidateSource;
using core::IndexRange;
using core::Log;

namespace {

// The row that stands for the candidates still to come.
constexpr std::string_view kMoreRows = "…";
// How long after the host turned the page its button may still go up: a
// slow click's press and release.
constexpr auto kPageTurnRelease = std::chrono::milliseconds(500);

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

// Pages of nine rows, as the host's window shows them.
std::vector<IndexRange> hostPages(const std::vector<Candidate>& candidates) {
  return core::CandidatePagination::countLimited(static_cast<int>(candidates.size()),
                                                 core::CandidatePagination::shortcutCapacity);
}

// Where the host's rows lie, for the session's arrow keys: one row, one
// column, or the expanded grid's rows of nine (the host's pages), in the
// candidate view's coordinates (y growing upwards).
std::vector<QRectF> hostRowFrames(int count, bool column, bool grid) {
  constexpr double kCell = 10;
  constexpr int kRow = core::CandidatePagination::shortcutCapacity;
  std::vector<QRectF> frames;
  for (int i = 0; i < count; ++i) {
    if (grid) {
      frames.emplace_back((i % kRow) * kCell, -(i / kRow) * kCell, kCell, kCell);
    } else if (column) {
      frames.emplace_back(0, -i * kCell, kCell, kCell);
    } else {
      frames.emplace_back(i * kCell, 0, kCell, kCell);
    }
  }
  return frames;
}

}  // namespace

bool TolvInputController::delegateMayAct() const {
  return isActive_ && isOwning() && hasNormalEditingTarget_ && hasUsableClient();
}

bool TolvInputController::showsOwnCandidateWindow() const {
  return showsCandidatesInOwnWindow({.choice = env_.settings->get(core::SettingsKey::candidateWindow),
                                     .language = language_,
                                     .skin = env_.settings->get(core::SettingsKey::skin),
                                     .hostShowsLists = hasUsableClient() && adapter_->showsCandidateLists(),
                                     .waylandSession = env_.waylandSession,
                                     .hostPanelPreferred = env_.hostPanelPreferred,
                                     .caretOnScreen = !hasUsableClient() || adapter_->reportsCaretOnScreen(),
                                     .ownWindowMayShow = floatingWindowsMayShow()});
}

std::optional<core::CandidatePagePlanner> TolvInputController::pagePlanner(core::CommitMode mode) {
  if (!delegateMayAct() || isSecure()) return std::nullopt;
  if (!showsOwnCandidateWindow())
    return [](const std::vector<Candidate>& candidates, CandidateSource) { return hostPages(candidates); };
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
  if (!showsOwnCandidateWindow()) return hostPages(candidates);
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
  if (!showsOwnCandidateWindow()) {
    showHostCandidates(candidates, selectedIndex, expanded, presentation);
    return;
  }
  hideHostCandidates();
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

void TolvInputController::showHostCandidates(const std::vector<Candidate>& candidates,
                                             std::optional<int> selectedIndex, bool expanded,
                                             std::uint64_t presentation) {
  env_.candidatePanel->hide();
  constexpr int kPage = core::CandidatePagination::shortcutCapacity;
  const auto& all = session_->candidates();
  const int count = static_cast<int>(candidates.size());
  // The shown page among the pages before and after it, so that the host
  // can tell whether there are more; on its own when it is no page of nine.
  std::vector<const Candidate*> rows;
  int firstShown = 0;
  const int start = session_->pageStart();
  const bool placed =
      !expanded && start % kPage == 0 && count <= kPage && start + count <= static_cast<int>(all.size());
  if (placed) {
    firstShown = start;
    for (int i = 0; i < start; ++i) rows.push_back(&all[static_cast<std::size_t>(i)]);
  }
  for (const auto& candidate : candidates) rows.push_back(&candidate);
  if (placed) {
    for (auto i = static_cast<std::size_t>(start + count); i < all.size(); ++i) rows.push_back(&all[i]);
  }

  // Traditional Mongolian words, turned to run across in a panel's text, list
  // one under the other in the order their columns would follow each other.
  const bool vertical =
      language_ == core::Language::mvf ||
      env_.settings->get(core::SettingsKey::candidateLayout) == core::CandidateLayout::vertical;
  platform::HostCandidateList list;
  list.pageSize = kPage;
  list.cursor = firstShown + selectedIndex.value_or(0);
  list.cursorVisible = selectedIndex.has_value();
  list.vertical = vertical;
  list.hasMore = session_->candidateHasMore();
  for (const auto* row : rows) list.candidates.push_back(row->displayText());
  // Rows not fetched yet can follow: a row beyond the last full page, never
  // shown, lets the host offer the next page, whose turn fetches them.
  if (session_->candidateHasMore() && list.candidates.size() % kPage == 0)
    list.candidates.emplace_back(kMoreRows);
  const int pageRow = list.cursor / kPage * kPage;
  for (int row = 0; row < kPage && pageRow + row < static_cast<int>(rows.size()); ++row) {
    const int shown = pageRow + row - firstShown;
    const auto number =
        rows[static_cast<std::size_t>(pageRow + row)]->shortcutNumber(row, shown == selectedIndex);
    list.labels.push_back(number ? std::to_string(*number) : std::string());
  }
  adapter_->showCandidateList(list);
  hostList_ = HostList{presentation, pageRow, firstShown, count, vertical};
  session_->updateCandidateLayout(hostRowFrames(count, vertical && !expanded, expanded),
                                  vertical && !expanded, presentation);
}

void TolvInputController::awaitReleaseOfPageTurn() {
  // GNOME's popup turns the page as its arrow is pressed and reports the
  // release as a click on whichever row the new page put under the pointer,
  // which is no choice.
  pageTurnReleasePending_ = true;
  const std::uint64_t turn = ++hostPageTurns_;
  env_.mainQueue->postAfter(kPageTurnRelease, [weak = weakSelf(), turn] {
    auto* self = Anchor::resolve(weak);
    if (self != nullptr && self->hostPageTurns_ == turn) self->pageTurnReleasePending_ = false;
  });
}

void TolvInputController::hideHostCandidates() {
  if (!hostList_) return;
  hostList_.reset();
  if (adapter_ != nullptr) adapter_->hideCandidateList();
}

void TolvInputController::candidateListAction(const Client& client,
                                              const platform::HostCandidateAction& action) {
  if (!hostList_ || !hasUsableClient() || !adapter_->wraps(client.get()) || !delegateMayAct() || isSecure())
    return;
  using Kind = platform::HostCandidateAction::Kind;
  const HostList shown = *hostList_;
  switch (action.kind) {
    case Kind::pagePrevious:
      session_->handle(core::KeyStroke::pagePrev);
      awaitReleaseOfPageTurn();
      break;
    case Kind::pageNext:
      session_->handle(core::KeyStroke::pageNext);
      awaitReleaseOfPageTurn();
      break;
    case Kind::cursorPrevious:
      session_->handle(shown.vertical ? core::KeyStroke::arrowUp : core::KeyStroke::arrowLeft);
      break;
    case Kind::cursorNext:
      session_->handle(shown.vertical ? core::KeyStroke::arrowDown : core::KeyStroke::arrowRight);
      break;
    case Kind::choose: {
      if (std::exchange(pageTurnReleasePending_, false)) break;
      const int visible = shown.pageRow + action.row - shown.firstShownRow;
      if (action.row >= 0 && visible >= 0 && visible < shown.shownCount)
        session_->selectCandidate(visible, shown.presentation);
      break;
    }
  }
}

}  // namespace tolv::app
