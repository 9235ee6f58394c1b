#include "TolvType/Settings/settings_tab_presentation.h"

#include "TolvType/Kit/kit_symbols.h"

namespace tolv::app {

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
  return {};
}

QString settingsTabIcon(SettingsTab tab) {
  switch (tab) {
    case SettingsTab::welcome:
      return QStringLiteral("sparkles");
    case SettingsTab::input:
      return QStringLiteral("keyboard");
    case SettingsTab::languages:
      return QStringLiteral("globe");
    case SettingsTab::voice:
      return QStringLiteral("mic");
    case SettingsTab::translate:
      return QStringLiteral("arrow.left.arrow.right");
    case SettingsTab::phrasesClip:
      // Not every symbol set has the plain clipboard.
      return hasKitSymbol(QStringLiteral("clipboard")) ? QStringLiteral("clipboard")
                                                       : QStringLiteral("doc.on.clipboard");
    case SettingsTab::wordPacks:
      return QStringLiteral("icloud.and.arrow.down");
    case SettingsTab::appearance:
      return QStringLiteral("sun.max");
    case SettingsTab::hotkeys:
      return QStringLiteral("bolt");
    case SettingsTab::sync:
      return QStringLiteral("icloud");
    case SettingsTab::account:
      return QStringLiteral("person");
    case SettingsTab::offlineAi:
      return QStringLiteral("cpu");
    case SettingsTab::about:
      return QStringLiteral("info.circle");
  }
  return {};
}

}  // namespace tolv::app
