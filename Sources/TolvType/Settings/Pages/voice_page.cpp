#include "TolvType/Settings/Pages/voice_page.h"

#include <string>
#include <utility>
#include <vector>

#include <QVBoxLayout>

#include "TolvCore/Base/language.h"
#include "TolvCore/Base/raw_values.h"
#include "TolvCore/Base/tolv_edition.h"
#include "TolvCore/Settings/settings_enumerations.h"
#include "TolvType/Hotkeys/desktop_shortcut.h"
#include "TolvType/Settings/Pages/offline_ai_rows.h"
#include "TolvType/Settings/Pages/page_support.h"
#include "TolvType/Kit/Dropdown/we_dropdown.h"
#include "TolvType/Kit/key_chip.h"
#include "TolvType/Kit/we_card.h"
#include "TolvType/Kit/we_page.h"
#include "TolvType/Kit/we_row.h"
#include "TolvType/Settings/settings_model.h"

namespace tolv::app {
namespace {

using Key = core::SettingsKey;

template <class Value>
QWidget* dropdownRow(std::string_view titleKey, std::vector<std::pair<Value, QString>> options,
                     WeBinding<Value> selection) {
  const QString title = localized(titleKey);
  return new WeRow(title, {}, new WeDropdown<Value>(title, std::move(options), std::move(selection)));
}

// Empty while the voice shortcut is disabled, else the label of its key.
std::string voiceKeyLabel(const core::ImeSettings& settings) {
  if (!isEnabled(DesktopShortcut::voice, settings)) return {};
  return combo(DesktopShortcut::voice, settings).label();
}

QWidget* voiceKeyCard(const core::ImeSettings& settings) {
  const std::string label = voiceKeyLabel(settings);
  if (label.empty()) return nullptr;
  return cardOf(
      {new WeRow(localized("voice.hotkeyMode.push"), {}, new KeyChip(QString::fromStdString(label)))});
}

QWidget* micRow(SettingsModel& model) {
  std::vector<std::pair<std::string, QString>> options{{"", localized("voice.mic.systemDefault")}};
  for (const auto& device : model.micDevices())
    options.emplace_back(device.uid, QString::fromStdString(device.name));
  return dropdownRow("voice.mic", std::move(options), model.binding(Key::voiceMicUID));
}

QWidget* languageRow(SettingsModel& model) {
  std::vector<std::pair<std::string, QString>> options{{"", localized("voice.language.follow")}};
  for (const core::Language language : core::TolvEdition::current().languages())
    options.emplace_back(std::string(core::languageCode(language)),
                         QString::fromStdString(core::displayName(language)));
  return dropdownRow("voice.language", std::move(options),
                     WeBinding<std::string>(
                         [&model] { return model.voiceLanguage(); },
                         [&model](const std::string& code) { model.setVoiceLanguage(code); },
                         [&model](QObject* context, std::function<void()> onChange) {
                           QObject::connect(&model, &SettingsModel::changed, context, std::move(onChange));
                         }));
}

QWidget* punctStyleRow(SettingsModel& model) {
  return dropdownRow<core::VoicePunctStyle>(
      "voice.punctStyle",
      {{core::VoicePunctStyle::asIs, localized("voice.punct.asIs")},
       {core::VoicePunctStyle::none, localized("voice.punct.none")},
       {core::VoicePunctStyle::native, localized("voice.punct.native")}},
      model.binding(Key::voicePunctStyle));
}

}  // namespace

VoicePage::VoicePage(SettingsModel& model, QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* page = new WePage(localized("nav.voice"));
  layout->addWidget(page);

  // The shortcut list is the store's, changed by the Shortcuts page.
  page->add(new ModelSlot(
      model, [&model] { return voiceKeyLabel(model.settings()); },
      [&model] { return voiceKeyCard(model.settings()); }));
  page->add(new ModelSlot(
      model,
      [&model] {
        std::string shape;
        for (const auto& device : model.micDevices()) shape += device.uid + '\n' + device.name + '\n';
        return shape;
      },
      [&model] {
        return cardOf({micRow(model), languageRow(model),
                       core::TolvEdition::current().offers("bo") ? offlineDialectRow(model) : nullptr});
      }));
  page->add(cardOf({punctStyleRow(model), switchRow(model, "voice.trimPunct", Key::voiceTrimTrailingPunct),
                    switchRow(model, "voice.arabicDigits", Key::voiceArabicDigits)}));
  page->add(cardOf({switchRow(model, "voice.aiPolish", Key::voiceAiPolish, "voice.aiPolish.caption")}));
  endPage(*page);
}

}  // namespace tolv::app
