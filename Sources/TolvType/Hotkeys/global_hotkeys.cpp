#include "TolvType/Hotkeys/global_hotkeys.h"

#include <map>
#include <string>

#include "TolvCore/Base/text_case.h"

namespace tolv::app {

std::optional<std::uint32_t> GlobalHotkeys::keyCode(std::string_view letter) {
  static const std::map<std::string, std::uint32_t, std::less<>> codes{
      {"a", 0},  {"b", 11}, {"c", 8},  {"d", 2},  {"e", 14}, {"f", 3},  {"g", 5},  {"h", 4},
      {"i", 34}, {"j", 38}, {"k", 40}, {"l", 37}, {"m", 46}, {"n", 45}, {"o", 31}, {"p", 35},
      {"q", 12}, {"r", 15}, {"s", 1},  {"t", 17}, {"u", 32}, {"v", 9},  {"w", 13}, {"x", 7},
      {"y", 16}, {"z", 6},  {".", 47}, {",", 43}, {"/", 44}, {";", 41}, {"'", 39},
  };
  const auto found = codes.find(core::lowerCased(letter));
  if (found == codes.end()) return std::nullopt;
  return found->second;
}

}  // namespace tolv::app
