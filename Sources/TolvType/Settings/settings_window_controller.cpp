/*
 * Keeps one settings window over one model and brings it forward on request. Each showing reloads
 * the model, picks the page and raises the activation policy before the window appears; the window
 * itself is built on the first showing and reused. Closing comes back through the window's
 * willClose hook, which either ends the process or lowers the policy again.
 */
#include "TolvType/Settings/settings_window_controller.h"

#include <utility>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include "TolvCore/Base/l10n.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/Kit/ZaRI/appearance_palette.h"
#include "TolvType/Kit/activation_policy.h"
#include "TolvType/Settings/Pages/settings_root_view.h"
#include "TolvType/Settings/Window/titled_window.h"

namespace tolv::app {

namespace {

// A function-local static exists from its first use, so operations can be provided at any point of
// start-up, whatever the order of static initialisation.
SettingsModel::Operations& providedOperations() {
  static SettingsModel::Operations operations;
  return operations;
}

}  // namespace

void SettingsWindowController::provideOperations(SettingsModel::Operations operations) {
  providedOperations() = std::move(operations);
}

SettingsWindowController& SettingsWindowController::shared() {
  // Never destroyed: the model lives as long as the process.
  static auto* const controller = [] {
    Environment environment;
    environment.makeRootView = [](SettingsModel& model) {
      return new SettingsRootView(model, PagesEnvironment::process());
    };
    // Linux desktops have no per-process activation policy.
    environment.setActivationPolicy = [](ActivationPolicy) {};
    environment.terminate = [] { QCoreApplication::quit(); };
    // The provided operations are moved into the model here, once. Anything provided after the
    // first call of shared() no longer reaches it.
    return new SettingsWindowController(
        std::make_unique<SettingsModel>(core::ImeSettings::shared(), std::move(providedOperations())),
        std::move(environment));
  }();
  return *controller;
}

SettingsWindowController::SettingsWindowController(std::unique_ptr<SettingsModel> model,
                                                   Environment environment)
    : model_(std::move(model)), environment_(std::move(environment)) {}

// Defaulted here because unique_ptr needs the complete TitledWindow to delete it. Members go in
// reverse order of declaration, so the window is destroyed before the model its content was built
// over.
SettingsWindowController::~SettingsWindowController() = default;

void SettingsWindowController::show(SettingsTab tab) {
  // The other process may have changed the store since the last showing.
  model_->reload();
  // Only a request for the input page is redirected; any other tab opens as asked, even before
  // onboarding is done.
  if (tab == SettingsTab::input && !model_->setting(core::SettingsKey::onboardingDone))
    tab = SettingsTab::welcome;
  model_->setSelectedTab(tab);
  environment_.setActivationPolicy(ActivationPolicy::accessory);
  if (!window_) createWindow();
  // The interface language may have changed since the last showing.
  applyTitle(core::L10n::t("settings.windowTitle"));
  applyAppearance();
  window_->show();
  window_->raise();
  window_->activateWindow();
}

void SettingsWindowController::windowWillClose() {
  if (standaloneQuitOnClose) {
    environment_.terminate();
  } else {
    environment_.setActivationPolicy(ActivationPolicy::prohibited);
  }
}

// Runs once, from the first show(), and leaves the window hidden.
void SettingsWindowController::createWindow() {
  window_ = std::make_unique<TitledWindow>();
  window_->setObjectName(QStringLiteral("tolv-settings"));
  window_->setContent(environment_.makeRootView(*model_));
  window_->setMinimumSize(kMinimumWidth, kMinimumHeight);
  // Centred in the area left free by panels: with 1920 by 1040 available at (0, 0), the 1000 by
  // 720 frame starts at (460, 160). Without a primary screen it stays at the origin.
  QRect frame(QPoint(), QSize(kWidth, kHeight));
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    frame.moveCenter(screen->availableGeometry().center());
  window_->setGeometry(frame);
  window_->willClose = [this] { windowWillClose(); };
  // The window is the connection's context, so the connection ends with it. The first tab is
  // selected before this exists, which is why show() also sets the title itself.
  QObject::connect(model_.get(), &SettingsModel::windowTitleChanged, window_.get(),
                   [this](const std::string& title) { applyTitle(title); });
}

void SettingsWindowController::applyTitle(const std::string& title) {
  window_->setWindowTitle(QString::fromStdString(title));
}

void SettingsWindowController::applyAppearance() {
  window_->setPalette(ZaRI::appearancePalette(model_->settings().get(core::SettingsKey::appearance)));
}

}  // namespace tolv::app
