#include "TolvType/Settings/Pages/welcome_page.h"

#include <QVBoxLayout>

#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/Kit/we_button.h"
#include "TolvType/Kit/we_card.h"
#include "TolvType/Kit/we_page.h"
#include "TolvType/Kit/we_row.h"
#include "TolvType/Settings/Pages/legal_links.h"
#include "TolvType/Settings/Pages/page_support.h"
#include "TolvType/Settings/other_windows.h"
#include "TolvType/Settings/settings_model.h"

namespace tolv::app {

WelcomePage::WelcomePage(SettingsModel& model, const PagesEnvironment& environment, QWidget* parent)
    : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  page_ = new WePage(localized("welcome.title"));
  layout->addWidget(page_);

  auto* open = new WeButton(localized("common.open"), WeButtonStyle{});
  connect(open, &WeButton::clicked, this, [openSettings = environment.openInputSourceSettings] {
    if (openSettings) openSettings();
  });
  // Once TolvType is an input source, the desktop's settings still add the
  // languages' own sources.
  const auto& enabled = OtherWindows::process().ownSourceEnabled;
  const bool added = enabled && enabled() == true;
  inputRow_ = new WeRow(localized(added ? "welcome.input.added" : "welcome.input"),
                        {.icon = added ? KitSymbol("checkmark") : KitSymbol("keyboard")}, open);
  page_->add(cardOf({
      inputRow_,
      new WeRow(localized("about.licenses"), {}, new LegalLinks(environment.openURL)),
  }));

  start_ = new WeButton(localized("welcome.start"), WePrimaryButtonStyle{});
  connect(start_, &WeButton::clicked, this, [&model] {
    // Stored at once, also while the model reloads: the model never writes
    // this key itself.
    model.settings().set(core::SettingsKey::onboardingDone, true);
    model.setSetting(core::SettingsKey::onboardingDone, true);
    model.setSelectedTab(SettingsTab::input);
  });
  page_->add(hStack({nullptr, start_}, 8));
}

}  // namespace tolv::app
