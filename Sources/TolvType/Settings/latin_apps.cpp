// The settings model's side of the applications in which typing starts in
// Latin mode.
#include "TolvType/Settings/settings_model.h"

#include <algorithm>

namespace tolv::app {
namespace {

// Spaces and tabs, as the setting trims its entries: a line break stays and
// makes the identifier match no application.
std::string_view trimmedSpacesAndTabs(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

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

}  // namespace tolv::app
