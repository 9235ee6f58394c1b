/*
 * Turns a key choice into text: displayName passes the key from l10nKey to the localisation
 * lookup, while chineseName answers from literals here.
 */
#include "TolvCore/Base/latin_switch_key.h"

#include "TolvCore/Base/l10n.h"

namespace tolv::core {

std::string l10nKey(LatinSwitchKey key) { return "latinKey." + std::string(rawValue(key)); }

std::string displayName(LatinSwitchKey key) { return L10n::t(l10nKey(key)); }

std::string_view chineseName(LatinSwitchKey key) {
  switch (key) {
    case LatinSwitchKey::capsLock:
      return "CapsLock 单击";
    case LatinSwitchKey::shift:
      return "Shift 单击";
    case LatinSwitchKey::off:
      return "关闭";
  }
  return {};
}

}  // namespace tolv::core
