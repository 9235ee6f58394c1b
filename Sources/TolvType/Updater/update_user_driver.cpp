#include "TolvType/Updater/update_user_driver.h"

#include <memory>
#include <utility>

#include <QApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QStringList>

#include "Platform/Bundle/bundle.h"
#include "TolvCore/Foundation/log.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/Kit/ZaRI/appearance_palette.h"
#include "TolvType/Updater/update_prompt_window.h"
#include "TolvType/Updater/updater_controller.h"

namespace tolv::app {
namespace {

using Model = UpdatePromptModel;
using Key = core::SettingsKey;

void nothing() {}

bool isLineSpace(QChar c) { return c == QChar('\t') || c.category() == QChar::Separator_Space; }

}  // namespace

UpdateUserDriver::UpdateUserDriver(core::ImeSettings& settings, std::function<void()> finished,
                                   bool showsWindow,
                                   std::function<void(ActivationPolicy)> setActivationPolicy)
    : settings_(settings),
      finished_(std::move(finished)),
      showsWindow_(showsWindow),
      setActivationPolicy_(std::move(setActivationPolicy)) {}

UpdateUserDriver::~UpdateUserDriver() {
  *alive_ = false;
  delete closing_.data();
}

std::string UpdateUserDriver::plainNotes(const std::optional<std::string>& html) {
  if (!html || html->empty()) return {};
  QString text = QString::fromStdString(*html);
  text.replace(QRegularExpression(QStringLiteral("<br\\s*/?>|</p>|</li>|</h[1-6]>"),
                                  QRegularExpression::CaseInsensitiveOption),
               QStringLiteral("\n"));
  text.remove(QRegularExpression(QStringLiteral("<[^>]+>")));
  // In this order, so that "&amp;lt;" stays "&lt;".
  text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
  text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
  text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
  text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
  QStringList lines;
  for (QString line : text.split(QChar('\n'))) {
    qsizetype start = 0;
    qsizetype end = line.size();
    while (start < end && isLineSpace(line[start])) ++start;
    while (end > start && isLineSpace(line[end - 1])) --end;
    if (end > start) lines.append(line.mid(start, end - start));
  }
  return lines.join(QChar('\n')).toStdString();
}

void UpdateUserDriver::display(Model::Phase phase, Action primary, Action secondary) {
  model_.onPrimary = std::move(primary);
  model_.onSecondary = std::move(secondary);
  model_.setPhase(std::move(phase));
  present();
}

void UpdateUserDriver::present() {
  if (!showsWindow_) return;
  if (!window_) {
    window_ = std::make_unique<UpdatePromptWindow>(model_, [alive = std::weak_ptr<bool>(alive_), this] {
      if (const auto living = alive.lock(); living && *living) model_.secondary();
    });
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      window_->move(screen->availableGeometry().center() - window_->rect().center());
    }
  }
  if (setActivationPolicy_) setActivationPolicy_(ActivationPolicy::accessory);
  window_->setPalette(ZaRI::appearancePalette(settings_.get(Key::appearance)));
  window_->show();
  window_->raise();
  window_->activateWindow();
}

void UpdateUserDriver::close() {
  if (window_) {
    window_->hide();
    // Later: the close may come from a click inside the window.
    delete closing_.data();
    closing_ = window_.release();
    closing_->deleteLater();
  }
  if (finished_) finished_();
}

UpdaterUserDriver::Action UpdateUserDriver::thenClose(Action action) {
  return [this, alive = std::weak_ptr<bool>(alive_), action = std::move(action)] {
    if (action) action();
    if (const auto living = alive.lock(); living && *living) close();
  };
}

void UpdateUserDriver::showPermissionRequest(std::function<void(UpdatePermissionResponse)> reply) {
  reply({settings_.get(Key::updateAutoCheck), false});
}

void UpdateUserDriver::showUserInitiatedUpdateCheck(Action cancellation) {
  display(Model::Checking{}, nothing, thenClose(std::move(cancellation)));
}

void UpdateUserDriver::showUpdateFound(const AppcastItem& item, UpdateStage stage,
                                       std::function<void(UpdateChoice)> reply) {
  model_.version = item.displayVersion;
  if (stage == UpdateStage::installing) {
    reply(UpdateChoice::install);
    return;
  }
  // Both buttons share one guard, so the updater hears exactly one answer.
  auto answered = std::make_shared<bool>(false);
  auto once = [answered, reply = std::move(reply)](UpdateChoice choice) {
    if (std::exchange(*answered, true)) return;
    reply(choice);
  };
  display(
      Model::Found{item.displayVersion, plainNotes(item.description)},
      [once] { once(UpdateChoice::install); }, thenClose([once] { once(UpdateChoice::dismiss); }));
}

void UpdateUserDriver::showUpdateNotFound(const std::string&, Action acknowledgement) {
  const auto version = platform::Bundle::main()->infoString("CFBundleShortVersionString").value_or("");
  auto done = thenClose(std::move(acknowledgement));
  display(Model::UpToDate{version}, done, done);
}

void UpdateUserDriver::showUpdaterError(const std::string& error, Action acknowledgement) {
  core::Log::info(core::Log::Category::panel, "更新失败：" + error);
  auto done = thenClose(std::move(acknowledgement));
  display(Model::Failed{}, done, done);
}

void UpdateUserDriver::showDownloadInitiated(Action cancellation) {
  display(Model::Downloading{0, 0}, nothing, thenClose(std::move(cancellation)));
}

void UpdateUserDriver::showDownloadDidReceiveExpectedContentLength(std::uint64_t length) {
  model_.setPhase(Model::Downloading{0, length});
}

void UpdateUserDriver::showDownloadDidReceiveData(std::uint64_t length) {
  const auto* downloading = std::get_if<Model::Downloading>(&model_.phase());
  if (downloading == nullptr) return;
  model_.setPhase(Model::Downloading{downloading->received + length, downloading->expected});
}

void UpdateUserDriver::showDownloadDidStartExtractingUpdate() {
  display(Model::Extracting{0}, nothing, nothing);
}

void UpdateUserDriver::showExtractionReceivedProgress(double progress) {
  model_.setPhase(Model::Extracting{progress});
}

void UpdateUserDriver::showReadyToInstallAndRelaunch(std::function<void(UpdateChoice)> reply) {
  display(Model::Installing{}, nothing, nothing);
  reply(UpdateChoice::install);
}

void UpdateUserDriver::showInstallingUpdate(bool, Action) { display(Model::Installing{}, nothing, nothing); }

void UpdateUserDriver::showUpdateInstalledAndRelaunched(bool, Action acknowledgement) {
  if (acknowledgement) acknowledgement();
  close();
}

void UpdateUserDriver::showUpdateInFocus() { present(); }

void UpdateUserDriver::dismissUpdateInstallation() { close(); }

}  // namespace tolv::app
