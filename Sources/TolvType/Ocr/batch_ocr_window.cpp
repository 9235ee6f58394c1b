/*
 * Keeps one batch window and its job model together, from the first show to the end of the
 * process. Showing the window builds it once, then refreshes its title and palette each time. A
 * close request passes through an event filter that asks the controller, and a job still importing
 * or running turns the close into a cancel. What lies outside, such as the file chooser and the
 * activation policy, is reached through the Environment callbacks.
 */
#include "TolvType/Ocr/batch_ocr_window.h"

#include <utility>

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include "TolvCore/Base/l10n.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/Ocr/batch_ocr_model.h"
#include "TolvType/Ocr/batch_ocr_view.h"
#include "TolvType/Settings/Window/titled_window.h"
#include "TolvType/Kit/ZaRI/appearance_palette.h"
#include "TolvType/Settings/settings_window_controller.h"
#include "TolvType/Updater/updater_controller.h"

namespace tolv::app {
namespace {

// Asks the controller before the window closes, whatever closes it.
class CloseGuard final : public QObject {
 public:
  explicit CloseGuard(BatchOcrWindow& controller) : controller_(controller) {}

 protected:
  // The type is tested first because windowShouldClose has a side effect: it cancels a running
  // job, so it must be asked for close events alone. Returning true keeps the refused event from
  // reaching the window.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Close || controller_.windowShouldClose()) return QObject::eventFilter(watched, event);
    event->ignore();
    return true;
  }

 private:
  BatchOcrWindow& controller_;
};

// The batch window itself is left out, so that it cannot count as the other window while it is
// closing.
bool anotherMainWindowVisible(const QWidget* batchWindow) {
  for (const QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget == batchWindow || !widget->isVisible()) continue;
    // Panels, tips and menus never become main.
    const Qt::WindowType type = widget->windowType();
    if (type == Qt::Window || type == Qt::Dialog) return true;
  }
  return false;
}

}  // namespace

BatchOcrWindow& BatchOcrWindow::shared() {
  // Never destroyed: the job lives as long as the process.
  static auto* const controller = [] {
    Environment environment;
    // Linux desktops have no per-process activation policy.
    environment.setActivationPolicy = [](ActivationPolicy) {};
    environment.chooseFiles = [] {
      std::vector<std::filesystem::path> files;
      const QStringList chosen = QFileDialog::getOpenFileNames(
          nullptr, QString::fromStdString(core::L10n::t("batchOcr.chooseImages")), QString(),
          QStringLiteral("Images and PDF (*.png *.jpg *.jpeg *.heic *.tif *.tiff *.bmp *.gif *.webp *.pdf)"));
      for (const QString& file : chosen) files.emplace_back(file.toStdString());
      return files;
    };
    environment.openOfflineSettings = [] { SettingsWindowController::shared().show(SettingsTab::offlineAi); };
    auto* made = new BatchOcrWindow(std::make_unique<BatchOcrModel>(BatchOcrModel::defaultDirectory()),
                                    std::move(environment));
    // Set after construction because the callback needs the controller's address. It reads
    // window() at each call, as no window exists yet at this point.
    made->environment_.otherMainWindowVisible = [made] { return anotherMainWindowVisible(made->window()); };
    return made;
  }();
  return *controller;
}

BatchOcrWindow::BatchOcrWindow(std::unique_ptr<BatchOcrModel> model, Environment environment)
    : model_(std::move(model)), environment_(std::move(environment)) {}

// closeGuard_ is declared after window_ and is destroyed first, so the filter is detached before
// either goes.
BatchOcrWindow::~BatchOcrWindow() {
  if (window_) window_->removeEventFilter(closeGuard_.get());
}

void BatchOcrWindow::show() {
  environment_.setActivationPolicy(ActivationPolicy::accessory);
  if (!window_) createWindow();
  window_->setWindowTitle(QString::fromStdString(core::L10n::t("membership.batchOcr")));
  window_->setPalette(ZaRI::appearancePalette(core::ImeSettings::shared()->get(core::SettingsKey::appearance)));
  // The window may already be open behind others, so showing it is not enough; it is also raised
  // and activated.
  window_->show();
  window_->raise();
  window_->activateWindow();
}

void BatchOcrWindow::chooseFiles() {
  if (!window_ || model_->busy()) return;
  const auto files = environment_.chooseFiles();
  // The job may have started while the chooser was open.
  if (files.empty() || model_->busy()) return;
  model_->add(files);
}

// A refused close does not close the window later by itself; the user closes it again once the job
// has ended.
bool BatchOcrWindow::windowShouldClose() {
  if (!model_->running() && !model_->importing()) return true;
  model_->cancel();
  return false;
}

// A missing otherMainWindowVisible callback counts as no other window, so the policy is set to
// prohibited.
void BatchOcrWindow::windowWillClose() {
  if (!environment_.otherMainWindowVisible || !environment_.otherMainWindowVisible())
    environment_.setActivationPolicy(ActivationPolicy::prohibited);
}

void BatchOcrWindow::createWindow() {
  window_ = std::make_unique<TitledWindow>();
  window_->setObjectName(QStringLiteral("tolv-batch-ocr"));
  view_ = new BatchOcrView(*model_, [this] { chooseFiles(); });
  view_->setPrepareOffline([this] {
    if (environment_.openOfflineSettings) environment_.openOfflineSettings();
  });
  window_->setContent(view_);
  window_->setMinimumSize(kMinimumWidth, kMinimumHeight);
  // On an available area of 1920 by 1040 at the origin, the 900 by 650 frame lands at 510, 195.
  // Without a screen it stays at 0, 0.
  QRect frame(QPoint(), QSize(kWidth, kHeight));
  if (const QScreen* screen = QGuiApplication::primaryScreen()) frame.moveCenter(screen->availableGeometry().center());
  window_->setGeometry(frame);
  closeGuard_ = std::make_unique<CloseGuard>(*this);
  // Installing a filter does not pass ownership, hence the closeGuard_ member that keeps it alive.
  window_->installEventFilter(closeGuard_.get());
  window_->willClose = [this] { windowWillClose(); };
}

}  // namespace tolv::app
