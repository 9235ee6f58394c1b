/*
 * Shows one tip panel at a time and takes it down again when input or a window change calls for
 * it. The show method replaces the previous tip, places a new panel from the anchor's screen
 * rectangle, then records it and switches on the input monitor and the window watcher; hide
 * switches both off and clears the record. The monitor and the watcher call back into hide, so
 * hide can run in the middle of event handling.
 */
#include "TolvType/Kit/we_tip_presenter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include "TolvType/Kit/kit_window_watcher.h"
#include "TolvType/Kit/tip_placement.h"
#include "TolvType/Kit/we_tip_bubble.h"
#include "TolvType/Kit/we_view_readers.h"

namespace tolv::app {

// Watches the application's input while a tip is shown; never swallows an
// event. Kept for the presenter's life and only switched on and off, since it
// hides the tip from inside its own filter.
class WeTipPresenter::EventMonitor final : public QObject {
 public:
  explicit EventMonitor(WeTipPresenter& presenter) : presenter_(presenter) {}

  void start() { qApp->installEventFilter(this); }
  void stop() {
    // The application object may already be gone when a late hide comes in, and qApp is null then.
    if (qApp != nullptr) qApp->removeEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) presenter_.hide();
        break;
      case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Another button hides the tip even over the anchor; a left press on the anchor leaves it
        // up.
        if (mouse->button() != Qt::LeftButton || !insideAnchor(receiver, mouse->globalPosition()))
          presenter_.hide();
        break;
      }
      case QEvent::Wheel:
        presenter_.hide();
        break;
      default:
        break;
    }
    return false;
  }

 private:
  bool insideAnchor(QObject* receiver, QPointF global) const {
    const QWidget* anchor = presenter_.anchor();
    if (anchor == nullptr) return false;
    // Both tests are needed: a window lying over the anchor can be pressed at a point that falls
    // inside the anchor's rectangle.
    return isEventInWindow(receiver, anchor->window()) &&
           QRectF(anchor->rect()).contains(anchor->mapFromGlobal(global));
  }

  WeTipPresenter& presenter_;
};

WeTipPresenter& WeTipPresenter::shared() {
  static WeTipPresenter presenter;
  return presenter;
}

WeTipPresenter::WeTipPresenter()
    : monitor_(std::make_unique<EventMonitor>(*this)),
      observer_(std::make_unique<KitWindowWatcher>([this] { hide(); })) {}

WeTipPresenter::~WeTipPresenter() = default;

QWidget* tipWindowOf(const QWidget* anchor) {
  if (anchor == nullptr || !anchor->isVisible()) return nullptr;
  return anchor->window();
}

bool WeTipPresenter::isShowing(const QWidget* anchor) const {
  return panel_ && panel_->isVisible() && anchor_ && anchor_ == anchor;
}

void WeTipPresenter::show(const QString& text, QWidget* anchor, const std::optional<QRectF>& rect) {
  QWidget* window = tipWindowOf(anchor);
  if (window == nullptr || text.isEmpty()) return;
  // Must come before the hide below, or repeated requests from one anchor would rebuild the panel
  // each time.
  if (isShowing(anchor)) return;
  hide();

  const qreal textWidth = tipTextWidth(WeTipBubble::measuredWidth(text));
  auto panel =
      std::make_unique<QWidget>(window, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                                            Qt::WindowTransparentForInput);
  panel->setObjectName(QStringLiteral("tolv-info-tip"));
  panel->setAttribute(Qt::WA_ShowWithoutActivating);
  panel->setAttribute(Qt::WA_TransparentForMouseEvents);
  panel->setAttribute(Qt::WA_TranslucentBackground);
  // The tip shows in the appearance of its anchor's window.
  panel->setPalette(window->palette());
  auto* layout = new QVBoxLayout(panel.get());
  layout->setContentsMargins(0, 0, 0, 0);
  auto* bubble = new WeTipBubble(text, textWidth);
  layout->addWidget(bubble);
  const QSizeF size = bubble->sizeHint();

  const QRectF local = rect.value_or(QRectF(anchor->rect()));
  // Only the corner is mapped; the size carries over unchanged into global coordinates.
  const QRectF onScreen(anchor->mapToGlobal(local.topLeft()), local.size());
  std::optional<QRectF> visible;
  if (const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen())
    visible = QRectF(screen->availableGeometry());
  const QRectF frame = tipPanelFrame(size, onScreen, visible);
  panel->setGeometry(QRect(frame.topLeft().toPoint(), bubble->sizeHint()));
  panel->show();

  // Until here the unique_ptr owns the panel; from now on it belongs to its parent window, and the
  // QPointer turns null if that window deletes it first.
  panel_ = panel.release();
  anchor_ = anchor;
  host_ = window;
  monitor_->start();
  observer_->start(window);
}

void WeTipPresenter::hide(const QWidget* anchor) {
  // Lets an anchor ask late for hiding without taking down a tip that has since moved to another
  // anchor.
  if (anchor != nullptr && (!anchor_ || anchor_ != anchor)) return;
  monitor_->stop();
  observer_->stop();
  // May be null, when no tip was shown or the window took the panel with it.
  if (QWidget* panel = panel_) {
    panel->hide();
    // Dropped on a later turn: hiding may run inside an event the panel's
    // window is still handling.
    panel->deleteLater();
  }
  panel_ = nullptr;
  anchor_ = nullptr;
  host_ = nullptr;
}

}  // namespace tolv::app
