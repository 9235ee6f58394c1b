/*
 * Builds the sync page from three models: settings, backup and devices. A change in any of them
 * calls follow(), which compares a text of the displayed state, made by shape(), with the one the
 * content was built for, and rebuilds when they differ. rebuild() replaces the single widget
 * inside holder_ with the pieces that content() chooses for offline, signed-in, signed-out and
 * other account states. Switches and the two sheets are tied to the models by bindings, so they
 * follow a change without a rebuild.
 */
#include "TolvType/Settings/Pages/sync_page.h"

#include <array>
#include <sstream>
#include <string_view>
#include <utility>

#include <QShowEvent>
#include <QVBoxLayout>

#include "TolvCore/Base/l10n.h"
#include "TolvCore/Base/tolv_edition.h"
#include "TolvType/Kit/Sheets/we_sheet_modifier.h"
#include "TolvType/Kit/we_button.h"
#include "TolvType/Kit/we_card.h"
#include "TolvType/Kit/we_group_label.h"
#include "TolvType/Kit/we_page.h"
#include "TolvType/Kit/we_row.h"
#include "TolvType/Kit/we_switch.h"
#include "TolvType/Settings/Backup/backup_history_sheet.h"
#include "TolvType/Settings/Backup/backup_lang_row_new.h"
#include "TolvType/Settings/Backup/backup_tab_model.h"
#include "TolvType/Settings/Devices/cross_device_model.h"
#include "TolvType/Settings/Devices/device_row_new.h"
#include "TolvType/Settings/Devices/devices_hero.h"
#include "TolvType/Settings/Devices/pairing_code_sheet.h"
#include "TolvType/Settings/Pages/page_support.h"
#include "TolvType/Settings/account_state_title.h"
#include "TolvType/Settings/other_windows.h"
#include "TolvType/Settings/settings_model.h"

namespace tolv::app {
namespace {

using core::L10n;
using Key = core::SettingsKey;
using Kind = core::AccountSessionState::Kind;

constexpr int kSpacing = 12;

QString qtext(const std::string& text) { return QString::fromStdString(text); }

// A binding to a value of `model`, redrawn whenever the model publishes.
template <class Model, class T>
WeBinding<T> modelBinding(Model& model, std::function<T()> get, std::function<void(const T&)> set) {
  // The connection ends with `context`, but the model is held by reference and must outlive the
  // binding.
  return WeBinding<T>(std::move(get), std::move(set),
                      [&model](QObject* context, std::function<void()> onChange) {
                        QObject::connect(&model, &Model::changed, context, std::move(onChange));
                      });
}

QWidget* syncSwitchRow(std::string_view titleKey, KitSymbol icon, WeBinding<bool> isOn) {
  const QString title = qtext(L10n::t(titleKey));
  return new WeRow(title, {.icon = icon}, new WeSwitch(title, std::move(isOn)));
}

// An empty tip key or a missing caption leaves that option unset, so the row is made without it.
QWidget* optionRow(std::string_view titleKey, std::string_view tipKey, std::optional<std::string> caption,
                   WeBinding<bool> isOn) {
  const QString title = qtext(L10n::t(titleKey));
  WeRow::Options options;
  if (!tipKey.empty()) options.tip = qtext(L10n::t(tipKey));
  if (caption) options.caption = qtext(*caption);
  return new WeRow(title, options, new WeSwitch(title, std::move(isOn)));
}

// The connection is dropped when `context` is destroyed, so an action that captures the page
// cannot run after it.
template <class Style, class Action>
WeButton* button(std::string_view key, Style style, QObject* context, Action action) {
  auto* button = new WeButton(qtext(L10n::t(key)), style);
  QObject::connect(button, &WeButton::clicked, context, std::move(action));
  return button;
}

QWidget* cardHolding(QWidget* row) {
  auto* card = new WeCard;
  card->add(row);
  return card;
}

// The separators the weekly backup's caption may start or end with.
constexpr std::array<std::string_view, 3> kCaptionSeparators{";", "\u061b", " "};

// Strips separators from both ends until a whole pass removes nothing, since taking one off may
// uncover another. "; ; text" loses its first semicolon and space in one pass, the second pair in
// the next, and a third pass finds nothing. Separators inside the text stay.
std::string trimmedSeparators(std::string text) {
  for (bool trimmed = true; trimmed;) {
    trimmed = false;
    for (const auto separator : kCaptionSeparators) {
      if (text.starts_with(separator)) {
        // The length is in bytes: the Arabic semicolon takes two in UTF-8, so erasing one
        // character would leave half of it.
        text.erase(0, separator.size());
        trimmed = true;
      }
      if (text.ends_with(separator)) {
        text.erase(text.size() - separator.size());
        trimmed = true;
      }
    }
  }
  return text;
}

}  // namespace

SyncPage::SyncPage(SettingsModel& model, BackupTabModel& backup, CrossDeviceModel& cross, QWidget* parent)
    : QWidget(parent), model_(model), backup_(backup), cross_(cross) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  page_ = new WePage(qtext(L10n::t("nav.sync")));
  layout->addWidget(page_);
  // The holder stays in the page for good; rebuild() swaps the one widget inside it, which leaves
  // the page's title and frame alone.
  holder_ = new QWidget;
  auto* holderLayout = new QVBoxLayout(holder_);
  holderLayout->setContentsMargins(0, 0, 0, 0);
  page_->add(holder_);
  // The first build also records the shape that follow() compares against.
  rebuild();
  connect(&model_, &SettingsModel::changed, this, [this] { follow(); });
  connect(&backup_, &BackupTabModel::changed, this, [this] { follow(); });
  connect(&cross_, &CrossDeviceModel::changed, this, [this] { follow(); });

  // The sheet is open exactly while the model has a pairing code. Closing it therefore has to
  // clear the code, or the binding would still report it as presented. Nothing is done for true,
  // because only the model can supply a code.
  weSheet(this,
          modelBinding<CrossDeviceModel, bool>(
              cross_, [this] { return cross_.pairingCode().has_value(); },
              [this](const bool& presented) {
                if (!presented) cross_.clearPairingCode();
              }),
          [this] { return new PairingCodeSheet(cross_); });
  // This works as above, with the model's history value in the place of the code.
  weSheet(this,
          modelBinding<BackupTabModel, bool>(
              backup_, [this] { return backup_.historySheet().has_value(); },
              [this](const bool& presented) {
                if (!presented) backup_.setHistorySheet(std::nullopt);
              }),
          [this] { return new BackupHistorySheet(backup_); });
}

void SyncPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A spontaneous show comes from the window system, for example when a minimised window is
  // restored; just a show made by the application reloads the models.
  if (event->spontaneous()) return;
  cross_.reload();
  backup_.reload();
}

// Joins the language names with " / " and adds the time of the last backup when there is one. The
// result is empty when there are neither names nor a time, and the row then has no caption.
std::optional<std::string> SyncPage::autoBackupStatus(const std::vector<std::string>& backedUpCodes,
                                                      double lastAutoBackupAt) {
  std::string names;
  for (const auto& code : backedUpCodes) {
    if (!names.empty()) names += " / ";
    const auto language = core::languageFrom(code);
    // A code that matches no known language is shown as it is.
    names += language ? core::displayName(*language) : code;
  }
  if (lastAutoBackupAt > 0) {
    const std::string last = L10n::t("sync.autoBackup.last", BackupTabModel::dateText(lastAutoBackupAt));
    // The localised text may open with a separator meant to follow the names; with no names before
    // it, that separator is trimmed off.
    return names.empty() ? trimmedSeparators(last) : names + last;
  }
  if (names.empty()) return std::nullopt;
  return names;
}

// Writes the state that decides the content into one text, so that two states can be compared as
// strings. A value that content() or its sections newly read at build time must be added here, or
// a change to it would leave the old content standing. The values of the switches are left out on
// purpose of the bindings: flipping one does not replace the row under the pointer.
std::string SyncPage::shape() const {
  std::ostringstream shape;
  shape << model_.setting(Key::offlineMode) << cross_.loggedIn()
        << static_cast<int>(cross_.accountState().kind()) << '\n'
        << accountStateTitle(cross_.accountState()) << '\n';
  if (const auto& health = cross_.health()) {
    shape << "health " << health->devices << health->clip << health->lexicon << health->phrases << '\n';
  }
  for (const auto& device : cross_.devices()) {
    // The tabs keep neighbouring fields apart: without them "ab" and "c" would read the same as
    // "a" and "bc".
    shape << device.deviceID << '\t' << device.platform << '\t' << device.name << '\t' << device.model << '\t'
          << device.lastSeenAt << '\t' << device.current << '\n';
  }
  shape << cross_.busy() << cross_.statusLine() << '\n' << backup_.busy() << backup_.statusLine() << '\n';
  for (const auto& [code, entry] : backup_.cloud()) {
    shape << code << '\t' << entry.sizeBytes << '\t' << entry.createdAt << '\n';
  }
  for (const auto& code : backup_.backedUpCodes()) shape << code << ' ';
  shape << backup_.lastAutoBackupAt();
  return shape.str();
}

void SyncPage::follow() {
  // The models also publish changes that do not alter the content, and a rebuild for those would
  // replace widgets in use for nothing.
  if (shape() != builtShape_) rebuild();
}

void SyncPage::rebuild() {
  // Taken before the widgets are made, so that a later change is measured against the state they
  // were built from.
  builtShape_ = shape();
  // A button of the old content may be running its own signal.
  if (built_ != nullptr) {
    holder_->layout()->removeWidget(built_);
    built_->hide();
    built_->deleteLater();
  }
  built_ = new QWidget;
  auto* column = new QVBoxLayout(built_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(kSpacing);
  // The pieces arrive without a parent. The layout gives them to the new widget, so deleting that
  // widget later deletes them too.
  for (QWidget* piece : content()) column->addWidget(piece);
  holder_->layout()->addWidget(built_);
}

std::vector<QWidget*> SyncPage::content() {
  // Offline mode comes before the account state: a single notice replaces the whole page, even for
  // a signed-in user.
  if (model_.setting(Key::offlineMode)) {
    return {cardHolding(
        new WeRow(qtext(L10n::t("sync.offline.on")),
                  {.icon = KitSymbol("wifi.slash"), .tip = qtext(L10n::t("sync.offline.on.caption"))}))};
  }
  std::vector<QWidget*> pieces{new DevicesHero, syncSection()};
  if (cross_.loggedIn()) {
    for (QWidget* piece : devicesSection()) pieces.push_back(piece);
    for (QWidget* piece : backupSection()) pieces.push_back(piece);
  } else if (cross_.accountState().kind() == Kind::kSignedOut) {
    // The settings model reloads both models once the sign-in is stored.
    auto* signIn = button("account.loginPhone", WePrimaryButtonStyle{}, this,
                          [] {
                            // The sign-in function is looked up at the click, not when the button
                            // is made. If none is set, the click does nothing.
                            if (const auto& signIn = OtherWindows::process().signIn) signIn([] {});
                          });
    pieces.push_back(cardHolding(new WeRow(qtext(L10n::t("account.loggedOut")), {}, signIn)));
  } else {
    // For the remaining account states, neither signed in nor signed out, the state's title is
    // shown without a button.
    pieces.push_back(cardHolding(
        new WeRow(qtext(L10n::t("nav.sync")), {.caption = qtext(accountStateTitle(cross_.accountState()))})));
  }
  return pieces;
}

QWidget* SyncPage::syncSection() {
  const auto& health = cross_.health();
  // Until there is a health answer it is unknown which kinds of data can be synced, so a row with
  // a button to ask again stands in for the switches.
  if (!health) {
    return cardHolding(
        new WeRow(qtext(L10n::t("sync.health")), {},
                  button("sync.reprobe", WeButtonStyle{}, this, [this] { cross_.reprobe(); })));
  }
  // Each of the three rows is made only if the health answer names its feature; otherwise a null
  // takes its place in the list handed to cardOf().
  auto* clipboard = health->clip ? syncSwitchRow("sync.clipboard", "doc.on.doc",
                                                 modelBinding<CrossDeviceModel, bool>(
                                                     cross_, [this] { return cross_.syncClipboard(); },
                                                     [this](const bool& on) { cross_.setSyncClipboard(on); }))
                                 : nullptr;
  auto* lexicon = health->lexicon ? syncSwitchRow("sync.lexicon", "character.book.closed",
                                                  modelBinding<CrossDeviceModel, bool>(
                                                      cross_, [this] { return cross_.syncLexicon(); },
                                                      [this](const bool& on) { cross_.setSyncLexicon(on); }))
                                  : nullptr;
  auto* phrases = health->phrases ? syncSwitchRow("sync.phrases", "text.badge.star",
                                                  modelBinding<CrossDeviceModel, bool>(
                                                      cross_, [this] { return cross_.syncPhrases(); },
                                                      [this](const bool& on) { cross_.setSyncPhrases(on); }))
                                  : nullptr;
  return cardOf({clipboard, lexicon, phrases});
}

std::vector<QWidget*> SyncPage::devicesSection() {
  const auto& health = cross_.health();
  // Without device support the section is left out together with its label.
  if (!health || !health->devices) return {};
  std::string label = L10n::t("sync.myDevices");
  if (!cross_.statusLine().empty()) label += "(" + cross_.statusLine() + ")";
  std::vector<QWidget*> rows;
  for (const auto& device : cross_.devices()) rows.push_back(new DeviceRowNew(cross_, device));
  // An empty list still gets a row, which tells loading from having no devices. Its refresh button
  // is there in both cases.
  if (rows.empty()) {
    rows.push_back(
        new WeRow(qtext(L10n::t(cross_.busy() ? "sync.devices.loading" : "sync.devices.empty")), {},
                  button("common.refresh", WeButtonStyle{}, this, [this] { cross_.refreshDevices(); })));
  }
  return {new WeGroupLabel(qtext(label)), cardOf(rows)};
}

std::vector<QWidget*> SyncPage::backupSection() {
  std::string label = L10n::t("sync.backup.group");
  if (!backup_.statusLine().empty()) label += " \u2014\u2014 " + backup_.statusLine();
  std::vector<QWidget*> languages;
  // There is a row for each language of the edition, whether or not a backup of it exists.
  for (const auto language : core::TolvEdition::current().languages()) {
    languages.push_back(new BackupLangRowNew(backup_, language));
  }
  // Makes a switch binding from a getter and setter pair of the backup model. The inner functions
  // copy the member pointers, because the switches call them long after this local helper is gone.
  const auto bound = [this](bool (BackupTabModel::*get)() const, void (BackupTabModel::*set)(bool)) {
    return modelBinding<BackupTabModel, bool>(
        backup_, [this, get] { return (backup_.*get)(); },
        [this, set](const bool& on) { (backup_.*set)(on); });
  };
  // The automatic backup's caption is composed once, at build time, which is why shape() includes
  // the backed-up codes and the last backup time.
  return {new WeGroupLabel(qtext(label)), cardOf(languages),
          cardOf({
              optionRow("sync.restoreMerge", "sync.restoreMerge.caption", std::nullopt,
                        bound(&BackupTabModel::restoreMerge, &BackupTabModel::setRestoreMerge)),
              optionRow("sync.restoreSettings", {}, std::nullopt,
                        bound(&BackupTabModel::restoreSettings, &BackupTabModel::setRestoreSettings)),
              optionRow("sync.restorePhrases", {}, std::nullopt,
                        bound(&BackupTabModel::restorePhrases, &BackupTabModel::setRestorePhrases)),
              optionRow("sync.autoBackup", "sync.autoBackup.caption",
                        autoBackupStatus(backup_.backedUpCodes(), backup_.lastAutoBackupAt()),
                        bound(&BackupTabModel::autoBackup, &BackupTabModel::setAutoBackup)),
          })};
}

}  // namespace tolv::app
