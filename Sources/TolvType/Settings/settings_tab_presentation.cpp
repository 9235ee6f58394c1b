/*
 * Maps each settings tab to its title key and its symbol through two independent switches, so a
 * new tab needs a case in both.
 */
#include "TolvType/Settings/settings_tab_presentation.h"

namespace tolv::app {

// Returns a key, not display text; the caller translates it. Keys cannot be built from the tab's
// name, since their prefixes vary: input gives "nav.input", account gives "tab.account" and about
// gives "nav.aboutFeedback".
std::string_view settingsTabTitleKey(SettingsTab tab) {
  switch (tab) {
    case SettingsTab::welcome:
      return "welcome.title";
    case SettingsTab::input:
      return "nav.input";
    case SettingsTab::languages:
      return "nav.languages";
    case SettingsTab::voice:
      return "nav.voice";
    case SettingsTab::translate:
      return "translate.title";
    case SettingsTab::phrasesClip:
      return "nav.phrasesClip";
    case SettingsTab::wordPacks:
      return "nav.wordPacks";
    case SettingsTab::appearance:
      return "tab.appearance";
    case SettingsTab::hotkeys:
      return "nav.hotkeys";
    case SettingsTab::sync:
      return "nav.sync";
    case SettingsTab::account:
      return "tab.account";
    case SettingsTab::offlineAi:
      return "nav.offlineAi";
    case SettingsTab::about:
      return "nav.aboutFeedback";
  }
  // Reached only by a value outside the enumerators; the key is then empty.
  return {};
}

// Unlike the title, the icon has a visible fallback: a value without a case gets the same symbol
// as the about page.
KitSymbol settingsTabIcon(SettingsTab tab) {
  switch (tab) {
    case SettingsTab::welcome:
      return "sparkles";
    case SettingsTab::input:
      return "keyboard";
    case SettingsTab::languages:
      return "globe";
    case SettingsTab::voice:
      return "mic";
    case SettingsTab::translate:
      return "arrow.left.arrow.right";
    case SettingsTab::phrasesClip:
      return "clipboard";
    case SettingsTab::wordPacks:
      return "icloud.and.arrow.down";
    case SettingsTab::appearance:
      return "sun.max";
    case SettingsTab::hotkeys:
      return "bolt";
    case SettingsTab::sync:
      return "icloud";
    case SettingsTab::account:
      return "person";
    case SettingsTab::offlineAi:
      return "cpu";
    case SettingsTab::about:
      return "info.circle";
  }
  return "info.circle";
}

}  // namespace tolv::app
