/*
 * Shows the current candidate list in one window at the caret. Pages are measured beforehand, by a
 * captured plan or by `pageRanges`, and the width found there is the one `show` uses. `show` then
 * applies the looks, loads the list, sizes and places the window, and last restores or reveals a
 * scroll position. Document coordinates run y up while the scroll bar runs y down; `clipBounds`
 * and `scrollClipTo` convert between the two. Scrolling an expanded list records an anchor and may
 * post a request for more candidates, which is checked again when it runs.
 */
#include "TolvType/CandidatePanel/candidate_panel.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QCursor>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QScrollBar>
#include <QWidget>

#include "TolvCore/Catalogs/candidate_skin_catalog.h"
#include "TolvCore/Catalogs/skin_colors.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/CandidatePanel/candidate_canvas.h"
#include "TolvType/CandidatePanel/candidate_chrome_view.h"
#include "TolvType/CandidatePanel/candidate_content_view.h"
#include "TolvType/CandidatePanel/candidate_menu_presenter.h"
#include "TolvType/CandidatePanel/candidate_panel_client.h"
#include "TolvType/CandidatePanel/candidate_scroll_view.h"
#include "TolvType/Kit/ZaRI/appearance_palette.h"
#include "TolvType/CandidatePanel/candidate_theme.h"
#include "TolvType/Kit/kit_colors.h"
#include "TolvType/Kit/kit_queue.h"

namespace tolv::app {
namespace {

using Key = core::ImeSettings::Key;

// The room the panel keeps from the edges of the visible frame, and the
// widest it grows.
constexpr double kScreenMargin = 24;
constexpr double kMaxWidth = 900;
// The gap between the caret and the panel.
constexpr double kCaretGap = 4;
// The least height of the visible list and of the whole document.
constexpr double kMinHeight = 24;
// The caret stand-in under the pointer when no caret is known.
constexpr double kPointerCaretHeight = 18;

// A caret of no width but some height is not zero, nor is an empty rectangle away from the origin.
// Only a rectangle without any size at (0, 0) counts as no answer from the client.
bool isZero(const QRectF& rect) {
  return !(rect.width() > 0) && !(rect.height() > 0) && rect.topLeft() == QPointF(0, 0);
}

// Two lists where the second continues the first: the shorter one's
// candidates lead the other.
bool continues(const std::vector<core::Candidate>& shown, const std::vector<core::Candidate>& next) {
  // Comparing the shorter length keeps `std::equal` inside both lists and lets the list grow or
  // shrink. An empty list continues every other.
  const auto count = std::min(shown.size(), next.size());
  return std::equal(shown.begin(), shown.begin() + static_cast<std::ptrdiff_t>(count), next.begin());
}

// Resets the pressed-and-hovered state of a view whose list is replaced.
void forgetPress(CandidateContentView& view) {
  // A press and an open menu both hold an index into the old list. After a replacement that index
  // could name another candidate, so both are dropped together.
  view.state().pressedCandidate.reset();
  if (auto* presenter = CandidateMenuPresenter::current()) presenter->dismiss(&view);
}

}  // namespace

// Loads the whole list, collapsed and without a query, into `view` under the plan's looks, and
// lets the collapsed layout cut it into pages. The plan then keeps the list, width and column
// height that belong to those pages.
std::vector<core::IndexRange> CandidatePanel::PagePlan::measure(
    const std::vector<core::Candidate>& candidates, core::CandidateSource source,
    CandidateContentView& view) {
  if (candidates.empty()) return {};
  auto& state = view.state();
  state.metrics = metrics;
  state.skin = skin;
  state.layout = layout;
  Presentation list;
  list.candidates = candidates;
  list.language = language;
  list.source = source;
  list.mode = mode;
  list.hasMore = hasMore;
  load(view, list, true);
  const auto result = view.collapsedLayout(room.width(), room.height(), selectedIndex);
  pool = candidates;
  // The parameter hides the field of the same name, hence `this->`.
  this->source = source;
  width = result.width;
  columnHeight = state.measuredVerticalColumnHeight;
  return result.pages;
}

CandidatePanel& CandidatePanel::shared() {
  // Never destroyed: its widgets may not outlive the application object,
  // which goes before the process's statics.
  static auto* panel = new CandidatePanel(core::ImeSettings::shared(), systemEnvironment());
  return *panel;
}

CandidatePanel::Environment CandidatePanel::systemEnvironment() {
  // Both functions ask the system at every call, so a screen added or resized since the last
  // `show` counts in the next one.
  return {[] {
            std::vector<Screen> screens;
            for (const QScreen* screen : QGuiApplication::screens()) {
              screens.push_back({QRectF(screen->geometry()), QRectF(screen->availableGeometry())});
            }
            return screens;
          },
          [] { return QPointF(QCursor::pos()); }};
}

CandidatePanel::CandidatePanel(std::shared_ptr<core::ImeSettings> settings, Environment environment)
    : settings_(std::move(settings)), environment_(std::move(environment)) {
  auto* content = new CandidateContentView;
  content->setGeometry(0, 0, 200, 40);
  auto* scrollView = new CandidateScrollView;
  scrollView->setGeometry(content->geometry());
  scrollView->setWidget(content);
  // The content paints its own surface, translucent where the skin is.
  content->setAutoFillBackground(false);
  auto* chrome = new CandidateChromeView(scrollView);

  // A window of the tooltip type: the window manager neither places nor
  // activates it, so the client keeps the focus and the panel stays where
  // the caret is.
  panel_ = std::make_unique<QWidget>(nullptr, Qt::ToolTip | Qt::FramelessWindowHint |
                                                  Qt::WindowDoesNotAcceptFocus | Qt::WindowStaysOnTopHint |
                                                  Qt::NoDropShadowWindowHint);
  panel_->setObjectName(QStringLiteral("tolv-candidate-panel"));
  panel_->setAttribute(Qt::WA_ShowWithoutActivating);
  panel_->setAttribute(Qt::WA_TranslucentBackground);
  panel_->setFocusPolicy(Qt::NoFocus);
  chrome->setParent(panel_.get());
  panel_->resize(content->size());
  chrome->setGeometry(panel_->rect());

  // These raw pointers own nothing: the chrome is a Qt child of `panel_`, and the scroll view owns
  // the content it was given.
  chrome_ = chrome;
  scrollView_ = scrollView;
  content_ = content;
  // A second view does the measuring, so a list can be cut into pages without touching the one on
  // screen. It has no parent and is owned here.
  measuringContent_ = std::make_unique<CandidateContentView>();
  measuringContent_->setGeometry(0, 0, 0, 0);

  // With the chrome as context, the connection ends when the chrome is destroyed.
  QObject::connect(scrollView_->verticalScrollBar(), &QScrollBar::valueChanged, chrome_,
                   [this] { clipBoundsChanged(); });
}

// Defined here because the content view, held by a `unique_ptr`, is only declared in the header
// and must be complete where it is destroyed.
CandidatePanel::~CandidatePanel() = default;

QWidget* CandidatePanel::window() const { return panel_.get(); }

bool CandidatePanel::usesVerticalList() const { return content_->usesVerticalList(); }

void CandidatePanel::load(CandidateContentView& view, const Presentation& list, bool asNew) {
  auto& state = view.state();
  // Must be worked out before the state below is overwritten. When 20 candidates grow to 40 under
  // the same query, page and language, index 3 is still the same candidate, so a press on it
  // survives until the release.
  const bool continuing = !asNew && state.queryID == list.queryID && state.expanded == list.expanded &&
                          state.pageIndex == list.pageIndex && state.language == list.language &&
                          continues(state.candidates, list.candidates);
  if (!continuing) forgetPress(view);
  state.pressedExpand = false;
  state.hoverIndex.reset();
  state.hoverExpand = false;
  // The old button box may no longer match the new list, so no click or hover can hit the button
  // until a box is set again.
  state.expandHitBox.reset();
  // A column height measured for one language does not hold for another. The test has to come
  // before the language is replaced below.
  if (state.language != list.language) state.measuredVerticalColumnHeight.reset();
  state.candidates = list.candidates;
  state.selectedIndex = list.selectedIndex;
  state.language = list.language;
  state.source = list.source;
  state.mode = list.mode;
  state.expanded = list.expanded;
  state.pageIndex = list.pageIndex;
  state.pageCount = std::max(list.pageCount, 1);
  state.hasMore = list.hasMore;
  state.queryID = list.queryID;
  state.showsIndexNumbers = list.mode == core::CommitMode::intercept || list.expanded;
  view.update();
}

void CandidatePanel::show(const Presentation& list, const PagePlan* plan,
                          const CandidatePanelClient* client) {
  // Leaves before `updatingLayout_` is set; otherwise the flag would stay true and scrolling would
  // go unnoticed.
  if (list.candidates.empty()) {
    hide();
    return;
  }
  // Resizing and scrolling below move the scroll bar. While this flag is set `clipBoundsChanged`
  // ignores that, so a half-finished layout cannot replace the anchor.
  updatingLayout_ = true;
  auto& state = content_->state();

  // A list without a query ID never counts as the same query, even after another one without.
  const bool sameQuery = list.queryID && list.queryID == queryID_;
  if (!sameQuery) {
    expandedAnchor_.reset();
  } else if (state.expanded) {
    // Taken before the new list is loaded, while the frames and the clip still describe what the
    // user sees.
    expandedAnchor_ = CandidatePanelViewport::anchor(content_->candidateFrames(), clipBounds());
  }
  std::optional<core::Candidate> selected;
  // An index outside the list counts as no selection.
  if (list.selectedIndex && *list.selectedIndex >= 0 &&
      *list.selectedIndex < static_cast<int>(list.candidates.size())) {
    selected = list.candidates[static_cast<std::size_t>(*list.selectedIndex)];
  }
  // Compares with the candidate itself, not its index, and must run before `selectedCandidate_` is
  // replaced. No selection before and after also counts as unchanged.
  const bool selectionUnchanged = sameQuery && list.expanded && selected == selectedCandidate_;
  queryID_ = list.queryID;
  selectedCandidate_ = selected;

  if (scrollView_->collapsed != !list.expanded) scrollView_->pager.reset();
  scrollView_->collapsed = !list.expanded;
  scrollView_->rtl = core::isRTL(list.language);

  applyAppearanceSettings();
  // The plan's looks win over settings changed since it was captured, because the pages were cut
  // with them.
  if (plan != nullptr) {
    state.metrics = plan->metrics;
    state.skin = plan->skin;
    state.layout = plan->layout;
  }
  load(*content_, list, false);
  if (plan != nullptr) {
    // Set after `load`, which clears the column height when the language changes.
    state.measuredVerticalColumnHeight = plan->columnHeight;
    if (plan->width) resultWidth_ = plan->width;
  } else {
    state.measuredVerticalColumnHeight = measuringContent_->state().measuredVerticalColumnHeight;
  }

  const QRectF anchor = anchorRect(client);
  const auto screens = environment_.screens();
  const Screen target = screen(anchor.topLeft(), screens);
  const QRectF& visible = target.visibleFrame;
  // Reached only when neither a plan nor `pageRanges` nor an earlier `show` since the last `hide`
  // left a width.
  if (!resultWidth_) {
    resultWidth_ = content_->fittingSize(std::min(visible.width() - kScreenMargin, kMaxWidth)).width();
  }
  // Widgets take whole pixels.
  const double width = std::ceil(*resultWidth_);
  // The document is never shorter than the viewport. A content height of 95.2 and a viewport of
  // 60.5 become 96 and 61, which leaves 35 to scroll.
  const double contentHeight = std::max(kMinHeight, content_->fittingSize(width).height());
  const double viewport = std::ceil(content_->viewportSize(width, visible.height() - kScreenMargin).height());
  const double document = std::ceil(std::max(contentHeight, viewport));

  const QPointF origin = place(QSizeF(width, viewport), anchor, target);
  const double inset = core::surface().inset;
  // `place` works on the visible surface alone. The window is larger by the inset on every side,
  // so it starts that much further up and left, and the scroll view is moved back in by the same
  // amount.
  panel_->setGeometry(QRect(QPoint(qRound(origin.x() - inset), qRound(origin.y() - inset)),
                            QSize(qRound(width + 2 * inset), qRound(viewport + 2 * inset))));
  chrome_->setGeometry(panel_->rect());
  chrome_->setRadius(state.metrics.cornerRadius);
  chrome_->setColors(core::colors(state.skin, Theme::isDark(panel_->palette())));

  scrollView_->setGeometry(
      QRect(QPoint(qRound(inset), qRound(inset)), QSize(qRound(width), qRound(viewport))));
  scrollView_->installThinScroller();
  scrollView_->setVerticalScrollBarPolicy(viewport < document ? Qt::ScrollBarAlwaysOn
                                                              : Qt::ScrollBarAlwaysOff);
  // Shown before it scrolls: a hidden scroll view keeps its old viewport
  // size until it is shown.
  if (!panel_->isVisible()) panel_->show();
  content_->resize(static_cast<int>(width), static_cast<int>(document));

  const auto frames = content_->candidateFrames();
  const int count = static_cast<int>(frames.size());
  // With the selection unchanged, the list returns to where the user had scrolled it. A moved
  // selection goes to the next branch, which brings it into view.
  if (selectionUnchanged && expandedAnchor_ && expandedAnchor_->index >= 0 &&
      expandedAnchor_->index < count) {
    const QRectF& frame = frames[static_cast<std::size_t>(expandedAnchor_->index)];
    // In y-up coordinates `bottom()` is the frame's upper edge on screen. A frame from 200 to 240
    // with fraction 0.25 gives 230; with a viewport of 100 the clip starts at 130, kept within 0
    // and document minus viewport.
    const double top = frame.bottom() - frame.height() * expandedAnchor_->fraction;
    scrollClipTo(std::min(std::max(document - viewport, 0.0), std::max(top - viewport, 0.0)));
  } else if (list.selectedIndex && *list.selectedIndex >= 0 && *list.selectedIndex < count) {
    const double pad = state.metrics.vPadding;
    // The frame is widened by the vertical padding and flipped to y down, since scroll bar values
    // count from the top of the document.
    const QRectF wanted = CandidateCanvas::flipped(
        frames[static_cast<std::size_t>(*list.selectedIndex)].adjusted(0, -pad, 0, pad), document);
    auto* bar = scrollView_->verticalScrollBar();
    bar->setValue(CandidatePanelViewport::revealingValue(wanted, bar->value(), viewport));
  } else {
    // The highest y-up position is the start of the list, scroll bar value 0.
    scrollClipTo(std::max(document - viewport, 0.0));
  }

  content_->update();
  // Scroll bar changes were ignored during the layout, so the demand for the new viewport is
  // raised here.
  requestViewport(false);
  updatingLayout_ = false;
}

// The state is cleared even when the window is already hidden. `lastAnchor_` stays, so the next
// `show` can still use it when the client reports no caret.
void CandidatePanel::hide() {
  scrollView_->pager.reset();
  if (auto* presenter = CandidateMenuPresenter::current()) presenter->dismiss(content_);
  resultWidth_.reset();
  // Also makes a request already posted to the queue do nothing, as its query no longer matches.
  queryID_.reset();
  expandedAnchor_.reset();
  if (panel_->isVisible()) panel_->hide();
}

void CandidatePanel::applyAppearanceSettings() {
  auto& state = content_->state();
  state.metrics = CandidateMetrics::from(*settings_, std::nullopt);
  state.skin = settings_->get(Key::skin);
  state.showsCorrectionMark = settings_->get(Key::correctionMark);
  state.layout = settings_->get(Key::candidateLayout);
  // `show` reads this palette to choose between light and dark colours, so it must be set before
  // the chrome gets its colours.
  panel_->setPalette(ZaRI::appearancePalette(settings_->get(Key::appearance)));
}

// A visible frame of 1920 by 1040 gives 900 by 1016; one 800 wide gives a width of 776.
QSizeF CandidatePanel::roomAt(const Screen& screen) const {
  const QRectF& visible = screen.visibleFrame;
  return {std::min(visible.width() - kScreenMargin, kMaxWidth), visible.height() - kScreenMargin};
}

std::shared_ptr<CandidatePanel::PagePlan> CandidatePanel::capturePagePlan(
    core::Language language, core::CommitMode mode, int selectedIndex, bool hasMore,
    const CandidatePanelClient* client) {
  const auto screens = environment_.screens();
  // Also guards the `front()` below, which needs at least one screen.
  if (screens.empty()) return nullptr;
  QSizeF room = roomAt(screens.front());
  // Visible frames of 1920 by 1040 and 2560 by 1040 both give 900 by 1016, so the client need not
  // be asked for its caret.
  const bool alike = std::ranges::all_of(screens, [&](const Screen& each) { return roomAt(each) == room; });
  // Only screens of different sizes make the caret's screen matter.
  if (!alike) room = roomAt(screen(anchorRect(client).topLeft(), screens));

  auto plan = std::make_shared<PagePlan>();
  plan->room = room;
  plan->language = language;
  plan->mode = mode;
  plan->selectedIndex = selectedIndex;
  plan->hasMore = hasMore;
  // Read straight from the settings, so capturing a plan leaves the shown view as it is.
  plan->metrics = CandidateMetrics::from(*settings_, std::nullopt);
  plan->skin = settings_->get(Key::skin);
  plan->layout = settings_->get(Key::candidateLayout);
  return plan;
}

std::vector<core::IndexRange> CandidatePanel::pageRanges(const std::vector<core::Candidate>& candidates,
                                                         core::CandidateSource source,
                                                         core::Language language, core::CommitMode mode,
                                                         int selectedIndex, bool hasMore, bool expanded,
                                                         const CandidatePanelClient* client) {
  if (candidates.empty()) return {};
  // Must come first: the plan below copies its looks from the shown view's state.
  applyAppearanceSettings();
  const auto screens = environment_.screens();
  PagePlan plan;
  plan.room = roomAt(screen(anchorRect(client).topLeft(), screens));
  plan.language = language;
  plan.mode = mode;
  plan.selectedIndex = selectedIndex;
  plan.hasMore = hasMore;
  const auto& state = content_->state();
  plan.metrics = state.metrics;
  plan.skin = state.skin;
  plan.layout = state.layout;
  // The column height stays in the measuring view's state, where a `show` without a plan picks it
  // up.
  const auto pages = plan.measure(candidates, source, *measuringContent_);
  // An expanded list keeps its width; it only shrinks to the room.
  resultWidth_ = expanded && resultWidth_ ? std::min(plan.room.width(), *resultWidth_) : plan.width;
  return pages;
}

std::optional<QRectF> CandidatePanel::caretAnchor(const CandidatePanelClient* client) {
  if (client == nullptr) return std::nullopt;
  // At the caret, also inside the marked text: a long composition would
  // leave the window far behind it at the composition's start.
  const auto selection = client->selectedRange();
  QRectF rect;
  // A selection at 5 of length 3 asks for the empty range at 8, its end.
  if (selection) rect = client->firstRect({selection->location + selection->length, 0});
  // Without a usable answer there, the line rectangle at index 0 is tried before giving up.
  if (isZero(rect)) rect = client->lineHeightRect(0);
  if (isZero(rect)) return std::nullopt;
  // Only a usable rectangle is remembered, so a failed query never replaces the last good anchor.
  lastAnchor_ = rect;
  return rect;
}

QRectF CandidatePanel::anchorRect(const CandidatePanelClient* client) {
  if (auto caret = caretAnchor(client)) return *caret;
  if (lastAnchor_) return *lastAnchor_;
  // Under the pointer, as if a caret stood there.
  const QPointF mouse = environment_.mouseLocation();
  return QRectF(mouse.x(), mouse.y(), 1, kPointerCaretHeight);
}

CandidatePanel::Screen CandidatePanel::screen(QPointF point, std::span<const Screen> screens) {
  for (const auto& each : screens) {
    // The whole frame is tested, not the visible part, so a caret beside a taskbar still finds its
    // screen.
    if (CandidateCanvas::contains(each.frame, point)) return each;
  }
  const Screen* nearest = nullptr;
  double best = std::numeric_limits<double>::infinity();
  for (const auto& each : screens) {
    const QPointF offset = each.frame.center() - point;
    // The squared distance orders the screens as well as the distance itself. Of two equally near,
    // the earlier one is kept.
    const double distance = QPointF::dotProduct(offset, offset);
    if (distance < best) {
      best = distance;
      nearest = &each;
    }
  }
  return nearest != nullptr ? *nearest : Screen{};
}

QPointF CandidatePanel::place(QSizeF size, const QRectF& anchor, const Screen& screen) {
  const QRectF& visible = screen.visibleFrame;
  double x = anchor.left();
  double y = anchor.bottom() + kCaretGap;
  // With a caret from 980 to 1000, a panel 200 high and a visible bottom of 1040, the place below
  // would end at 1204. The panel goes above instead, at 980 - 4 - 200 = 776.
  if (y + size.height() > visible.bottom()) {
    y = anchor.top() - kCaretGap - size.height();
    if (y < visible.top()) y = visible.bottom() - size.height();
  }
  // The right edge is corrected before the left, so a panel wider than the frame starts at its
  // left edge.
  if (x + size.width() > visible.right()) x = visible.right() - size.width();
  if (x < visible.left()) x = visible.left();
  if (y < visible.top()) y = visible.top();
  // A panel taller than the frame keeps its bottom edge inside.
  if (y + size.height() > visible.bottom()) y = visible.bottom() - size.height();
  return {x, y};
}

QRectF CandidatePanel::clipBounds() const {
  const auto* bar = scrollView_->verticalScrollBar();
  const QSize viewport = scrollView_->viewport()->size();
  const double document = content_->height();
  // For a document of 400 and a viewport of 100, scroll bar value 0 gives y 300, and value 300
  // gives y 0, the end of the list.
  return {0, document - viewport.height() - bar->value(), static_cast<double>(viewport.width()),
          static_cast<double>(viewport.height())};
}

void CandidatePanel::scrollClipTo(double y) {
  // The inverse of `clipBounds`: in a document of 400 with a viewport of 100, y 130 becomes scroll
  // bar value 170.
  const double top = content_->height() - scrollView_->viewport()->height() - y;
  scrollView_->verticalScrollBar()->setValue(static_cast<int>(std::round(top)));
}

void CandidatePanel::requestViewport(bool atEnd) {
  if (!queryID_) return;
  const auto wanted = content_->expandedDemand(clipBounds().height(), atEnd);
  if (!wanted) return;
  // The query may change, the grid collapse or the panel go before this runs. The weak pointer is
  // tested first because the other tests read the panel through `this`. The query ID and count are
  // copied, so the request stays the one made here.
  kitQueue().post([alive = std::weak_ptr<bool>(alive_), this, id = *queryID_, count = *wanted] {
    if (alive.expired() || queryID_ != id || !content_->state().expanded || !onDemand) return;
    onDemand(id, count);
  });
}

void CandidatePanel::clipBoundsChanged() {
  if (updatingLayout_) return;
  content_->update();
  // Only the expanded grid keeps a scroll anchor and asks for more candidates.
  if (!content_->state().expanded) return;
  const QRectF clip = clipBounds();
  expandedAnchor_ = CandidatePanelViewport::anchor(content_->candidateFrames(), clip);
  // The clip's low edge reaches 0 at the end of the list; half a point of slack still counts as
  // the end.
  requestViewport(CandidateCanvas::minY(clip) <= 0.5);
}

}  // namespace tolv::app
