/*
 * Puts the AI assistant in one lasting window and links it to the client application on both
 * sides. When coming up from hidden, show reads the client's text and captures the destination
 * before the window takes the focus, then hands both to the model. The window is built once and
 * only hidden afterwards. A close, by the user or after a delivery, arrives in eventFilter and
 * ends in windowWillClose, which cancels the model's request.
 */
#include "TolvType/Panels/ai_panel.h"

#include <utility>

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include "TolvCore/Account/account_token_store.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/Controller/active_client.h"
#include "TolvType/Controller/tolv_input_controller.h"
#include "TolvType/Panels/ai_panel_model.h"
#include "TolvType/Panels/ai_panel_view.h"
#include "TolvType/Panels/ime_result_destination.h"
#include "TolvType/Panels/panel_chrome.h"
#include "TolvType/Panels/panel_chrome_window.h"
#include "TolvType/Kit/ZaRI/appearance_palette.h"
#include "TolvType/Updater/updater_controller.h"

namespace tolv::app {

AiPanel& AiPanel::shared() {
  // Never destroyed: the model lives as long as the process.
  static auto* const panel = [] {
    // Only the controller that owns the client lends its text.
    const auto owner = [] { return ActiveClient::shared().controller(); };
    Environment environment;
    environment.settings = core::ImeSettings::shared();
    environment.rememberFrontmostApp = [] { ActiveClient::shared().rememberFrontmostApp(); };
    // The writing panel takes the focus, so a result first gives it back.
    environment.makeDestination = [] {
      return std::shared_ptr<ResultDestination>(ImeResultDestination::make(ActiveClient::shared(), true));
    };
    // The controller is looked up at each call, not kept, because the client's owner changes while
    // the panel lives; without one the text is empty.
    environment.selectedText = [owner](int maxLength) {
      const auto* controller = owner();
      return controller != nullptr ? controller->selectedTextForPanel(maxLength) : std::string();
    };
    environment.textBeforeCursor = [owner](int maxLength) {
      const auto* controller = owner();
      return controller != nullptr ? controller->textBeforeCursorForPanel(maxLength) : std::string();
    };
    // Linux desktops have no per-process activation policy.
    environment.setActivationPolicy = [](ActivationPolicy) {};
    return new AiPanel(std::make_unique<AiPanelModel>([] { return core::AccountTokenStore::snapshot(); }),
                       std::move(environment));
  }();
  return *panel;
}

AiPanel::AiPanel(std::unique_ptr<AiPanelModel> model, Environment environment)
    : model_(std::move(model)), environment_(std::move(environment)) {
  // By the time this runs the model has already dropped its request, so the cancel that the close
  // brings has nothing left to stop.
  model_->onDelivered = [owner = QPointer<AiPanel>(this)] {
    if (owner && owner->window_) owner->window_->performClose();
  };
}

AiPanel::~AiPanel() = default;

// The cast holds because createWindow is the one place that sets chrome_, and it passes an
// AiPanelView as the content.
AiPanelView* AiPanel::view() const {
  return chrome_ != nullptr ? static_cast<AiPanelView*>(chrome_->content()) : nullptr;
}

void AiPanel::show(std::optional<core::AiAssistant::Action> action) {
  if (!window_ || !window_->isVisible()) {
    // This must come before the window is raised, or the panel itself would be the application in
    // front.
    environment_.rememberFrontmostApp();
    std::string material = environment_.selectedText(kMaterialLength);
    auto destination = environment_.makeDestination();
    // The text before the caret is a fallback: with "abc" selected, "abc" is the material and the
    // text before the caret is not read.
    if (material.empty()) material = environment_.textBeforeCursor(kMaterialLength);
    model_->prepare(std::move(destination), std::move(material));
  }
  // From here on the steps also apply to a visible panel: language, login state and appearance may
  // have changed since the last show, and setting them leaves the input and the request alone.
  model_->imeLanguage = environment_.settings->inputLanguage();
  if (action) model_->setSelectedAction(*action);
  model_->refreshLoginState();
  environment_.setActivationPolicy(ActivationPolicy::accessory);
  if (!window_) createWindow();
  window_->setPalette(ZaRI::appearancePalette(environment_.settings->get(core::SettingsKey::appearance)));
  window_->makeKeyAndOrderFront();
}

void AiPanel::createWindow() {
  window_ = std::make_unique<PanelChromeWindow>();
  // The view gets a copy of the reading function, not the panel, so it can fetch fresh client text
  // without knowing who supplies it.
  auto* content = new AiPanelView(*model_, [textBeforeCursor = environment_.textBeforeCursor] {
    return textBeforeCursor(kMaterialLength);
  });
  chrome_ = new PanelChrome(
      "hotkey.ai", PanelSurface::card,
      [window = QPointer<PanelChromeWindow>(window_.get())] {
        if (window) window->performClose();
      },
      nullptr, content, window_.get());
  window_->setWindowTitle(QString::fromStdString(core::L10n::t("hotkey.ai")));
  window_->setMinimumSize(kMinimumWidth, kMinimumHeight);
  // Centred only when made; afterwards it stays where the user left it.
  QRect frame(QPoint(), QSize(kWidth, kHeight));
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    frame.moveCenter(screen->availableGeometry().center());
  window_->setGeometry(frame);
  // The chrome fills the window whatever its size.
  window_->installEventFilter(this);
  // Sizes the chrome at once instead of waiting for the first resize event.
  chrome_->setGeometry(window_->rect());
}

// Returns false on every path, so the window still handles its own resize and close. The filter is
// installed after chrome_ is set, so a resize finds it present.
bool AiPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched != window_.get()) return false;
  if (event->type() == QEvent::Resize) chrome_->setGeometry(window_->rect());
  if (event->type() == QEvent::Close) windowWillClose();
  return false;
}

// The window, the input and the output stay as they are; the next show from hidden prepares the
// model anew.
void AiPanel::windowWillClose() {
  // A late reply or a delivery still waiting must change nothing.
  model_->cancel();
  environment_.setActivationPolicy(ActivationPolicy::prohibited);
}

}  // namespace tolv::app
