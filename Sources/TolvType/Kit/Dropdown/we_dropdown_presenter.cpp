/*
 * Opens one dropdown list at a time in a floating panel and closes it again. present() closes the
 * list already open, builds a session, a list and a panel, stores them in the members and then
 * starts the watchers for keys, clicks, the host window and the application's state. dismiss()
 * ends a list without a pick, while handleKey() and pickRow() can end it with one. All three
 * finish in closePanel(), which stops the watchers and clears the members before it reports the
 * closing. The session pointer identifies the opening, so a late callback from an earlier list is
 * recognised and ignored.
 */
#include "TolvType/Kit/Dropdown/we_dropdown_presenter.h"

#include <algorithm>
#include <cmath>

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include "TolvType/Kit/Dropdown/desktop_selection_menu_geometry.h"
#include "TolvType/Kit/Dropdown/selection_menu_metrics.h"
#include "TolvType/Kit/Dropdown/we_dropdown_list.h"
#include "TolvType/Kit/Dropdown/we_dropdown_session.h"
#include "TolvType/Kit/kit_fonts.h"
#include "TolvType/Kit/kit_window_watcher.h"
#include "TolvType/Kit/we_tip_presenter.h"

namespace tolv::app {
namespace {

// In points; present() lowers it to the work area's height on a small screen, and longer lists
// scroll.
constexpr qreal kMaximumListHeight = 340;

// The screen of a menu opened at `anchor` (global coordinates): the first
// holding the anchor's lower-left corner, else the anchor window's, else the
// primary one.
QScreen* menuScreen(const QRectF& anchor, const QWidget& window) {
  // The rectangle's edges count as inside, so a corner on the border between two screens goes to
  // the one listed first.
  for (QScreen* screen : QGuiApplication::screens())
    if (QRectF(screen->geometry()).contains(anchor.bottomLeft())) return screen;
  if (QScreen* screen = window.screen()) return screen;
  return QGuiApplication::primaryScreen();
}

qreal listWidth(const std::vector<WeDropdownItem>& items, qreal minWidth, qreal workAreaWidth) {
  const auto& metrics = SelectionMenuMetrics::shared();
  // Mongolian labels are measured the same way, as one horizontal line.
  const QFontMetricsF font(kitSystemFont(metrics.labelSize));
  qreal widest = 0;
  for (const auto& item : items) widest = std::max(widest, font.horizontalAdvance(item.label));
  // With a check column of 20, a widest label of 87.3, padding 5 and inset 8, this is 20 + 88 + 26
  // = 134.
  const qreal content =
      metrics.checkColumn + std::ceil(widest) + 2 * (metrics.padding + metrics.horizontalInset);
  // The work area is applied last and so beats the minimums: 160, 220 and 134 give 220, but only
  // 200 on a work area 200 wide.
  return std::min(std::max({metrics.minimumWidth, minWidth, content}), workAreaWidth);
}

}  // namespace

// Watches the application's keys and clicks while a list is open, on behalf
// of the session it was started for.
class WeDropdownPresenter::EventMonitor final : public QObject {
 public:
  explicit EventMonitor(WeDropdownPresenter& presenter) : presenter_(presenter) {}

  // Filtering on the application object shows this monitor events bound for any of its windows,
  // which is needed because the keys go to the host and not to the panel.
  void start(std::weak_ptr<WeDropdownSession> session, bool imeMenu) {
    session_ = std::move(session);
    imeMenu_ = imeMenu;
    qApp->installEventFilter(this);
  }
  void stop() {
    session_.reset();
    // The shared presenter is a static object and may be destroyed after the application object.
    if (qApp != nullptr) qApp->removeEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override {
    const auto type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick)
      return false;
    const auto session = session_.lock();
    // Acts only for the opening it was started for.
    if (!session || session != presenter_.session_) return false;
    if (type == QEvent::KeyPress) {
      // Returning true here swallows the key, so the host does not act on a key the list has used.
      if (isEventInWindow(receiver, presenter_.host_) || isEventInWindow(receiver, presenter_.panel_))
        return presenter_.handleKey(*static_cast<QKeyEvent*>(event));
      // A key typed in another window closes the list but still reaches its target, and focus is
      // not pulled back.
      presenter_.dismiss(false);
      return false;
    }
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton && mouse->button() != Qt::RightButton) return false;
    if (isEventInWindow(receiver, presenter_.panel_)) return false;
    // Closing on this press would let the click that follows find no open panel, and present()
    // would open the menu again instead of toggling it off.
    if (imeMenu_ && isOnAnchorButton(receiver, mouse->globalPosition())) return false;
    // The click still reaches its target.
    presenter_.dismiss(false);
    return false;
  }

 private:
  // A click on the button the menu hangs from, which toggles the menu itself.
  bool isOnAnchorButton(const QObject* receiver, QPointF global) const {
    const QWidget* view = presenter_.anchor_ ? presenter_.anchor_->view.data() : nullptr;
    if (qobject_cast<const QAbstractButton*>(view) == nullptr || !isEventInWindow(receiver, view->window()))
      return false;
    return QRectF(view->rect()).contains(view->mapFromGlobal(global));
  }

  WeDropdownPresenter& presenter_;
  std::weak_ptr<WeDropdownSession> session_;
  bool imeMenu_ = false;
};

WeDropdownPresenter& WeDropdownPresenter::shared() {
  static WeDropdownPresenter presenter;
  return presenter;
}

WeDropdownPresenter::WeDropdownPresenter()
    : monitor_(std::make_unique<EventMonitor>(*this)),
      observer_(std::make_unique<KitWindowWatcher>([this] { dismiss(false); })) {}

WeDropdownPresenter::~WeDropdownPresenter() {
  monitor_->stop();
  observer_->stop();
  QObject::disconnect(applicationState_);
  // Widgets can only be deleted while the application object exists. A panel closed earlier is no
  // longer held here, so this concerns one still open.
  if (qApp != nullptr) delete panel_.data();
}

void WeDropdownPresenter::present(std::vector<WeDropdownItem> items, std::optional<int> selectedIndex,
                                  WeAnchorHandle anchor, qreal minWidth, bool imeMenu, OnClose onClose,
                                  OnPick onPick) {
  // The anchor button of an input-method menu closes its own menu.
  if (imeMenu && panel_ && panel_->isVisible() &&
      qobject_cast<QAbstractButton*>(anchor.view.data()) != nullptr && anchor_ &&
      anchor_->view == anchor.view) {
    dismiss(false);
    return;
  }
  // Runs before the checks below, so presenting an empty list still closes the open one. The
  // earlier opening's `onClose_` is called here, before its members are overwritten.
  if (session_ && !session_->isClosed()) {
    session_->close();
    closePanel(false);
  }
  QWidget* view = anchor.view;
  QWidget* host = tipWindowOf(view);
  if (items.empty() || host == nullptr) return;

  const QRectF local = anchor.rect.value_or(QRectF(view->rect()));
  const QRectF anchorRect(view->mapToGlobal(local.topLeft()), local.size());
  auto session = std::make_shared<WeDropdownSession>(static_cast<int>(items.size()), selectedIndex);
  const QScreen* screen = menuScreen(anchorRect, *host);
  // Leaves before the list and panel are allocated, as neither has an owner yet.
  if (screen == nullptr) return;
  const QRectF workArea(screen->availableGeometry());

  const qreal width = listWidth(items, minWidth, workArea.width());
  const qreal heightLimit = std::min(workArea.height(), kMaximumListHeight);
  std::weak_ptr<WeDropdownSession> weak = session;
  // Has no parent until the layout adds it to the panel, which the host owns in turn.
  auto* list = new WeDropdownList(std::move(items), session, width, heightLimit,
                                  [this, weak](int index) { pickRow(weak, index); });
  const qreal height = std::min<qreal>(workArea.height(), list->sizeHint().height());

  // A tooltip-level window: it floats over its host like a menu but, unlike a
  // tool window, is never activated, so the host keeps the keyboard.
  auto* panel = new QWidget(host, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
  panel->setObjectName(QStringLiteral("tolv-selection-menu"));
  panel->setAttribute(Qt::WA_ShowWithoutActivating);
  panel->setAttribute(Qt::WA_TranslucentBackground);
  panel->setMouseTracking(true);
  // Light or dark as the window it belongs to.
  panel->setPalette(host->palette());
  auto* fill = new QVBoxLayout(panel);
  fill->setContentsMargins(0, 0, 0, 0);
  fill->addWidget(list);
  const QRectF frame = DesktopSelectionMenuGeometry::frame(QSizeF(width, height), anchorRect, workArea);
  // The position is rounded to the nearest pixel but the size upwards, so a width of 231.4 becomes
  // 232 and no content is cut.
  panel->setGeometry(QRect(frame.topLeft().toPoint(), QSize(static_cast<int>(std::ceil(frame.width())),
                                                            static_cast<int>(std::ceil(frame.height())))));

  // Stored before the watchers start, because their callbacks compare against `session_` and read
  // the host, panel and anchor from these members.
  host_ = host;
  anchor_ = std::move(anchor);
  session_ = std::move(session);
  onPick_ = std::move(onPick);
  onClose_ = std::move(onClose);
  panel_ = panel;
  presentedForIME_ = imeMenu;

  panel->show();
  panel->raise();
  monitor_->start(session_, imeMenu);
  if (imeMenu && outsideClicks_ != nullptr) {
    outsideClicks_->start([this] { dismiss(false); });
    // Remembered so that closePanel() stops the outside-click watcher only if this opening started
    // it.
    outsideClicksStarted_ = true;
  }
  observer_->start(host);
  // An input-method menu floats over other applications; only the settings
  // application's own menus end with its activation.
  if (!imeMenu)
    applicationState_ = QObject::connect(qApp, &QGuiApplication::applicationStateChanged, observer_.get(),
                                         [this](Qt::ApplicationState state) {
                                           if (state != Qt::ApplicationActive) dismiss(false);
                                         });
}

// Does nothing once the list is closed, so several watchers may report the same ending. The pick
// handler is dropped uncalled.
void WeDropdownPresenter::dismiss(bool restoreFocus) {
  if (!session_ || session_->isClosed()) return;
  session_->close();
  closePanel(restoreFocus);
}

bool WeDropdownPresenter::handleKey(const QKeyEvent& event) {
  if (!session_ || !panel_ || !panel_->isVisible() || event.type() != QEvent::KeyPress) return false;
  // A local copy keeps the session alive while closePanel() drops the member, and lets the check
  // below notice if another opening has replaced it.
  const auto session = session_;
  const auto outcome = session->keyDown(event.key(), event.modifiers());
  switch (outcome.kind) {
    case WeDropdownSession::Outcome::Kind::ignored:
      return false;
    case WeDropdownSession::Outcome::Kind::handled:
      return true;
    case WeDropdownSession::Outcome::Kind::close:
      break;
  }
  if (session == session_) {
    // Taken out first because closePanel() clears it. The pick runs last, when focus has been
    // handed back and the presenter is empty, so its handler may open another dropdown.
    auto pick = std::move(onPick_);
    closePanel(true);
    if (outcome.pick && pick) pick(*outcome.pick);
  }
  // A key can close the list and still go on to the host when the session asks for that.
  return !outcome.passThrough;
}

// The list owns its session too and outlives the closing until its deferred deletion, so a
// successful lock does not prove the list is still open. The comparison with `session_` and the
// closed check turn away a second or late click.
void WeDropdownPresenter::pickRow(const std::weak_ptr<WeDropdownSession>& session, int index) {
  const auto picked = session.lock();
  if (!picked || picked != session_ || picked->isClosed() || index < 0 || index >= picked->itemCount())
    return;
  picked->close();
  auto pick = std::move(onPick_);
  closePanel(true);
  if (pick) pick(index);
}

// Expects the caller to have ended the session. `restoreFocus` is only passed on to the close
// handler, which does the actual focus work.
void WeDropdownPresenter::closePanel(bool restoreFocus) {
  monitor_->stop();
  if (outsideClicksStarted_) {
    outsideClicks_->stop();
    outsideClicksStarted_ = false;
  }
  observer_->stop();
  QObject::disconnect(applicationState_);
  if (QWidget* panel = panel_) {
    panel->hide();
    // Dropped on a later turn: a row of the panel may be running its click.
    panel->deleteLater();
  }
  // Moved to a local so that the members can be emptied before it is called; a handler that
  // presents a new list then does not have its state wiped.
  auto onClose = std::move(onClose_);
  presentedForIME_ = false;
  panel_ = nullptr;
  host_ = nullptr;
  anchor_.reset();
  session_.reset();
  onPick_ = {};
  onClose_ = {};
  if (onClose) onClose(restoreFocus);
}

}  // namespace tolv::app
