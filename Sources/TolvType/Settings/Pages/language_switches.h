#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "TolvCore/Base/tolv_edition.h"
#include "TolvCore/Settings/settings_keys.h"

namespace tolv::app {

// One per-language typing switch of the Languages page.
struct LanguageSwitch {
  std::string title;   // already localised
  std::string tipKey;  // empty without a tip
  core::BoolKey key;
};

// The switches an edition shows, in order: the Tibetan ones and the Uyghur
// one only where the edition offers the language, then the two Chinese ones.
std::vector<LanguageSwitch> languageSwitches(core::TolvEdition edition);

}  // namespace tolv::app
