/*
 * Converts the system locale's interface language list from Qt to standard strings, keeping its
 * order.
 */
#include "Platform/Settings/preferred_languages.h"

#include <QLocale>

namespace tolv::platform {

std::vector<std::string> preferredLanguages() {
  std::vector<std::string> tags;
  for (const auto& tag : QLocale::system().uiLanguages()) tags.push_back(tag.toStdString());
  return tags;
}

}  // namespace tolv::platform
