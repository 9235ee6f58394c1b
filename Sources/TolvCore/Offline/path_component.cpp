/*
 * Judges a name by its bytes alone, without asking the file system.
 */
#include "TolvCore/Offline/path_component.h"

namespace tolv::core {

bool isPathComponent(std::string_view name) {
  if (name.empty() || name.size() > 255 || name == "." || name == "..") return false;
  return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

}  // namespace tolv::core
