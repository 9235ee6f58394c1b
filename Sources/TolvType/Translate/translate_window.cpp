/*
 * Joins the model, its view and the panel frame into one reusable window. show() captures the
 * client and prepares the model while the window is still hidden, and only then creates or raises
 * it, so the capture sees the application the user was typing in. A delivered translation closes
 * the window. The event filter stops running work on a close, fits the chrome to the window and
 * stores its frame, which place() reads when the window is created.
 */
#include "TolvType/Translate/translate_window.h"

#include <utility>

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include "TolvCore/Base/l10n.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/Controller/active_client.h"
#include "TolvType/Panels/panel_chrome.h"
#include "TolvType/Panels/panel_chrome_window.h"
#include "TolvType/Kit/ZaRI/appearance_palette.h"
#include "TolvType/Translate/translate_model.h"
#include "TolvType/Translate/translate_view.h"
#include "TolvType/Translate/translation_result_destination.h"
#include "TolvType/Updater/updater_controller.h"

namespace tolv::app {
namespace {

QRect rectOf(const core::ImeSettings::Rect& frame) {
  return QRect(qRound(frame.x), qRound(frame.y), qRound(frame.width), qRound(frame.height));
}

// Any overlap with a screen's available area is enough, so a frame that is mostly off the screen
// is still accepted.
bool onSomeScreen(const QRect& frame) {
  for (const QScreen* screen : QGuiApplication::screens()) {
    if (screen->availableGeometry().intersects(frame)) return true;
  }
  return false;
}

}  // namespace

TranslateWindow& TranslateWindow::shared() {
  // Never destroyed: the model lives as long as the process.
  static auto* const window = [] {
    Environment environment;
    environment.settings = core::ImeSettings::shared();
    environment.rememberFrontmostApp = [] { ActiveClient::shared().rememberFrontmostApp(); };
    environment.captureClient = []() -> std::optional<CapturedClient> {
      auto destination = TranslationResultDestination::capture(ActiveClient::shared());
      if (destination == nullptr) return std::nullopt;
      // Copied out before the return: the braces evaluate from left to right, so destination is
      // already empty when the second member is set.
      std::string selection = destination->selection().text();
      return CapturedClient{std::move(destination), std::move(selection)};
    };
    // Linux desktops have no per-process activation policy.
    environment.setActivationPolicy = [](ActivationPolicy) {};
    environment.makeContent = [](TranslateModel& model) { return new TranslateView(model, true); };
    return new TranslateWindow(std::make_unique<TranslateModel>(), std::move(environment));
  }();
  return *window;
}

TranslateWindow::TranslateWindow(std::unique_ptr<TranslateModel> model, Environment environment)
    : model_(std::move(model)), environment_(std::move(environment)) {
  // The callback is held by the model, so it checks through QPointer that this object still
  // exists, and then that a window has been created.
  model_->onDelivered = [owner = QPointer<TranslateWindow>(this)] {
    if (owner && owner->window_) owner->window_->close();
  };
}

TranslateWindow::~TranslateWindow() = default;

void TranslateWindow::show() {
  bool noClient = false;
  // Only a hidden or not yet created window captures anew. Calling show() on a visible one leaves
  // its destination and selection alone.
  if (!window_ || !window_->isVisible()) {
    // Both calls must come before the window is raised, or it could itself be the application in
    // front.
    environment_.rememberFrontmostApp();
    auto captured = environment_.captureClient();
    noClient = !captured;
    if (captured) {
      model_->prepare(std::move(captured->destination), std::move(captured->selection));
    } else {
      model_->prepare(nullptr, {});
    }
  }
  model_->prepareForShow();
  // After the model's preparation, which may change the target language and
  // with it clear the status: the notice must stay while insertion cannot work.
  if (noClient) model_->setStatus(core::L10n::t("translate.targetChanged"));
  environment_.setActivationPolicy(ActivationPolicy::accessory);
  if (!window_) createWindow();
  // Read from the settings at each show, so a changed appearance takes effect the next time the
  // window comes up.
  window_->setPalette(ZaRI::appearancePalette(environment_.settings->get(core::SettingsKey::appearance)));
  window_->makeKeyAndOrderFront();
}

void TranslateWindow::createWindow() {
  window_ = std::make_unique<PanelChromeWindow>();
  chrome_ = new PanelChrome(
      "translate.title", PanelSurface::card,
      [window = QPointer<PanelChromeWindow>(window_.get())] {
        if (window) window->performClose();
      },
      nullptr, environment_.makeContent(*model_), window_.get());
  window_->setWindowTitle(QString::fromStdString(core::L10n::t("translate.title")));
  // Set before place(), so Qt enlarges a stored frame that is too small: a width of 500 becomes
  // 560.
  window_->setMinimumSize(kMinimumWidth, kMinimumHeight);
  place();
  // The chrome fills the window whatever its size.
  window_->installEventFilter(this);
  // place() ran before the filter was installed, so its resize was not seen there and the chrome
  // needs its first size from here.
  chrome_->setGeometry(window_->rect());
}

void TranslateWindow::place() {
  if (const auto stored = environment_.settings->translateWindowFrame();
      stored && onSomeScreen(rectOf(*stored))) {
    window_->setGeometry(rectOf(*stored));
    return;
  }
  // A frame off every screen (a display was removed) stays stored until the
  // next move or resize.
  QRect frame(QPoint(), QSize(kWidth, kHeight));
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    frame.moveCenter(screen->availableGeometry().center());
  window_->setGeometry(frame);
}

// Only watches: it returns false for every event, so the window still handles each one itself.
bool TranslateWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched != window_.get()) return false;
  switch (event->type()) {
    case QEvent::Resize:
      chrome_->setGeometry(window_->rect());
      // A resize on these desktops arrives whole, as at the end of a live
      // resize.
      storeFrame();
      break;
    case QEvent::Move:
      storeFrame();
      break;
    case QEvent::Close:
      windowWillClose();
      break;
    default:
      break;
  }
  return false;
}

void TranslateWindow::storeFrame() {
  // A move or resize that arrives while the window is hidden leaves the stored frame unchanged.
  if (!window_->isVisible()) return;
  const QRect frame = window_->geometry();
  environment_.settings->setTranslateWindowFrame(core::ImeSettings::Rect{
      double(frame.x()), double(frame.y()), double(frame.width()), double(frame.height())});
}

// The window and model are kept after a close, so recording and translation would go on if they
// were not stopped here.
void TranslateWindow::windowWillClose() {
  model_->stopRecording(false);
  model_->cancelTranslation();
  environment_.setActivationPolicy(ActivationPolicy::prohibited);
}

}  // namespace tolv::app
