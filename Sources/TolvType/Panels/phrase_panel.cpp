/*
 * Fills the panel with the saved phrases and carries out what the user does with them. Keys and
 * row clicks both end in pick, which stamps the phrase as used and then runs the delivery action.
 * Rows and navigation share list positions, so both are always fed from the same reload. Edits go
 * to the store, whose change notification leads to a redraw on the main queue. Callbacks that may
 * run late hold a weak copy of alive_ to find out whether the panel still exists.
 */
#include "TolvType/Panels/phrase_panel.h"

#include <algorithm>
#include <utility>

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "Platform/Scheduling/scheduler.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Base/language.h"
#include "TolvCore/Base/text_trimming.h"
#include "TolvCore/Phrases/phrase_presets.h"
#include "TolvCore/Phrases/phrase_store.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/Controller/active_client.h"
#include "TolvType/Controller/latin_mode.h"
#include "TolvType/Controller/tolv_input_controller.h"
#include "TolvType/Hud/hint_bar.h"
#include "TolvType/Kit/ZaRI/script_fonts.h"
#include "TolvType/Kit/kit_colors.h"
#include "TolvType/Kit/we_symbol.h"
#include "TolvType/Panels/panel_chrome.h"
#include "TolvType/Panels/tool_list_row.h"
#include "TolvType/Panels/tool_list_view.h"
#include "TolvType/Settings/settings_model.h"
#include "TolvType/Settings/settings_window_controller.h"

namespace tolv::app {
namespace {

using platform::InputMethodEvent;

constexpr QSize kContentSize{380, 320};
// The modifier bits that do not depend on the keyboard device.
constexpr std::uint32_t kDeviceIndependentModifiers = 0xFFFF0000;

std::vector<std::string> textsOf(const std::vector<core::UserPhrase>& phrases) {
  std::vector<std::string> texts;
  texts.reserve(phrases.size());
  for (const auto& phrase : phrases) texts.push_back(phrase.text);
  return texts;
}

}  // namespace

// The callbacks look up the controller, clipboard and Latin mode at each call, so they follow the
// current state and not the one at construction.
PhrasePanel::Services PhrasePanel::Services::standard() {
  Services services;
  services.store = &core::PhraseStore::shared();
  services.center = &platform::NotificationCenter::local();
  services.selectedText = [](int maxLength) {
    const auto* controller = ActiveClient::shared().controller();
    // Without a controller the empty text makes addFromSelectionOrClipboard turn to the clipboard.
    return controller != nullptr ? controller->selectedTextForPanel(maxLength) : std::string();
  };
  services.clipboardText = [] { return QGuiApplication::clipboard()->text().toStdString(); };
  services.flash = [](const std::string& hint) { HintBar::shared().flash(hint, std::nullopt, std::nullopt); };
  services.latinModeOn = [] { return LatinMode::shared().isOn(); };
  services.openPhrasesPage = [](const std::optional<core::UserPhrase>& editing) {
    auto& settingsWindow = SettingsWindowController::shared();
    settingsWindow.show(SettingsTab::phrasesClip);
    if (!editing) return;
    // After the reload that showing the window does.
    settingsWindow.model().beginEditPhrase(*editing);
    settingsWindow.model().setPhraseSheetRequested(true);
  };
  return services;
}

PhrasePanel& PhrasePanel::shared() {
  // Allocated once and never deleted, so its destructor does not depend on the order in which
  // other static objects are destroyed at exit.
  static auto* const panel = new PhrasePanel(Environment::standard(), Services::standard());
  return *panel;
}

PhrasePanel::PhrasePanel(Environment environment, Services services)
    : NonActivatingToolPanel("phrase.panel.title", kContentSize, environment),
      settings_(environment.settings),
      mainQueue_(environment.mainQueue),
      services_(std::move(services)) {
  // The handler holds alive_ weakly and tests only whether it still exists. A strong copy kept
  // elsewhere would let callbacks through after the panel is gone.
  storeObserver_ = services_.center->addObserver(
      std::string(core::PhraseStore::didChangeNotification), nullptr,
      [this, alive = std::weak_ptr<bool>(alive_)](const platform::Notification&) {
        if (alive.lock()) refreshIfVisible();
      },
      mainQueue_);
}

PhrasePanel::~PhrasePanel() {
  *alive_ = false;
  services_.center->removeObserver(storeObserver_);
}

std::vector<core::UserPhrase> PhrasePanel::orderedPhrases() const {
  // The sort setting is read at each call, so a change shows at the next reload.
  return services_.store->ordered(settings_->get(core::SettingsKey::phraseRecentFirst));
}

// The returned list is the one the navigation was given: its index i means phrases[i]. Use this
// result for lookups, not a second read of the store, whose order may differ by then.
std::vector<core::UserPhrase> PhrasePanel::reloadNavigation(bool resetSelection) {
  auto phrases = orderedPhrases();
  navigation_.updateItems(textsOf(phrases), resetSelection);
  return phrases;
}

void PhrasePanel::show() {
  // Seeding comes before the reload so that new presets are already in the list at this showing.
  // This is also the one place that resets the selection; redraws and keys keep it.
  seedPresetsIfNeeded();
  reloadNavigation(true);
  NonActivatingToolPanel::show();
}

bool PhrasePanel::handleKeyDown(const InputMethodEvent& event) {
  const auto phrases = reloadNavigation(false);
  const auto action = makePickAction([](const std::string&) {});
  // Only the upper 16 modifier bits are passed on: 0x00020102 becomes 0x00020000. The callback
  // refers to the local phrases and action, so the navigation must call it before this method
  // returns, not store it.
  return navigation_.handleKeyDown(event.keyCode, event.modifierFlags & kDeviceIndependentModifiers,
                                   [this, &phrases, &action](int index, const std::string&) {
                                     pick(phrases[static_cast<std::size_t>(index)], action);
                                   });
}

// Callers pass a phrase from their own copy of the list, so stamping it in the store cannot change
// the text that is then delivered.
void PhrasePanel::pick(const core::UserPhrase& phrase, const PanelPickDelivery::PickAction& action) {
  // The use stamp stays whatever happens to the delivery.
  services_.store->markUsed(phrase.id);
  action(phrase.text);
}

void PhrasePanel::edit(const core::UserPhrase& phrase) {
  // Hidden first, so the panel is out of the way when the settings window comes up.
  hide();
  services_.openPhrasesPage(phrase);
}

QWidget* PhrasePanel::makeContent() {
  const auto phrases = reloadNavigation(false);
  // All rows share this one action, and with it the limit of one delivered pick per showing.
  const auto action = makePickAction([](const std::string&) {});
  auto* content = new QWidget;
  content->setLayoutDirection(core::L10n::current().isRTL() ? Qt::RightToLeft : Qt::LeftToRight);
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  if (phrases.empty()) {
    layout->addWidget(ToolListRow::makeMessage(core::L10n::t("phrase.panel.empty")));
    layout->addStretch();
    return content;
  }
  const std::weak_ptr<bool> alive = alive_;
  // Captures the phrases by value, because the list view may build rows after makeContent has
  // returned. The index is valid as long as it stays below the count passed to the view.
  const auto makeRow = [this, phrases, action, alive](int index, std::function<void(bool)> onHoverChange) {
    const core::UserPhrase& phrase = phrases[static_cast<std::size_t>(index)];
    auto* row = new ToolListRow(std::move(onHoverChange));
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(8, 6, 8, 6);
    rowLayout->setSpacing(6);

    auto* label = new QWidget;
    auto* labelLayout = new QHBoxLayout(label);
    labelLayout->setContentsMargins(0, 0, 0, 0);
    labelLayout->setSpacing(6);
    if (phrase.pinned) {
      auto* pin = new WeSymbol("pin.fill", 9, &ZaRI::ShellPalette::accent);
      pin->setAccessibleName(QString::fromStdString(core::L10n::t("phrase.pinned")));
      labelLayout->addWidget(pin);
    }
    // The stretch gives the text the spare width, while the pin and the badge keep their own.
    labelLayout->addWidget(ToolListRow::makeText(phrase.text), 1);
    if (!phrase.shortcut.empty()) {
      auto* badge = ToolListRow::makeNote(QString::fromStdString(phrase.shortcut), 10,
                                          resolved(kitPalette().textSecondary, *row), true);
      badge->setContentsMargins(5, 1, 5, 1);
      badge->setAccessibleName(
          QString::fromStdString(core::L10n::t("phrase.shortcutBadge", phrase.shortcut)));
      labelLayout->addWidget(badge);
    }
    rowLayout->addWidget(ToolListRow::makePickButton(label,
                                                     [this, phrase, action, alive] {
                                                       if (alive.lock()) pick(phrase, action);
                                                     }),
                         1);

    // The actions sit beside the pick button, not inside it, so clicking one does not also pick
    // the phrase.
    auto* actions = new QWidget;
    auto* actionsLayout = new QHBoxLayout(actions);
    actionsLayout->setContentsMargins(0, 0, 0, 0);
    actionsLayout->setSpacing(6);
    // The state is fixed when the row is built: a pinned row shows "pin.slash" and calls
    // setPinned(id, false). The redraw after the change builds a row with the opposite action.
    const bool pinned = phrase.pinned;
    actionsLayout->addWidget(ToolListRow::makeAction(
        pinned ? KitSymbol("pin.slash") : KitSymbol("pin"), pinned ? "phrase.unpin" : "phrase.pin",
        [this, id = phrase.id, pinned] { services_.store->setPinned(id, !pinned); }));
    actionsLayout->addWidget(ToolListRow::makeAction("pencil", "phrase.edit", [this, phrase, alive] {
      if (alive.lock()) edit(phrase);
    }));
    // Nothing is taken out of the list here; the row goes with the later redraw, once this click
    // handler has returned.
    actionsLayout->addWidget(ToolListRow::makeAction(
        "xmark.circle.fill", "common.delete", [this, id = phrase.id] { services_.store->remove(id); }));
    rowLayout->addWidget(actions);
    row->setActions(actions);
    return row;
  };
  layout->addWidget(new ToolListView(navigation_, static_cast<int>(phrases.size()), makeRow), 1);
  return content;
}

QWidget* PhrasePanel::makeTitleAccessory() {
  auto* accessory = new QWidget;
  auto* layout = new QHBoxLayout(accessory);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  const std::weak_ptr<bool> alive = alive_;
  layout->addWidget(ToolListRow::makeAction("plus", "phrase.panel.add", [this, alive] {
    if (alive.lock()) addFromSelectionOrClipboard();
  }));
  layout->addWidget(ToolListRow::makeAction("gearshape", "phrase.panel.manage", [this, alive] {
    if (!alive.lock()) return;
    hide();
    services_.openPhrasesPage(std::nullopt);
  }));
  return accessory;
}

bool PhrasePanel::addFromSelectionOrClipboard() {
  // A selection of only whitespace counts as none: with "  " selected and " hi " copied, "hi" is
  // stored. The selection is limited to kSelectionLength before trimming; the clipboard text is
  // not shortened here.
  std::string text = core::trimmingWhitespaceAndNewlines(services_.selectedText(kSelectionLength));
  if (text.empty()) text = core::trimmingWhitespaceAndNewlines(services_.clipboardText());
  if (text.empty()) {
    services_.flash(core::L10n::t("phrase.panel.addNothing"));
    return false;
  }
  // A refusal is reported with the store's length limit, and the list stays as it was.
  if (!services_.store->add(text, "")) {
    services_.flash(
        core::L10n::t("phrase.add.invalidText", std::to_string(core::PhraseStore::maxTextLength)));
    return false;
  }
  services_.flash(core::L10n::t("phrase.panel.added"));
  refreshContent();
  return true;
}

void PhrasePanel::refreshIfVisible() {
  // A hidden panel can skip this, since show() reloads the list anyway.
  if (!isVisible()) return;
  // Never inside the change that posted the notification.
  mainQueue_->post([this, alive = std::weak_ptr<bool>(alive_)] {
    if (alive.lock()) refreshContent();
  });
}

std::string PhrasePanel::currentLanguageCode() const {
  // Latin mode takes precedence over the input language, so the presets seeded then are those for
  // "latin".
  if (services_.latinModeOn()) return "latin";
  return std::string(core::languageCode(settings_->inputLanguage()));
}

void PhrasePanel::seedPresetsIfNeeded() {
  const std::string code = currentLanguageCode();
  // A language without presets is not recorded as seeded, so it can still be seeded if it gains
  // some.
  if (!core::PhrasePresets::has(code)) return;
  auto seeded = settings_->phrasePresetsSeeded();
  // Codes are remembered one by one: with "latin" recorded, another language still gets its
  // presets, but presets the user has deleted do not return at the next show.
  if (seeded.contains(code)) return;
  seeded.insert(code);
  services_.store->seedPresets(core::PhrasePresets::forLanguage(code));
  settings_->setPhrasePresetsSeeded(seeded);
}

}  // namespace tolv::app
