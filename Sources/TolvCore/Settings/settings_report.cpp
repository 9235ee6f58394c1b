/*
 * Builds a tab-separated text with one line per setting, pairing the factory map's value with the
 * one the settings' defaults store returns.
 */
#include "TolvCore/Settings/settings_report.h"

#include "TolvCore/Settings/ime_settings.h"

namespace tolv::core {
namespace {

std::string shown(const std::optional<nlohmann::json>& value) {
  // Indent -1 keeps the JSON on one line, and the replace handler turns invalid UTF-8 into U+FFFD
  // where the default handler would throw.
  return value ? value->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) : std::string("none");
}

}  // namespace

std::string settingsReport(const ImeSettings& settings) {
  const auto factory = ImeSettings::factoryDefaults();
  std::string report;
  for (const auto& row : settingsTable()) {
    const auto registered = factory.find(row.key);
    const auto stored = settings.defaults().storedObject(row.key);
    report += std::string(row.key);
    report += "\tfactory=" + shown(registered == factory.end() ? std::nullopt : std::optional(registered->second));
    report += "\tcurrent=" + shown(settings.defaults().object(row.key));
    if (stored) report += "\tstored";
    report += '\n';
  }
  return report;
}

}  // namespace tolv::core
