#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QUuid>

#include "TolvCore/Base/candidate_skin.h"
#include "TolvCore/Base/commit_mode.h"
#include "TolvCore/Base/language.h"
#include "TolvCore/Engine/candidate.h"
#include "TolvCore/Session/index_range.h"
#include "TolvCore/Settings/settings_enumerations.h"
#include "TolvType/CandidatePanel/candidate_metrics.h"
#include "TolvType/CandidatePanel/candidate_panel_viewport.h"

class QWidget;

namespace tolv::core {
class ImeSettings;
}  // namespace tolv::core

namespace tolv::app {

class CandidateChromeView;
class CandidateContentView;
class CandidatePanelClient;
class CandidateScrollView;

// The one candidate window of the input-method process: a frameless window
// that never takes the focus or activates the program, holding the
// skin's surface (CandidateChromeView), a scroll view (CandidateScrollView)
// and the laid-out candidates (CandidateContentView). The controller shows
// every change of the session's candidates through `show`; the panel sizes
// itself from the content's measurements and sits below the caret, or above
// it when there is no room below, on the caret's screen. Before the session
// cuts a list into pages, the controller captures a page plan, and the
// session measures its pages with it, so that the pages it counts are the
// pages the panel shows.
//
// Screen geometry is in global coordinates with y down. Main thread only;
// the only deferred work, a request for more candidates, goes through the
// kit's main queue and checks the query again when it runs.
class CandidatePanel {
 public:
  // One screen: its whole frame and the part windows may use.
  struct Screen {
    QRectF frame;
    QRectF visibleFrame;
  };
  // What the panel reads of the system; tests give their own.
  struct Environment {
    std::function<std::vector<Screen>()> screens;
    std::function<QPointF()> mouseLocation;
  };

  // One list to show and how the session presents it.
  struct Presentation {
    std::vector<core::Candidate> candidates;
    std::optional<int> selectedIndex;
    core::Language language = core::Language::zh;
    core::CandidateSource source = core::CandidateSource::none;
    core::CommitMode mode = core::CommitMode::intercept;
    bool expanded = false;
    int pageIndex = 0;
    int pageCount = 1;
    bool hasMore = false;
    std::optional<QUuid> queryID;
  };

  // The room and looks a list is measured with, captured before the session
  // cuts it into pages; `measure` fills the last four fields.
  class PagePlan {
   public:
    // Room: min(visible width − 24, 900) by visible height − 24.
    QSizeF room;
    core::Language language = core::Language::zh;
    core::CommitMode mode = core::CommitMode::intercept;
    int selectedIndex = 0;  // the index whose page decides the width
    bool hasMore = false;
    CandidateMetrics metrics;
    core::CandidateSkin skin = core::CandidateSkin::paper;
    core::CandidateLayout layout = core::CandidateLayout::horizontal;

    std::vector<core::Candidate> pool;  // the list last measured
    core::CandidateSource source = core::CandidateSource::none;
    std::optional<double> width;         // its collapsed width
    std::optional<double> columnHeight;  // its vertical Mongolian column length

    // The pages of `candidates`, measured on `view` with the plan's room and
    // looks; no pages for an empty list, which leaves the plan alone.
    std::vector<core::IndexRange> measure(const std::vector<core::Candidate>& candidates,
                                          core::CandidateSource source, CandidateContentView& view);
  };

  // The process's panel, over the shared settings and the system's screens.
  static CandidatePanel& shared();
  // The system's screens and pointer.
  static Environment systemEnvironment();

  CandidatePanel(std::shared_ptr<core::ImeSettings> settings, Environment environment);
  ~CandidatePanel();
  CandidatePanel(const CandidatePanel&) = delete;
  CandidatePanel& operator=(const CandidatePanel&) = delete;

  // Shows `list` at the client's caret; an empty list hides the panel. A
  // `plan` is used only when it measured this very list.
  void show(const Presentation& list, const PagePlan* plan, const CandidatePanelClient* client);
  // Hides the panel and forgets the shown query and width.
  void hide();
  // The plan for the room at the caret; none when there is no screen.
  std::shared_ptr<PagePlan> capturePagePlan(core::Language language, core::CommitMode mode, int selectedIndex,
                                            bool hasMore, const CandidatePanelClient* client);
  // The pages of `candidates` for the caret's screen, measured with the shown
  // view's looks; records the width the next `show` takes.
  std::vector<core::IndexRange> pageRanges(const std::vector<core::Candidate>& candidates,
                                           core::CandidateSource source, core::Language language,
                                           core::CommitMode mode, int selectedIndex, bool hasMore,
                                           bool expanded, const CandidatePanelClient* client);
  // The caret rectangle of `client`, none when it reports only zero
  // rectangles; a found one is kept as the last anchor.
  std::optional<QRectF> caretAnchor(const CandidatePanelClient* client);
  bool usesVerticalList() const;
  // Reads the candidate looks and the appearance from the settings.
  void applyAppearanceSettings();
  // Asks, on a later turn, for more candidates of an expanded Chinese grid.
  void requestViewport(bool atEnd);

  // The screen whose frame holds `point`, else the one whose centre is
  // nearest; an empty screen when there is none.
  static Screen screen(QPointF point, std::span<const Screen> screens);
  // The panel's top-left corner for `size` at the caret `anchor`: 4 points
  // below it, else 4 above, else at the bottom of the visible frame, and
  // moved inside that frame, its left and bottom edges winning.
  static QPointF place(QSizeF size, const QRectF& anchor, const Screen& screen);

  QWidget* window() const;
  CandidateChromeView& chrome() const { return *chrome_; }
  CandidateScrollView& scrollView() const { return *scrollView_; }
  CandidateContentView& content() const { return *content_; }

  // How `show` loads a list into a content view; the settings previews fill
  // theirs the same way. It clears the hover and the expand button, forgets
  // a pressed candidate unless `asNew` is false and the list continues the
  // shown one of the same query, then takes the list and asks for a repaint.
  static void load(CandidateContentView& view, const Presentation& list, bool asNew);

  // Set by the controller: both page the session (true: forward); the panel
  // calls neither itself.
  std::function<void(bool)> onPage;
  // Set by the controller: asks the session for at least this many Chinese
  // candidates of a query.
  std::function<void(const QUuid&, int)> onDemand;

 private:
  // The caret, else the last caret found, else a caret at the pointer.
  QRectF anchorRect(const CandidatePanelClient* client);
  QSizeF roomAt(const Screen& screen) const;
  // The visible part of the document in its y-up coordinates.
  QRectF clipBounds() const;
  void scrollClipTo(double y);
  void clipBoundsChanged();

  std::shared_ptr<core::ImeSettings> settings_;
  Environment environment_;
  std::unique_ptr<QWidget> panel_;
  CandidateChromeView* chrome_ = nullptr;
  CandidateScrollView* scrollView_ = nullptr;
  CandidateContentView* content_ = nullptr;
  std::unique_ptr<CandidateContentView> measuringContent_;
  std::optional<double> resultWidth_;
  std::optional<QUuid> queryID_;
  std::optional<core::Candidate> selectedCandidate_;
  bool updatingLayout_ = false;
  std::optional<CandidatePanelViewport::Anchor> expandedAnchor_;
  std::optional<QRectF> lastAnchor_;
  // Lets deferred work find out whether the panel still exists.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tolv::app
