#include "TolvType/Panels/login_window_controller.h"

#include <utility>

#include <QGuiApplication>
#include <QPalette>
#include <QPointer>
#include <QScreen>

#include "TolvCore/Base/l10n.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/Panels/login_model.h"
#include "TolvType/Panels/login_view.h"
#include "TolvType/Panels/panel_chrome.h"
#include "TolvType/Panels/panel_chrome_window.h"
#include "TolvType/Kit/ZaRI/appearance_palette.h"

namespace tolv::app {

LoginWindowController& LoginWindowController::shared() {
  // Never destroyed: callers may reach it until the process ends.
  static auto* const controller = new LoginWindowController;
  return *controller;
}

LoginWindowController::LoginWindowController(std::unique_ptr<LoginModel> model)
    : model_(model ? std::move(model) : std::make_unique<LoginModel>()) {}

LoginWindowController::~LoginWindowController() = default;

void LoginWindowController::show(std::function<void()> onDone) {
  model_->onDone = std::move(onDone);
  model_->reset();
  if (!window_) createWindow();
  // Every show: a successful sign-in closes the window, which may be gone by
  // the time a late reply arrives.
  model_->onClose = [window = QPointer<PanelChromeWindow>(window_.get())] {
    if (window) window->performClose();
  };
  window_->setWindowTitle(QString::fromStdString(core::L10n::t("login.title")));
  window_->setPalette(ZaRI::appearancePalette(core::ImeSettings::shared()->get(core::SettingsKey::appearance)));
  window_->makeKeyAndOrderFront();
}

LoginView* LoginWindowController::view() const {
  return chrome_ != nullptr ? static_cast<LoginView*>(chrome_->content()) : nullptr;
}

PanelChrome* LoginWindowController::makeContent(LoginModel& model, std::function<void()> onClose) {
  return new PanelChrome("login.title", PanelSurface::card, std::move(onClose), nullptr,
                         new LoginView(model));
}

void LoginWindowController::createWindow() {
  window_ = std::make_unique<PanelChromeWindow>();
  chrome_ = makeContent(*model_, [window = QPointer<PanelChromeWindow>(window_.get())] {
    if (window) window->performClose();
  });
  chrome_->setParent(window_.get());
  window_->setFixedSize(kWidth, kHeight);
  chrome_->setGeometry(0, 0, kWidth, kHeight);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame(QPoint(), QSize(kWidth, kHeight));
    frame.moveCenter(screen->availableGeometry().center());
    window_->move(frame.topLeft());
  }
}

}  // namespace tolv::app
