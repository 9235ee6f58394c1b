/*
 * Builds the page from top to bottom in the constructor, with one helper for each kind of row or
 * card. The controls hold no values of their own: their callbacks and bindings read from the model
 * and write back to it. Parts whose content depends on model state, namely the preview, the font
 * status and the dictionary message, sit in a ModelSlot, which pairs a function giving a key with
 * a function that builds the widget for it. The model is captured by reference throughout and must
 * outlive the page.
 */
#include "TolvType/Settings/Pages/languages_page.h"

#include <string>
#include <utility>
#include <vector>

#include <QVBoxLayout>

#include "TolvCore/Base/l10n.h"
#include "TolvCore/Base/raw_values.h"
#include "TolvCore/Base/tolv_edition.h"
#include "TolvCore/Settings/settings_enumerations.h"
#include "TolvType/Settings/Pages/keyboard_preview.h"
#include "TolvType/Settings/Pages/language_switches.h"
#include "TolvType/Settings/Pages/page_support.h"
#include "TolvType/Settings/Pages/radio_row.h"
#include "TolvType/Kit/Dropdown/we_dropdown.h"
#include "TolvType/Kit/Mongol/mongol_vertical_text.h"
#include "TolvType/Kit/we_button.h"
#include "TolvType/Kit/we_card.h"
#include "TolvType/Kit/we_divider.h"
#include "TolvType/Kit/we_group_label.h"
#include "TolvType/Kit/we_page.h"
#include "TolvType/Kit/we_row.h"
#include "TolvType/Kit/we_switch.h"
#include "TolvType/Kit/we_text.h"
#include "TolvType/Kit/we_tryout_card.h"
#include "TolvType/Kit/ZaRI/script_fonts.h"
#include "TolvType/Settings/settings_model.h"

namespace tolv::app {
namespace {

using core::Language;
using Key = core::SettingsKey;

QString nameOf(Language language) { return QString::fromStdString(core::displayName(language)); }

// The edition's languages are copied into a vector, which gives the three lists on this page the
// same languages in the same order.
std::vector<Language> offeredLanguages() {
  const auto languages = core::TolvEdition::current().languages();
  return {languages.begin(), languages.end()};
}

QWidget* languageRow(SettingsModel& model, Language language) {
  auto* names = new QWidget;
  auto* line = new QHBoxLayout(names);
  line->setContentsMargins(16, 11, 12, 11);
  line->setSpacing(8);
  line->addWidget(
      new WeText(nameOf(language), ZaRI::uiFont(13, QFont::Normal), &ZaRI::ShellPalette::textPrimary), 0,
      Qt::AlignVCenter);
  const std::string_view native = core::nativeName(language);
  const QString nativeText = QString::fromUtf8(native.data(), static_cast<qsizetype>(native.size()));
  // This language's name is drawn by the vertical text widget; the other names are plain text in a
  // font picked for the characters of the name itself.
  if (language == Language::mvf) {
    line->addWidget(new MongolVerticalText(nativeText, 14, 58), 0, Qt::AlignVCenter);
  } else {
    line->addWidget(
        new WeText(nativeText, ZaRI::preferredFont(native, 13.5), &ZaRI::ShellPalette::textSecondary), 0,
        Qt::AlignVCenter);
  }
  line->addStretch(1);
  // The row stores no selection: one callback asks the model whether this language is current and
  // the other selects it. Choosing one row therefore also changes what the others report.
  return new RadioRow(
      nameOf(language), names, [&model, language] { return model.currentInputLanguage() == language; },
      [&model, language] { model.selectInputLanguage(language); }, model);
}

QWidget* encodingRow(SettingsModel& model, core::MongolianEncoding encoding) {
  // Only the title uses the short code "android" for the legacy encoding. The tip below is looked
  // up by the raw value, so the two keys differ for that case.
  const std::string code(encoding == core::MongolianEncoding::androidLegacy ? "android"
                                                                            : core::rawValue(encoding));
  const QString title = localized("enc." + code);
  auto* row =
      new WeRow(title, {.tip = localized("lang.mvf." + std::string(core::rawValue(encoding)) + ".caption")});
  // As with the languages, the model's setting decides which row is selected, so two encodings
  // can't both report that they are.
  return new RadioRow(
      title, row, [&model, encoding] { return model.setting(Key::mvfEncoding) == encoding; },
      [&model, encoding] { model.setSetting(Key::mvfEncoding, encoding); }, model);
}

QWidget* switchesCard(SettingsModel& model) {
  std::vector<QWidget*> rows;
  for (const auto& entry : languageSwitches(core::TolvEdition::current())) {
    const QString title = QString::fromStdString(entry.title);
    WeRow::Options options;
    // An empty key means that the switch has no tip, so it must not be looked up as a text.
    if (!entry.tipKey.empty()) options.tip = localized(entry.tipKey);
    rows.push_back(new WeRow(title, options, new WeSwitch(title, model.binding(entry.key))));
  }
  return cardOf(rows);
}

QWidget* layoutCard(SettingsModel& model) {
  std::vector<QWidget*> rows;
  // Only the scheme row depends on the edition; the preview dropdown and the preview itself are
  // built without this test.
  if (core::TolvEdition::current().offers("bo")) {
    const QString title = localized("lang.bo.variant");
    std::vector<std::pair<core::BoKeyboardVariant, QString>> options;
    // A scheme added to the enumeration appears here by itself, but it needs a "boVariant." text
    // for its raw value.
    for (const auto variant : core::allCases<core::BoKeyboardVariant>())
      options.emplace_back(variant, localized("boVariant." + std::string(core::rawValue(variant))));
    rows.push_back(new WeRow(
        title, {},
        new WeDropdown<core::BoKeyboardVariant>(title, std::move(options), model.binding(Key::boVariant))));
  }
  const QString previewTitle = localized("lang.keyboard.preview");
  std::vector<std::pair<Language, QString>> languages;
  for (const Language language : offeredLanguages()) languages.emplace_back(language, nameOf(language));
  // The preview language is reached through its own getter and setter rather than a settings key,
  // so the binding is put together by hand from a reader, a writer and a subscription.
  WeBinding<Language> previewed(
      [&model] { return model.keyboardPreviewLanguage(); },
      [&model](const Language& language) { model.setKeyboardPreviewLanguage(language); },
      [&model](QObject* context, std::function<void()> onChange) {
        // With context as the receiver, Qt drops the connection when context is destroyed, so
        // onChange isn't called for a control that is gone.
        QObject::connect(&model, &SettingsModel::changed, context, std::move(onChange));
      });
  rows.push_back(new WeRow(
      previewTitle, {}, new WeDropdown<Language>(previewTitle, std::move(languages), std::move(previewed))));
  WeCard* card = cardOf(rows);
  // The preview follows the language and the scheme; it is built again for
  // either, and reads its layout afresh.
  auto* preview = new ModelSlot(
      model,
      [&model] {
        // The two raw values joined by a slash form the slot's key, so a change of either one
        // gives a different string.
        return std::string(core::rawValue(model.keyboardPreviewLanguage())) + "/" +
               std::string(core::rawValue(model.setting(Key::boVariant)));
      },
      [&model] {
        // KeyboardPreview takes both values in its constructor and has no setters for them, hence
        // a new widget instead of an update.
        return new KeyboardPreview(model.keyboardPreviewLanguage(), model.setting(Key::boVariant));
      });
  preview->setContentsMargins(16, 2, 16, 14);
  // Added after cardOf() has laid out the rows, so the picture comes below the dropdowns that
  // control it.
  card->add(preview);
  return card;
}

QWidget* fontsCard(SettingsModel& model, const PagesEnvironment& environment) {
  // The status text is the key as well as the caption. When an installation stores a new status,
  // the key changes and the row is built again with the new caption.
  return cardOf({new ModelSlot(
      model, [&model] { return model.fontStatus(); },
      [&model, install = environment.installFonts] {
        auto* button = new WeButton(localized("lang.installFont"), WeButtonStyle{});
        QObject::connect(button, &WeButton::clicked, &model, [&model, install] {
          // The installer is a copy, because the environment it came from ends with the page's
          // constructor. It may be empty, and calling an empty std::function throws, so a click
          // then does nothing.
          if (install) model.setFontStatus(install(model));
        });
        return new WeRow(localized("lang.bundledFonts"),
                         {.caption = QString::fromStdString(model.fontStatus()),
                          .tip = localized("lang.bundledFonts.tip")},
                         button);
      })});
}

QWidget* dictionaryRow(SettingsModel& model, Language language) {
  std::vector<QWidget*> buttons;
  // The four model methods share one signature, so a table of member pointers replaces four
  // separate connections. A further action needs a line here and a text for its key.
  const std::pair<std::string_view, void (SettingsModel::*)(Language)> actions[] = {
      {"usermodel.export", &SettingsModel::exportUserModel},
      {"usermodel.import", &SettingsModel::importUserModel},
      {"usermodel.exportReadable", &SettingsModel::exportUserWordsReadable},
      {"usermodel.reset", &SettingsModel::resetUserModel},
  };
  for (const auto& [key, action] : actions) {
    auto* button = new WeButton(localized(key), WeButtonStyle{.compact = true});
    // The method pointer and the language are captured by value, because the table and the loop
    // variables end with this function while the button lives on.
    QObject::connect(button, &WeButton::clicked, &model,
                     [&model, action, language] { (model.*action)(language); });
    buttons.push_back(button);
  }
  return new WeRow(nameOf(language), {}, hStack(buttons, 8));
}

QWidget* dictionaryCard(SettingsModel& model) {
  // The lambda is called on the spot: it gathers one row per language and hands the finished list
  // to cardOf().
  WeCard* card = cardOf([&model] {
    std::vector<QWidget*> rows;
    for (const Language language : offeredLanguages()) rows.push_back(dictionaryRow(model, language));
    return rows;
  }());
  card->add(new ModelSlot(
      model, [&model] { return model.userModelMessage(); },
      [&model]() -> QWidget* {
        // Without a message the slot gets no widget, so the divider doesn't show on its own under
        // the last dictionary.
        if (model.userModelMessage().empty()) return nullptr;
        auto* lines = new QWidget;
        auto* column = new QVBoxLayout(lines);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(new WeDivider);
        column->addWidget(new WeRow({}, {.caption = QString::fromStdString(model.userModelMessage())}));
        return lines;
      }));
  return card;
}

}  // namespace

// The environment arrives by value and is gone once the constructor returns, so whatever a control
// needs later has to be copied out of it, as fontsCard() does.
LanguagesPage::LanguagesPage(SettingsModel& model, PagesEnvironment environment, QWidget* parent)
    : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  page_ = new WePage(localized("nav.languages"));
  layout->addWidget(page_);

  page_->add(new WeGroupLabel(localized("lang.switch.group")));
  page_->add(cardOf([&model] {
    std::vector<QWidget*> rows;
    for (const Language language : offeredLanguages()) rows.push_back(languageRow(model, language));
    return rows;
  }()));
  page_->add(new WeGroupLabel(localized("lang.mvfEncoding.group")));
  page_->add(cardOf([&model] {
    std::vector<QWidget*> rows;
    // The rows come from the enumeration, so a new encoding is listed without a change here. It
    // needs its "enc." title and its "lang.mvf." caption.
    for (const auto encoding : core::allCases<core::MongolianEncoding>())
      rows.push_back(encodingRow(model, encoding));
    return rows;
  }()));
  page_->add(switchesCard(model));
  page_->add(layoutCard(model));
  page_->add(fontsCard(model, environment));
  page_->add(new WeGroupLabel(localized("usermodel.group"), localized("usermodel.import.tip")));
  page_->add(dictionaryCard(model));
  page_->add(new WeTryoutCard);
}

}  // namespace tolv::app
