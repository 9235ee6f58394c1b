#include "TolvType/Panels/non_activating_tool_panel.h"

#include <algorithm>
#include <utility>

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWidget>

#include "Platform/Scheduling/qt_scheduler.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/Controller/active_client.h"
#include "TolvType/Hotkeys/desktop_key_event.h"
#include "TolvType/Kit/Dropdown/we_dropdown_presenter.h"
#include "TolvType/Kit/ZaRI/appearance_palette.h"
#include "TolvType/Kit/close_shortcut.h"
#include "TolvType/Panels/panel_chrome.h"

namespace tolv::app {
namespace {

using platform::InputMethodEvent;

constexpr std::uint16_t kEscape = 53;
constexpr std::uint16_t kKeypadEnter = 76;

// A key of the panel's own window as the panels read keys from the client.
std::optional<InputMethodEvent> panelKeyEvent(const QKeyEvent& event) {
  InputMethodEvent key;
  key.characters = event.text().toStdString();
  key.charactersIgnoringModifiers = key.characters;
  key.isRepeat = event.isAutoRepeat();
  if (event.key() == Qt::Key_Enter) {
    key.keyCode = kKeypadEnter;
    key.modifierFlags = InputMethodEvent::kNumericPad;
    return key;
  }
  const auto pressed = desktopKeyEvent(event);
  if (!pressed) return std::nullopt;
  key.keyCode = pressed->keyCode;
  key.modifierFlags = (pressed->command ? InputMethodEvent::kCommand : 0) |
                      (pressed->option ? InputMethodEvent::kOption : 0) |
                      (pressed->control ? InputMethodEvent::kControl : 0) |
                      (pressed->shift ? InputMethodEvent::kShift : 0) |
                      (pressed->function ? InputMethodEvent::kFunction : 0);
  return key;
}

}  // namespace

NonActivatingToolPanel::Environment NonActivatingToolPanel::Environment::standard() {
  Environment environment;
  environment.tracker = &ActiveClient::shared();
  environment.mainQueue = &platform::QtScheduler::main();
  environment.settings = core::ImeSettings::shared();
  environment.screens = CandidatePanel::systemEnvironment();
  return environment;
}

NonActivatingToolPanel::NonActivatingToolPanel(std::string titleKey, QSize size, Environment environment)
    : titleKey_(std::move(titleKey)), size_(size), environment_(std::move(environment)) {
  ToolPanelCoordinator::add(*this);
}

NonActivatingToolPanel::~NonActivatingToolPanel() {
  *alive_ = false;
  removeDismissMonitors();
  if (window_ != nullptr) window_->removeEventFilter(this);
  ToolPanelCoordinator::remove(*this);
}

bool NonActivatingToolPanel::handleKeyDown(const InputMethodEvent&) { return false; }

bool NonActivatingToolPanel::isVisible() const { return window_ != nullptr && window_->isVisible(); }

void NonActivatingToolPanel::toggle() {
  if (isVisible()) {
    hide();
  } else {
    show();
  }
}

void NonActivatingToolPanel::show() {
  ToolPanelCoordinator::willShow(*this);
  ActiveClient& tracker = *environment_.tracker;
  std::optional<ActiveClient::InputTarget> target;
  if (!tracker.ownProcessIsFrontmost()) target = tracker.inputTarget();
  pickDelivery_->prepare(
      [target] { return target && target->isCurrent(); },
      [target, queue = environment_.mainQueue](std::string text,
                                               std::shared_ptr<InputDeliveryRequest> request,
                                               PanelPickDelivery::ResultCallback done) {
        // On a later turn: the client sees the text after the panel is gone.
        queue->post([target, text = std::move(text), request = std::move(request), done = std::move(done)] {
          if (!target || !target->isCurrent()) {
            done(core::HostWriteResult::rejected);
            return;
          }
          done(target->commit(text, request));
        });
      });
  tracker.rememberFrontmostApp();
  if (window_ == nullptr) buildWindow();
  applyAppearance(environment_.settings->get(core::SettingsKey::appearance));
  refreshContent();
  place();
  window_->orderFrontRegardless();
  installDismissMonitors();
}

void NonActivatingToolPanel::hide() {
  const auto noted = pickDelivery_->request();
  if (!finishPanelEditing()) return;
  // Ending the editing may have delivered a pick or shown the panel again.
  if (pickDelivery_->request() != noted) return;
  pickDelivery_->cancel();
  takeOffScreen();
}

void NonActivatingToolPanel::takeOffScreen() {
  removeDismissMonitors();
  ToolPanelCoordinator::didHide(*this);
  if (window_ != nullptr) window_->hide();
}

bool NonActivatingToolPanel::finishPanelEditing() {
  if (window_ == nullptr) return true;
  if (QWidget* editing = window_->focusWidget()) editing->clearFocus();
  return true;
}

void NonActivatingToolPanel::applyAppearance(core::AppearanceMode mode) {
  if (window_ != nullptr) window_->setPalette(ZaRI::appearancePalette(mode));
}

void NonActivatingToolPanel::refreshContent() {
  if (window_ == nullptr) return;
  delete chrome_;
  chrome_ = makeChrome([this, alive = std::weak_ptr<bool>(alive_)] {
              if (alive.lock()) hide();
            }).release();
  window_->layout()->addWidget(chrome_);
  window_->setWindowTitle(QString::fromStdString(core::L10n::t(titleKey_)));
}

std::unique_ptr<PanelChrome> NonActivatingToolPanel::makeChrome(std::function<void()> onClose) {
  return std::make_unique<PanelChrome>(titleKey_, PanelSurface::card, std::move(onClose),
                                       makeTitleAccessory(), makeContent());
}

PanelPickDelivery::PickAction NonActivatingToolPanel::makePickAction(
    std::function<void(const std::string& text)> onAccepted) {
  const std::weak_ptr<bool> alive = alive_;
  return pickDelivery_->makeAction([this, alive] { return alive.lock() != nullptr && finishPanelEditing(); },
                                   [this] { takeOffScreen(); }, std::move(onAccepted));
}

void NonActivatingToolPanel::buildWindow() {
  window_ = std::make_unique<PanelChromePanel>();
  // The client keeps the focus and its insertion point.
  window_->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
  window_->setFocusPolicy(Qt::NoFocus);
  window_->resize(size_.width(), size_.height() + kTitleBarHeight);
  auto* layout = new QVBoxLayout(window_.get());
  layout->setContentsMargins(0, 0, 0, 0);
  window_->installEventFilter(this);
}

QRectF NonActivatingToolPanel::placement(QSize size, QPointF mouse, QRectF visible) {
  const qreal width = size.width();
  const qreal height = size.height() + kTitleBarHeight;
  qreal x = mouse.x() - 0.5 * width;
  // Below the pointer, or above it when the screen ends first.
  qreal y = mouse.y() + kBelowPointer;
  if (y + height > visible.bottom()) y = mouse.y() - kAbovePointer - height;
  x = std::min(visible.right() - width - kScreenMargin, std::max(visible.left() + kScreenMargin, x));
  // A panel taller than the screen keeps its title bar on it.
  y = std::max(visible.top() + kScreenMargin, std::min(visible.bottom() - height - kScreenMargin, y));
  return QRectF(x, y, width, height);
}

void NonActivatingToolPanel::place() {
  const auto& screens = environment_.screens;
  const QPointF mouse = screens.mouseLocation();
  const auto all = screens.screens();
  const QRectF visible = CandidatePanel::screen(mouse, all).visibleFrame;
  window_->setGeometry(placement(size_, mouse, visible).toRect());
}

void NonActivatingToolPanel::installDismissMonitors() {
  removeDismissMonitors();
  qApp->installEventFilter(this);
  if (environment_.outsideClicks != nullptr) {
    environment_.outsideClicks->start(
        [this, alive = std::weak_ptr<bool>(alive_), queue = environment_.mainQueue] {
          queue->post([this, alive] {
            if (alive.lock() && isVisible()) hide();
          });
        });
  }
  monitoring_ = true;
}

void NonActivatingToolPanel::removeDismissMonitors() {
  composing_ = false;
  if (!monitoring_) return;
  qApp->removeEventFilter(this);
  if (environment_.outsideClicks != nullptr) environment_.outsideClicks->stop();
  monitoring_ = false;
}

bool NonActivatingToolPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_.get() && event->type() == QEvent::Close) {
    if (!windowShouldClose()) {
      event->ignore();
      return true;
    }
    windowWillClose();
    return false;
  }
  if (!monitoring_ || !isVisible()) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* widget = qobject_cast<QWidget*>(watched);
      const QPointF at = static_cast<QMouseEvent*>(event)->globalPosition();
      if (widget != nullptr && widget->window() != window_.get() &&
          !window_->frameGeometry().contains(at.toPoint())) {
        hide();
      }
      return false;
    }
    case QEvent::InputMethod: {
      auto* widget = qobject_cast<QWidget*>(watched);
      if (widget != nullptr && widget->window() == window_.get()) {
        composing_ = !static_cast<QInputMethodEvent*>(event)->preeditString().isEmpty();
      }
      return false;
    }
    case QEvent::KeyPress: {
      // Seen once, at the widget the window gives its keys to.
      QWidget* receiver = window_->focusWidget() != nullptr ? window_->focusWidget() : window_.get();
      if (watched != receiver || composing_) return false;
      return keyOfPanel(*static_cast<QKeyEvent*>(event));
    }
    default:
      return false;
  }
}

bool NonActivatingToolPanel::keyOfPanel(QKeyEvent& event) {
  const auto key = panelKeyEvent(event);
  if ((key && key->keyCode == kEscape) || event.key() == Qt::Key_Escape || isCloseShortcut(event)) {
    hide();
    return true;
  }
  return key && handleKeyDown(*key);
}

bool NonActivatingToolPanel::windowShouldClose() {
  const auto noted = pickDelivery_->request();
  if (!finishPanelEditing()) return false;
  if (pickDelivery_->request() != noted) return false;
  pickDelivery_->cancel();
  return true;
}

void NonActivatingToolPanel::windowWillClose() {
  removeDismissMonitors();
  ToolPanelCoordinator::didHide(*this);
  pickDelivery_->cancel();
}

}  // namespace tolv::app
