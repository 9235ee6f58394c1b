// The settings model's side of the applications in which typing starts in
// Latin mode: the running applications offered, adding by identifier or by
// choosing installed applications, removing, and how a listed identifier is
// shown.
#include "TolvType/Settings/settings_model.h"

#include <algorithm>
#include <set>

#include <QFileDialog>
#include <QString>

#include "Platform/Desktop/desktop_entry.h"
#include "Platform/Files/file_reading.h"

namespace tolv::app {
namespace {

// Where the system's launchers keep the installed applications.
constexpr auto kApplicationsFolder = "/usr/share/applications";
// The icon of an application whose desktop file names none.
constexpr std::string_view kGenericIcon = "application-x-executable";

// Spaces and tabs, as the setting trims its entries: a line break stays and
// makes the identifier match no application.
std::string_view trimmedSpacesAndTabs(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::vector<std::filesystem::path> chooseInstalledApplications() {
  std::vector<std::filesystem::path> chosen;
  for (const auto& file : QFileDialog::getOpenFileNames(nullptr, {}, QString::fromUtf8(kApplicationsFolder),
                                                        QStringLiteral("Applications (*.desktop)"))) {
    chosen.emplace_back(file.toStdString());
  }
  return chosen;
}

}  // namespace

void SettingsModel::completeLatinAppOperations() {
  if (!operations_.runningApplications) {
    operations_.runningApplications = [] {
      return platform::Workspace(platform::Workspace::systemRoots()).runningApplications();
    };
  }
  if (!operations_.findApplication) {
    operations_.findApplication = [](std::string_view identifier) {
      return platform::Workspace(platform::Workspace::systemRoots()).application(identifier);
    };
  }
  if (!operations_.chooseApplications) operations_.chooseApplications = chooseInstalledApplications;
}

void SettingsModel::addLatinApp(std::string_view bundleIdentifier) {
  const auto identifier = trimmedSpacesAndTabs(bundleIdentifier);
  if (identifier.empty()) return;
  auto apps = s_->latinAutoApps();
  if (std::find(apps.begin(), apps.end(), identifier) != apps.end()) return;
  apps.emplace_back(identifier);
  s_->setLatinAutoApps(apps);
  setLatinAutoApps(s_->latinAutoApps());
  setNewLatinApp({});
}

void SettingsModel::removeLatinApp(std::string_view bundleIdentifier) {
  auto apps = s_->latinAutoApps();
  std::erase(apps, bundleIdentifier);
  s_->setLatinAutoApps(apps);
  setLatinAutoApps(s_->latinAutoApps());
}

std::vector<SettingsModel::LatinAppCandidate> SettingsModel::runningApps() const {
  const std::set<std::string, std::less<>> listed(latinAutoApps_.begin(), latinAutoApps_.end());
  std::vector<LatinAppCandidate> candidates;
  for (const auto& application : operations_.runningApplications()) {
    if (!application.regular || !application.identifier || listed.contains(*application.identifier)) continue;
    candidates.push_back(
        {*application.identifier, application.localizedName.value_or(*application.identifier)});
  }
  // Case-insensitive by character, never by the locale's collation, so every
  // machine lists the same order.
  std::stable_sort(candidates.begin(), candidates.end(), [](const auto& left, const auto& right) {
    return QString::fromStdString(left.name).compare(QString::fromStdString(right.name),
                                                     Qt::CaseInsensitive) < 0;
  });
  return candidates;
}

void SettingsModel::chooseLatinAppFromDisk() {
  for (const auto& file : operations_.chooseApplications()) {
    const auto identifier = platform::desktopFileIdentifier(file.filename().string());
    const auto text = platform::readFile(file);
    if (!identifier || !text || !platform::parseDesktopEntry(*text, {})) continue;
    addLatinApp(*identifier);
  }
}

SettingsModel::LatinAppDisplayInfo SettingsModel::resolveLatinAppInfo(
    std::string_view bundleIdentifier) const {
  LatinAppDisplayInfo info{.identifier = std::string(bundleIdentifier),
                           .name = std::string(bundleIdentifier),
                           .icon = std::nullopt};
  const auto installed = operations_.findApplication(bundleIdentifier);
  if (!installed) return info;
  auto name = installed->entry.name;
  if (name.ends_with(".app")) name.resize(name.size() - 4);
  if (!name.empty()) info.name = std::move(name);
  info.icon = installed->entry.icon.empty() ? std::string(kGenericIcon) : installed->entry.icon;
  info.found = true;
  return info;
}

}  // namespace tolv::app
