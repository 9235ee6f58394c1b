/*
 * Builds the switch list afresh for an edition, testing its languages in a fixed order; the result
 * holds only texts and setting keys, and the caller makes the controls.
 */
#include "TolvType/Settings/Pages/language_switches.h"

#include "TolvCore/Base/l10n.h"

namespace tolv::app {

std::vector<LanguageSwitch> languageSwitches(core::TolvEdition edition) {
  using Key = core::SettingsKey;
  std::vector<LanguageSwitch> switches;
  if (edition.offers("bo")) {
    switches.push_back({core::L10n::t("rules.bo.autoTsheg"), {}, Key::boAutoTsheg});
    // The rule's own title is localised first and then handed to the outer text as its argument.
    switches.push_back({core::L10n::t("lang.bo.rule", core::L10n::t("rules.bo.spaceTsheg")),
                        "lang.bo.spaceTsheg.caption", Key::boSpaceTsheg});
  }
  if (edition.offers("ug")) switches.push_back({core::L10n::t("lang.ug.autoHamza"), {}, Key::ugAutoHamza});
  switches.push_back({core::L10n::t("lang.zh.traditional"), {}, Key::zhTraditional});
  switches.push_back({core::L10n::t("lang.zh.punct"), {}, Key::zhPunctChinese});
  return switches;
}

}  // namespace tolv::app
