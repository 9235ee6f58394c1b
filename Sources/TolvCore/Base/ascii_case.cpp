#include "TolvCore/Base/ascii_case.h"

namespace tolv::core {

std::string asciiLowercased(std::string_view text) {
  std::string lower(text);
  for (auto& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

}  // namespace tolv::core
