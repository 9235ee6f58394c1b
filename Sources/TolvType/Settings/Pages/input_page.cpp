/*
 * Builds the input page as a column of cards whose switches and dropdown are bound to the settings
 * model, so the page itself stores no setting. The two rows that open sheets work through shared
 * boolean states instead: the row's button sets the state to true, and the sheet attached to the
 * page at the end of the constructor is bound to that same state. The model is captured by
 * reference in the sheet factories, so it must outlive the page.
 */
#include "TolvType/Settings/Pages/input_page.h"

#include <QVBoxLayout>

#include "TolvCore/Base/raw_values.h"
#include "TolvCore/Settings/settings_enumerations.h"
#include "TolvType/Settings/Pages/latin_apps_sheet.h"
#include "TolvType/Settings/Pages/page_support.h"
#include "TolvType/Settings/Pages/zh_fuzzy_sheet.h"
#include "TolvType/Kit/Dropdown/we_dropdown.h"
#include "TolvType/Kit/Sheets/we_sheet_modifier.h"
#include "TolvType/Kit/we_button.h"
#include "TolvType/Kit/we_card.h"
#include "TolvType/Kit/we_page.h"
#include "TolvType/Kit/we_row.h"
#include "TolvType/Kit/we_tryout_card.h"
#include "TolvType/Settings/settings_model.h"

namespace tolv::app {
namespace {

using Key = core::SettingsKey;

// A row whose button asks for a sheet.
QWidget* sheetRow(std::string_view titleKey, std::string_view buttonKey, std::string_view tipKey,
                  const std::shared_ptr<WeState<bool>>& presented) {
  auto* button = new WeButton(localized(buttonKey), WeButtonStyle{});
  // The handler keeps its own shared pointer, so the state stays alive as long as the button can
  // be clicked. The button is also the context object, which ends the connection with it.
  QObject::connect(button, &WeButton::clicked, button, [presented] { presented->set(true); });
  WeRow::Options options;
  // With an empty key the option keeps its default, and no text is looked up. The fuzzy sheet's
  // row takes this path.
  if (!tipKey.empty()) options.tip = localized(tipKey);
  return new WeRow(localized(titleKey), options, button);
}

QWidget* spaceSelectRow(SettingsModel& model) {
  const QString title = localized("input.spaceSelect");
  std::vector<std::pair<core::SpaceSelectMode, QString>> options;
  // The choices come from the enumeration itself, in the order allCases gives, so a new mode
  // appears here without a change but needs a text for its key.
  for (const auto mode : core::allCases<core::SpaceSelectMode>())
    options.emplace_back(mode, localized(core::l10nKey(mode)));
  return new WeRow(
      title, {},
      new WeDropdown<core::SpaceSelectMode>(title, std::move(options), model.binding(Key::spaceSelect)));
}

}  // namespace

InputPage::InputPage(SettingsModel& model, QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // Has to be created before the cards below, which are all added to it; the cards appear in the
  // order of these calls.
  page_ = new WePage(localized("nav.input"));
  layout->addWidget(page_);

  page_->add(cardOf({
      switchRow(model, "input.learning", Key::learningEnabled),
      switchRow(model, "input.incognito", Key::incognito, "input.incognito.caption"),
      switchRow(model, "details.emojiSuggest", Key::emojiSuggest),
      switchRow(model, "input.zhMixedEnglish", Key::zhMixedEnglish),
  }));
  page_->add(cardOf({
      switchRow(model, "input.typo", Key::typoCorrection),
      switchRow(model, "input.morph", Key::morphRecall),
      switchRow(model, "input.abbrev", Key::abbrevInput),
      switchRow(model, "input.translitFuzzy", Key::translitFuzzy),
      switchRow(model, "input.numAssoc", Key::numAssoc),
      switchRow(model, "input.phraseInComplete", Key::phraseInComplete),
  }));
  page_->add(cardOf({
      spaceSelectRow(model),
      switchRow(model, "input.doubleSpacePeriod", Key::doubleSpacePeriod, "input.doubleSpacePeriod.tip"),
      switchRow(model, "details.symbolAutoconvert", Key::symbolAutoconvert),
      switchRow(model, "details.autoNumbering", Key::autoNumbering),
      switchRow(model, "details.pairComplete", Key::pairComplete),
      switchRow(model, "input.latinSwitchCommitsComposing", Key::latinSwitchCommitsComposing),
      switchRow(model, "input.gameMode", Key::gameMode),
      sheetRow("latinApps.title", "input.manage", "latinApps.tip", latinAppsSheet_),
      sheetRow("input.zhFuzzy", "input.zhFuzzy.set", {}, zhFuzzySheet_),
  }));
  page_->add(cardOf({
      switchRow(model, "details.zhSlashCaesura", Key::zhSlashCaesura),
      switchRow(model, "details.zhSpaceLatin", Key::zhSpaceLatin),
      switchRow(model, "details.zhSpaceDigit", Key::zhSpaceDigit),
      switchRow(model, "details.zhFullwidthAscii", Key::zhFullwidthAscii),
      switchRow(model, "input.autoSpaceMixed", Key::autoSpaceMixed),
  }));
  page_->add(cardOf({switchRow(model, "offline.title", Key::offlineMode, "input.offline.caption")}));
  page_->add(new WeTryoutCard);

  // Each sheet must get the same state as its row above; with the two swapped, a button would open
  // the other's sheet. The factories defer construction, so building the page creates neither
  // sheet's content here.
  weSheet(this, WeBinding<bool>::to(latinAppsSheet_), [&model] { return new LatinAppsSheet(model); });
  weSheet(this, WeBinding<bool>::to(zhFuzzySheet_), [&model] { return new ZhFuzzySheet(model); });
}

}  // namespace tolv::app
