// The sync page over a devices model driving a real sync driver against the
// loopback sync service, and a backup model with fixed replies.
#include "TolvType/Settings/Pages/sync_page.h"

#include <gtest/gtest.h>
#include <QApplication>

#include "TolvCore/Base/tolv_edition.h"
#include "TolvType/Kit/Sheets/we_sheet_center.h"
#include "TolvType/Kit/Sheets/we_sheet_environment.h"
#include "TolvType/Kit/we_button.h"
#include "TolvType/Kit/we_divider.h"
#include "TolvType/Kit/we_group_label.h"
#include "TolvType/Kit/we_row.h"
#include "TolvType/Kit/we_switch.h"
#include "TolvType/Kit/we_text.h"
#include "TolvType/Settings/Backup/backup_history_sheet.h"
#include "TolvType/Settings/Backup/backup_lang_row_new.h"
#include "TolvType/Settings/Backup/backup_tab_model.h"
#include "TolvType/Settings/Devices/device_row_new.h"
#include "TolvType/Settings/Devices/devices_hero.h"
#include "TolvType/Settings/Devices/pairing_code_sheet.h"
#include "TolvType/Settings/settings_model.h"
#include "TolvType/tests/Settings/Devices/cross_device_fixture.h"
#include "TolvType/tests/Settings/kit_children.h"

namespace tolv::app {
namespace {

using core::AccountSessionState;
using core::L10n;
using Health = CrossDeviceModel::Health;
using Item = BackupTabModel::HistoryItem;
using Key = core::SettingsKey;

// Puts the page on three models: the devices model from the base fixture's environment, a settings
// model and a backup model. They read the account from the same session store, so signing in or
// out there reaches each of them once it is refreshed or reloaded. The exception is stateOverride,
// which the devices model alone sees.
class SyncPageTest : public testing::CrossDeviceFixture {
 protected:
  void SetUp() override {
    core::testing::installEdition("full");
    CrossDeviceFixture::SetUp();
    auto devices = environment();
    // Looked up at each call, so a test can change the account state after the model is built.
    // While the override is empty, the session's own state goes through.
    devices.accountState = [this] { return stateOverride ? *stateOverride : session.store->state(); };
    model = std::make_unique<CrossDeviceModel>(std::move(devices));
    settingsModel = std::make_unique<SettingsModel>(
        settings,
        SettingsModel::Operations{.refreshEnvironment = [](SettingsModel&) {},
                                  .sessionState = [this] { return session.store->state(); },
                                  .fetchProfile = [](SettingsModel::ProfileCompletion) {},
                                  .retrySessionRead = [] {},
                                  .refreshAccountState = [](SettingsModel&) {}},
        &queue);
    settingsModel->reload();
    // After the model applied the stored interface language.
    L10n::apply(core::UiLanguage::en);
    BackupTabModel::Environment backup;
    backup.settings = settings;
    backup.accountState = [this] { return session.store->state(); };
    // Replies at once, inside the call, with whatever cloud holds then. A test therefore fills
    // cloud before the reload that should show it.
    backup.backup.list = [this](const auto&, auto completion) { completion(cloud); };
    backup.backup.history = [](core::Language, const auto&, auto completion) {
      completion(std::vector<Item>{});
    };
    backup.mainQueue = &queue;
    backupModel = std::make_unique<BackupTabModel>(std::move(backup));
    page = std::make_unique<SyncPage>(*settingsModel, *backupModel, *model);
    page->resize(800, 1400);
  }
  // Takes things down in reverse: the page before the models it was built on, and those before the
  // base fixture, whose session, settings and queue they use. The devices model belongs to the
  // base fixture and is not reset here.
  void TearDown() override {
    page.reset();
    backupModel.reset();
    settingsModel.reset();
    CrossDeviceFixture::TearDown();
    core::testing::installEdition("full");
  }

  // Lets the models' replies and the page's rebuilds happen.
  void settleAll() {
    // The wait gives the service and the queue time to answer. The two passes after it let a
    // rebuild that the first pass triggers run as well.
    settleFor(100);
    QApplication::processEvents();
    QApplication::processEvents();
  }
  // Collects the page's widgets of one type that are not hidden. isVisibleTo asks whether a widget
  // would show if the page did, so this works in the tests that never show the page.
  template <class T>
  std::vector<T*> shown() const {
    std::vector<T*> found;
    for (auto* widget : testing::kitChildren<T>(*page)) {
      if (widget->isVisibleTo(page.get())) found.push_back(widget);
    }
    return found;
  }
  std::vector<QString> rowTitles() const {
    std::vector<QString> titles;
    for (auto* row : shown<WeRow>()) titles.push_back(row->title());
    return titles;
  }
  std::vector<QString> groupLabels() const {
    std::vector<QString> labels;
    for (auto* label : shown<WeGroupLabel>()) labels.push_back(label->label()->text());
    return labels;
  }
  // Returns the first visible button with exactly this text, or null. Tests check for null before
  // they use the result.
  WeButton* button(const QString& text) const {
    for (auto* button : shown<WeButton>()) {
      if (button->text() == text) return button;
    }
    return nullptr;
  }
  // Like button(), but by row title. Titles are translated, so the English literals in the tests
  // match only while English is applied.
  WeRow* row(const QString& title) const {
    for (auto* row : shown<WeRow>()) {
      if (row->title() == title) return row;
    }
    return nullptr;
  }

  // Account state for the devices model alone; the settings and backup models keep reading the
  // real session.
  std::optional<AccountSessionState> stateOverride;
  // The cloud backups that the fixed list reply hands out. Left empty, it leads to the "No cloud
  // backup yet" label.
  std::vector<core::BackupSyncer::CloudBackup> cloud;
  std::unique_ptr<SettingsModel> settingsModel;
  std::unique_ptr<BackupTabModel> backupModel;
  std::unique_ptr<SyncPage> page;
};

QString t(std::string_view key) { return QString::fromStdString(L10n::t(key)); }

// Built from the installed edition, so the expected rows follow its languages and their order
// instead of a fixed list.
std::vector<QString> languageTitles() {
  std::vector<QString> titles;
  for (const auto language : core::TolvEdition::current().languages()) {
    titles.push_back(QString::fromStdString(core::displayName(language)));
  }
  return titles;
}

std::vector<QString> joined(std::vector<std::vector<QString>> parts) {
  std::vector<QString> all;
  for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The rows expected below the languages, in page order and in English.
const std::vector<QString> kBackupOptions{"Merge with This Computer When Restoring", "Restore Settings",
                                          "Restore phrases", "Weekly Auto Backup"};

// Offline mode leaves a single row and takes the hero away, even when signed in. Unknown health
// puts one connectivity row where the switches go. Signed out, the switches stay, but one sign-in
// row replaces the devices and the backup section.
TEST_F(SyncPageTest, ShowsThePiecesThatSignInOfflineModeAndHealthAllow) {
  struct Case {
    const char* name;
    bool signedIn;
    bool offline;
    std::optional<Health> health;
    std::vector<QString> titles;
    std::vector<QString> labels;
  };
  // The first flag offers the devices and the second the clipboard: clearing the first drops "My
  // Devices" and its rows, clearing the second drops the "Cross-device Clipboard" switch.
  const Health all{true, true, true, true, false};
  const Health noDevices{false, true, true, true, false};
  const Health noClip{true, false, true, true, false};
  const std::vector<QString> switches{"Cross-device Clipboard", "Sync Personal Lexicon", "Sync User Phrases"};
  const Case cases[] = {
      {"offline while signed in", true, true, all, {"Offline Mode Is On"}, {}},
      {"signed in, health unknown",
       true,
       false,
       std::nullopt,
       joined({{"Cross-Device Connectivity"}, languageTitles(), kBackupOptions}),
       {"Cloud backup —— No cloud backup yet"}},
      {"signed out, health known", false, false, all, joined({switches, {"Not Signed In"}}), {}},
      {"signed in, no devices offered",
       true,
       false,
       noDevices,
       joined({switches, languageTitles(), kBackupOptions}),
       {"Cloud backup —— No cloud backup yet"}},
      {"signed in, no clipboard sync",
       true,
       false,
       noClip,
       joined({{"Sync Personal Lexicon", "Sync User Phrases", "Desk", "Laptop"},
               languageTitles(),
               kBackupOptions}),
       {"My Devices", "Cloud backup —— No cloud backup yet"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    settingsModel->setSetting(Key::offlineMode, c.offline);
    if (c.signedIn) {
      session.signIn(core::testing::accountToken(7));
    } else {
      session.signOut();
    }
    // The driver follows the account and offline mode before the page's models.
    sync->reevaluate();
    settleAll();
    // The session changed behind the models' backs, so both are told to read it again before the
    // health is set.
    model->refreshAccountState();
    backupModel->reload();
    // Drops the health left by an earlier case or step, so that a case without one starts from
    // unknown.
    model->updateHealth(std::nullopt);
    if (c.health) model->updateHealth(c.health);
    settleAll();
    std::vector<QString> titles = rowTitles();
    // Device rows are no kit rows: their names stand for them.
    for (auto* device : shown<DeviceRowNew>()) {
      // A device row holds several texts, so only the two known names are picked out of it.
      for (auto* text : testing::kitChildren<WeText>(*device)) {
        if (text->text() == "Desk" || text->text() == "Laptop") titles.push_back(text->text());
      }
    }
    // Ranks the titles: 0 for switches and state rows, 1 for device names, 2 for languages and
    // backup options. The device names were appended last, and the sort moves them to the middle.
    // Being stable, it keeps the collected order within a rank, so a wrong order among the
    // languages still fails.
    std::ranges::stable_sort(titles, {}, [&](const QString& title) {
      // Device names sit between the switches and the languages.
      if (title == "Desk" || title == "Laptop") return 1;
      const auto languages = languageTitles();
      if (std::ranges::find(languages, title) != languages.end() ||
          std::ranges::find(kBackupOptions, title) != kBackupOptions.end()) {
        return 2;
      }
      return 0;
    });
    EXPECT_EQ(titles, c.titles);
    EXPECT_EQ(groupLabels(), c.labels);
    EXPECT_EQ(shown<DevicesHero>().size(), c.offline ? 0u : 1u);
  }
}

// With the clipboard switch gone, the lexicon row comes first in the card. No divider may then
// stand before it or after the last row.
TEST_F(SyncPageTest, TheSwitchCardPutsOneDividerBetweenNeighbours) {
  session.signOut();
  model->refreshAccountState();
  model->updateHealth(Health{false, false, true, true, false});
  settleAll();
  auto* lexicon = row("Sync Personal Lexicon");
  ASSERT_NE(lexicon, nullptr);
  // The card is reached through a row that lies in it.
  auto* card = lexicon->parentWidget();
  std::vector<std::string> pieces;
  // Direct children come in the order they were added, which gives the sequence to compare.
  // Widgets that are neither divider nor row are passed over.
  for (auto* child : card->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (dynamic_cast<WeDivider*>(child)) pieces.push_back("divider");
    if (auto* row = dynamic_cast<WeRow*>(child)) pieces.push_back(row->title().toStdString());
  }
  EXPECT_EQ(pieces, (std::vector<std::string>{"Sync Personal Lexicon", "divider", "Sync User Phrases"}));
}

TEST_F(SyncPageTest, WithoutAUsableAccountItShowsTheStateInsteadOfTheSections) {
  struct Case {
    const char* name;
    AccountSessionState state;
    QString caption;
  };
  // The message doubles as the caption expected in the failed case.
  const core::AiError error{"keychain locked", 0, std::nullopt};
  const Case cases[] = {
      {"loading", AccountSessionState::loading(), "Reading sign-in status…"},
      {"failed", AccountSessionState::failed(error), "keychain locked"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    stateOverride = c.state;
    model->refreshAccountState();
    settleAll();
    auto* status = row(t("nav.sync"));
    ASSERT_NE(status, nullptr);
    ASSERT_NE(status->captionText(), nullptr);
    EXPECT_EQ(status->captionText()->text(), c.caption);
    EXPECT_EQ(status->trailing(), nullptr);
    EXPECT_EQ(row("Not Signed In"), nullptr);
    // Retrying does nothing until the state is known.
    const auto probes = service.requests("GET /api/v1/sync/health").size();
    ASSERT_NE(button("Retry"), nullptr);
    button("Retry")->click();
    settleAll();
    EXPECT_EQ(service.requests("GET /api/v1/sync/health").size(), probes);
  }
  // Signed out is a known state, so the status row gives way to one that offers signing in.
  stateOverride = AccountSessionState::signedOut();
  model->refreshAccountState();
  settleAll();
  ASSERT_NE(row("Not Signed In"), nullptr);
  auto* signIn = dynamic_cast<WeButton*>(row("Not Signed In")->trailing());
  ASSERT_NE(signIn, nullptr);
  EXPECT_EQ(signIn->text(), "Sign In with Phone…");
  EXPECT_TRUE(signIn->isPrimary());
}

TEST_F(SyncPageTest, ShowingThePageReloadsBothModelsAndFollowsTheirStatusLines) {
  signIn();
  // Filled before the page is shown, because showing it asks for the list. Only the first entry
  // has a date, and its caption is checked below.
  cloud = {{"mvf", 2048, "", "", "2024-05-01T09:30:12Z"}, {"zh", 10, "", "", ""}, {"bo", 1, "", "", ""}};
  page->show();
  // The devices come over the loopback service, so their arrival has to be waited for.
  ASSERT_TRUE(settle([this] { return !model->devices().empty(); }));
  settleAll();
  EXPECT_EQ(groupLabels(), (std::vector<QString>{"My Devices", "Cloud backup —— 3 languages in the cloud"}));
  EXPECT_EQ(shown<DeviceRowNew>().size(), 2u);
  auto* mvf = row(QString::fromStdString(core::displayName(core::Language::mvf)));
  ASSERT_NE(mvf, nullptr);
  // 2048 bytes read as 2 KB, and the time is cut to the minute.
  EXPECT_EQ(mvf->captionText()->text(), "Cloud 2 KB · 2024-05-01 09:30");

  service.devices = testing::Json::array();
  model->refreshDevices();
  // An empty list alone is not enough: the request must also be over before the row with its
  // Refresh button is expected.
  ASSERT_TRUE(settle([this] { return model->devices().empty() && !model->busy(); }));
  settleAll();
  ASSERT_NE(row("No devices on record"), nullptr);
  auto* refresh = dynamic_cast<WeButton*>(row("No devices on record")->trailing());
  ASSERT_NE(refresh, nullptr);
  EXPECT_EQ(refresh->text(), "Refresh");
  refresh->click();
  // One pass instead of settleAll, so the fetching text is seen before the reply can replace it.
  QApplication::processEvents();
  EXPECT_NE(row("Fetching device list…"), nullptr);
}

TEST_F(SyncPageTest, ClosingASheetClearsWhatOpenedIt) {
  signIn();
  // Declared before the host, so it is destroyed after the host and the page inside it.
  WeSheetCenter center;
  QWidget host;
  setWeSheetCenter(&host, center);
  // A second page, owned by the host, on the same models as the fixture's page. Its sheets go to
  // the center set on the host.
  new SyncPage(*settingsModel, *backupModel, *model, &host);
  host.show();
  settleAll();

  model->showPairingCode();
  ASSERT_TRUE(settle([this] { return model->pairingCode().has_value(); }));
  settleAll();
  ASSERT_TRUE(center.entry().has_value());
  EXPECT_NE(dynamic_cast<PairingCodeSheet*>(center.entry()->content.data()), nullptr);
  center.close();
  // Checked without settling: closing must clear the model's code at once.
  EXPECT_FALSE(model->pairingCode().has_value());

  backupModel->openHistory(core::Language::zh);
  settleAll();
  ASSERT_TRUE(center.entry().has_value());
  EXPECT_NE(dynamic_cast<BackupHistorySheet*>(center.entry()->content.data()), nullptr);
  center.close();
  EXPECT_FALSE(backupModel->historySheet().has_value());
  // Gives the page a chance to react to the cleared model, which must not open the sheet again.
  settleAll();
  EXPECT_FALSE(center.entry().has_value()) << "a cleared sheet does not come back";
}

TEST(SyncPageAutoBackupStatus, NamesTheBackedUpLanguagesAndTheLastRun) {
  core::L10n::apply(core::UiLanguage::en);
  const double may1 = 1714555800;  // 2024-05-01 09:30 UTC
  // Taken from the model's own formatter, so the expected text holds in any time zone.
  const std::string last = BackupTabModel::dateText(may1);
  struct Case {
    const char* name;
    std::vector<std::string> codes;
    double lastAt;
    std::optional<std::string> status;
  };
  // Names are joined with " / ", and a time follows after "; last ". A time of 0 counts as no run,
  // and with neither names nor time there is no status at all. A code with no known language is
  // shown as it is.
  const Case cases[] = {
      {"nothing", {}, 0, std::nullopt},
      {"names only", {"mn_cyrl", "zh"}, 0, "Cyrillic Mongolian / Chinese"},
      {"names and time", {"mn_cyrl", "zh"}, may1, "Cyrillic Mongolian / Chinese; last " + last},
      {"time only", {}, may1, "last " + last},
      {"unknown code kept", {"xx", "zh"}, 0, "xx / Chinese"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SyncPage::autoBackupStatus(c.codes, c.lastAt), c.status);
  }
  // Uyghur uses the Arabic semicolon, U+061B, as separator. With no names before the time, neither
  // it nor a space may be left at the start.
  core::L10n::apply(core::UiLanguage::ug);
  const auto arabic = SyncPage::autoBackupStatus({}, may1);
  ASSERT_TRUE(arabic.has_value());
  EXPECT_FALSE(arabic->starts_with("\u061b"));
  EXPECT_FALSE(arabic->starts_with(" "));
  // The applied language is shared by the whole process, so Uyghur is not left behind for later
  // tests.
  core::L10n::apply(core::UiLanguage::zh);
}

}  // namespace
}  // namespace tolv::app
