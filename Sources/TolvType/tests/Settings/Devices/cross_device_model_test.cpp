// The devices and sync model over a real sync driver, against the loopback
// sync service.
#include "TolvType/Settings/Devices/cross_device_model.h"

#include <gtest/gtest.h>

#include "TolvType/Kit/we_text.h"
#include "TolvType/Settings/Devices/pairing_code_sheet.h"
#include "TolvType/tests/Settings/Devices/cross_device_fixture.h"

namespace tolv::app {
namespace {

using core::SettingsKey;
using testing::Json;
using testing::Reply;
using testing::Request;
using Device = CrossDeviceModel::Device;
using Health = CrossDeviceModel::Health;

// Only the first flag varies. The others match what the fixture's service reports, so
// `healthWithDevices(true)` equals the health a model receives from it by default.
Health healthWithDevices(bool devices) { return Health{devices, true, true, true, false}; }

class CrossDeviceModelTest : public testing::CrossDeviceFixture {};

// Without a session the model has to probe the health itself, and the probe must carry no token.
// The second half lets a sign-in happen while such a probe is being answered: the reply then
// belongs to a state that has passed, and the model must not adopt it.
TEST_F(CrossDeviceModelTest, SignedOutItAsksThePublicHealthAndIgnoresItAfterASignIn) {
  session.signOut();
  model->reload();
  ASSERT_TRUE(settle([this] { return model->health().has_value(); }));
  EXPECT_EQ(*model->health(), healthWithDevices(true));
  const auto probes = service.requests("GET /api/v1/sync/health");
  // Exactly one probe also shows that the driver sends none of its own while signed out.
  ASSERT_EQ(probes.size(), 1u);
  EXPECT_FALSE(probes[0].headers.contains("authorization"));
  EXPECT_FALSE(model->loggedIn());
  EXPECT_EQ(deviceLists(), 0u);

  // A second model starts with no health, so a value seen at the end could only come from the late
  // reply.
  auto later = std::make_unique<CrossDeviceModel>(environment());
  onRequest = [this](const Request&) {
    onRequest = nullptr;
    session.signIn(core::testing::accountToken(7));
  };
  later->reload();
  // Nothing is expected to change, so there is no condition to wait for and a fixed time has to
  // pass instead.
  settleFor(300);
  EXPECT_FALSE(later->health().has_value());
}

TEST_F(CrossDeviceModelTest, SignedInItListsTheDevicesOnlyWhenTheServiceOffersThem) {
  struct Case {
    const char* name;
    bool devices;
    std::size_t listed;
  };
  // With devices on, one request brings two entries; with devices off, no request goes out and the
  // list stays empty.
  for (const auto& c : {Case{"devices on", true, 2}, Case{"devices off", false, 0}}) {
    SCOPED_TRACE(c.name);
    service.health["devices"] = c.devices;
    signIn();
    // Counted after signing in, because the driver lists the devices too and its requests must not
    // be charged to the model.
    const auto before = deviceLists();
    // A new model for each case keeps the list of the previous one from showing up here.
    auto shown = std::make_unique<CrossDeviceModel>(environment());
    shown->reload();
    settleFor();
    EXPECT_TRUE(shown->loggedIn());
    // When signed in, the model shows the health the driver learned.
    EXPECT_EQ(shown->health(), sync->health());
    EXPECT_EQ(shown->devices().size(), c.listed);
    EXPECT_EQ(deviceLists() - before, c.listed > 0 ? 1u : 0u);
    EXPECT_FALSE(shown->busy());
  }
  // The lambda returns the list by value, so the entries outlive the model that loaded them.
  const auto devices = [&] {
    auto shown = std::make_unique<CrossDeviceModel>(environment());
    service.health["devices"] = true;
    signIn(9);
    shown->reload();
    settleFor();
    return shown->devices();
  }();
  ASSERT_EQ(devices.size(), 2u);
  EXPECT_EQ(devices[0].deviceID, "d-1");
  EXPECT_TRUE(devices[0].current);
  EXPECT_EQ(devices[1].name, "Laptop");
}

// The list loads on the change from unavailable to available, not on every report that it is
// available. Health goes off, on, on, and the request count moves by 0, 1 and 0.
TEST_F(CrossDeviceModelTest, TheListLoadsOnceWhenTheDevicesServiceComesUp) {
  signIn();
  model->refreshAccountState();
  ASSERT_TRUE(model->loggedIn());
  const auto before = deviceLists();
  // The health is handed straight to the model, so the driver plays no part in these three steps.
  model->updateHealth(healthWithDevices(false));
  settleFor();
  EXPECT_EQ(deviceLists(), before);
  model->updateHealth(healthWithDevices(true));
  settleFor();
  EXPECT_EQ(deviceLists(), before + 1);
  EXPECT_EQ(model->devices().size(), 2u);
  model->updateHealth(healthWithDevices(true));
  settleFor();
  EXPECT_EQ(deviceLists(), before + 1);

  // The driver's health notification reaches the model.
  service.health["lexicon"] = false;
  // The driver has to ask again to notice the changed flag; the model is not reloaded, so the new
  // value can only reach it through the driver.
  sync->reevaluate();
  ASSERT_TRUE(settle([this] { return model->health() && !model->health()->lexicon; }));
  EXPECT_EQ(model->health(), sync->health());
}

// Consent is asked when the switch is turned on and remembered once given. Declining must leave no
// trace in the settings, or the next attempt would not ask again.
TEST_F(CrossDeviceModelTest, TheClipboardSwitchAsksForConsentUntilItIsGiven) {
  // No answer is set, so the fixture declines this question.
  model->setSyncClipboard(true);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].title, "Turn On Cross-Device Clipboard");
  EXPECT_EQ(asked[0].confirm, "Turn On");
  EXPECT_EQ(asked[0].intent, ConfirmationIntent::consent);
  EXPECT_FALSE(asked[0].field);
  EXPECT_FALSE(model->syncClipboard());
  EXPECT_TRUE(settings->touchedKeys().empty());

  // Any value that is present confirms; only an absent one declines.
  answers = "";
  model->setSyncClipboard(true);
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_TRUE(model->syncClipboard());
  EXPECT_TRUE(settings->get(SettingsKey::syncClipboard));
  EXPECT_TRUE(settings->get(SettingsKey::syncClipboardPromptShown));

  // The earlier answer is used up, so a question here would be declined and leave the switch off.
  // That it ends up on shows the stored consent was enough.
  model->setSyncClipboard(false);
  model->setSyncClipboard(true);
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_TRUE(settings->get(SettingsKey::syncClipboard));
}

// Reading the switches into the model must not count as the user changing them, so the set of
// touched keys has to be the same before and after the reload.
TEST_F(CrossDeviceModelTest, ReloadCopiesTheSwitchesWithoutWritingThem) {
  session.signOut();
  // Offline mode is what holds back the health probe that a signed-out reload otherwise sends. It
  // is set before the snapshot, so its own key is already in it.
  settings->set(SettingsKey::offlineMode, true);
  const auto touchedBefore = settings->touchedKeys();
  model->reload();
  EXPECT_TRUE(model->syncPhrases());
  EXPECT_TRUE(model->syncLexicon());
  EXPECT_EQ(settings->touchedKeys(), touchedBefore);
  EXPECT_TRUE(asked.empty());
  settleFor();
  EXPECT_TRUE(service.requests("GET /api/v1/sync/health").empty());

  // The setters, unlike the reload, do write through to the settings.
  model->setSyncPhrases(false);
  model->setSyncLexicon(false);
  EXPECT_FALSE(settings->get(SettingsKey::syncPhrases));
  EXPECT_FALSE(settings->get(SettingsKey::syncLexicon));
}

// Covers four outcomes of one dialog: a blank name, a good one, a refusal by the service and
// offline mode. Each has to end with the model no longer busy.
TEST_F(CrossDeviceModelTest, RenamingSendsTheTrimmedNameAndRefreshesTheList) {
  signIn();
  model->reload();
  settleFor();
  // Copied, because the list it comes from is replaced when the refresh after a rename arrives.
  const Device laptop = model->devices().at(1);
  const auto before = deviceLists();

  // Only blanks remain after the question, so the model drops the rename without becoming busy or
  // sending anything.
  answers = " \t ";
  model->rename(laptop);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].title, "Rename Device");
  EXPECT_EQ(asked[0].confirm, "Save");
  EXPECT_EQ(asked[0].field, "Laptop");
  EXPECT_FALSE(model->busy());

  // Trimming takes blanks and tabs off both ends but keeps the tab between the words.
  answers = "  Work\tlaptop\t ";
  model->rename(laptop);
  EXPECT_TRUE(model->busy());
  // Waits for the new list as well as for the end of the busy state, since a rename is followed by
  // a refresh.
  ASSERT_TRUE(settle([&] { return deviceLists() == before + 1 && !model->busy(); }));
  // A single entry also proves that the blank name was never sent.
  EXPECT_EQ(renamed, (std::vector<Json>{{{"name", "Work\tlaptop"}}}));
  EXPECT_EQ(service.count("PATCH /api/v1/devices/d-2 "), 1u);

  renameStatus = 500;
  answers = "Other";
  model->rename(laptop);
  ASSERT_TRUE(settle([&] { return !model->busy(); }));
  EXPECT_FALSE(model->statusLine().empty());

  settings->set(SettingsKey::offlineMode, true);
  answers = "Other";
  model->rename(laptop);
  ASSERT_TRUE(settle([&] { return !model->busy(); }));
  // In offline mode the call ends as cancelled, and the user sees that text rather than a service
  // error.
  EXPECT_EQ(model->statusLine(), "Cancelled");
}

// The same action takes two paths. For another device it posts a removal and lists again; for the
// current one it clears the local session, which also empties the list.
TEST_F(CrossDeviceModelTest, RemovingAnotherDeviceRefreshesTheListAndRemovingThisOneSignsOut) {
  signIn();
  model->reload();
  settleFor();
  const auto before = deviceLists();

  // No answer is set, so this question is declined and no removal may reach the service.
  model->revoke(model->devices().at(1));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].title, "Remove Device");
  EXPECT_EQ(asked[0].message, "“Laptop” will be signed out immediately.");
  EXPECT_EQ(asked[0].intent, ConfirmationIntent::destructive);
  settleFor();
  EXPECT_TRUE(revoked.empty());

  answers = "";
  model->revoke(model->devices().at(1));
  // Entry 1 is still there because the fake list does not drop removed devices; the refresh is
  // recognised by its request count.
  ASSERT_TRUE(settle([&] { return deviceLists() == before + 1 && !model->busy(); }));
  EXPECT_EQ(revoked, (std::vector<std::string>{"/api/v1/devices/d-2/revoke"}));

  answers = "";
  // Entry 0 is "d-1", marked as current, so the dialog speaks of signing out instead of removing a
  // device.
  model->revoke(model->devices().at(0));
  EXPECT_EQ(asked.back().title, "Sign Out This Computer");
  EXPECT_EQ(asked.back().confirm, "Sign Out");
  ASSERT_TRUE(settle([&] { return !model->loggedIn(); }));
  EXPECT_EQ(session.store->state(), core::AccountSessionState::signedOut());
  EXPECT_TRUE(model->devices().empty());
}

TEST_F(CrossDeviceModelTest, SigningOutThisComputerThatCannotBeClearedSaysSo) {
  signIn();
  model->reload();
  settleFor();
  auto failing = environment();
  // Stands for a session that cannot be cleared. The model must then report the failure and stay
  // signed in, not pretend the sign-out worked.
  failing.signOutIfCurrent = [](const core::AccountSessionIdentity&) { return false; };
  CrossDeviceModel shown(std::move(failing));
  shown.reload();
  settleFor();
  // The second model shares the fixture's dialog hook, so the answer is set in the same place.
  answers = "";
  shown.revoke(shown.devices().at(0));
  ASSERT_TRUE(settle([&] { return shown.statusLine() == "Couldn't read sign-in status"; }))
      << shown.statusLine();
  EXPECT_TRUE(shown.loggedIn());
}

// The validity is accepted as a number or as text, so "90" gives 90 seconds. Zero and a missing
// value both fall back to 300.
TEST_F(CrossDeviceModelTest, APairingCodeShowsWithItsValidity) {
  struct Case {
    const char* name;
    Json reply;
    std::int64_t seconds;
  };
  const Case cases[] = {
      {"ten minutes", {{"code", "482913"}, {"expires_in", 600}}, 600},
      {"as text", {{"code", "482913"}, {"expires_in", "90"}}, 90},
      {"zero", {{"code", "482913"}, {"expires_in", 0}}, 300},
      {"missing", {{"code", "482913"}}, 300},
  };
  signIn();
  model->reload();
  settleFor();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without clearing, the code from the previous case would satisfy the wait below at once, and
    // the validity would be checked before the new reply arrived.
    model->clearPairingCode();
    pairingReply = c.reply;
    model->showPairingCode();
    ASSERT_TRUE(settle([&] { return model->pairingCode().has_value(); }));
    EXPECT_EQ(*model->pairingCode(), "482913");
    EXPECT_EQ(model->pairingExpires(), c.seconds);
  }

  model->clearPairingCode();
  pairingReply = {{"code", ""}};
  model->showPairingCode();
  // This reply yields no code to wait for, so the end of the busy state marks its arrival.
  ASSERT_TRUE(settle([&] { return !model->busy(); }));
  EXPECT_FALSE(model->pairingCode());
  EXPECT_EQ(model->statusLine(), core::L10n::t("ai.err.parse"));
}

// The texts the sheet shows, in order.
std::vector<QString> sheetTexts(const QWidget& sheet) {
  std::vector<QString> shown;
  for (const auto* widget : sheet.findChildren<QWidget*>()) {
    const auto* text = dynamic_cast<const WeText*>(widget);
    // `isVisibleTo` asks whether the text would show if the sheet did, so the sheet never has to
    // be opened and hidden texts are still left out.
    if (text != nullptr && text->isVisibleTo(&sheet)) shown.push_back(text->text());
  }
  return shown;
}

// Seconds become whole minutes by rounding down: 90 shows as 1 and 600 as 10. Zero and missing use
// the 300-second fallback and show as 5.
TEST_F(CrossDeviceModelTest, ThePairingSheetShowsTheCodeAndItsValidityInWholeMinutes) {
  struct Case {
    const char* name;
    Json expiresIn;
    const char* minutes;
  };
  const Case cases[] = {
      {"zero", 0, "5"}, {"missing", nullptr, "5"}, {"ninety seconds", 90, "1"}, {"ten minutes", 600, "10"}};
  signIn();
  model->reload();
  settleFor();
  // One sheet serves all cases, so it has to follow each new code of the model it was built on.
  PairingCodeSheet sheet(*model);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    model->clearPairingCode();
    pairingReply = {{"code", "482913"}};
    // A null marks the case where the field is left out entirely; it is never sent as a null.
    if (!c.expiresIn.is_null()) pairingReply["expires_in"] = c.expiresIn;
    model->showPairingCode();
    ASSERT_TRUE(settle([&] { return model->pairingCode().has_value(); }));
    // Lets pending Qt events run before the texts are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(
        sheetTexts(sheet),
        (std::vector<QString>{"Device Pairing Code", "482913",
                              QString("Matching codes on both devices mean the same account. Valid for ") +
                                  c.minutes + " minutes."}));
  }
  sheet.adjustSize();
  EXPECT_EQ(sheet.width(), PairingCodeSheet::kWidth);
  // Saving the image does not create missing directories, so the folder has to exist first.
  std::filesystem::create_directories(folder);
  const auto file = folder / "pairing.png";
  ASSERT_TRUE(sheet.grab().save(QString::fromStdString(file.string())));
  EXPECT_EQ(QImage(QString::fromStdString(file.string())).width(), sheet.grab().width());
}

// A reply is tied to the session that asked for it. Account 8 signs in while account 7's pairing
// request is being answered, so the code must not appear under the new account.
TEST_F(CrossDeviceModelTest, AReplyForAnotherSessionIsDroppedAndTheNextRefreshClearsTheState) {
  signIn(7);
  model->reload();
  settleFor();
  ASSERT_EQ(model->devices().size(), 2u);
  onRequest = [this](const Request& request) {
    // Other requests pass by, so the account changes only once the pairing request is at the
    // service.
    if (!request.requestLine.starts_with("GET /api/v1/devices/pairing-code ")) return;
    onRequest = nullptr;
    session.signIn(core::testing::accountToken(8));
  };
  model->showPairingCode();
  settleFor(300);
  EXPECT_FALSE(model->pairingCode());
  // The dropped reply touches nothing at all, not even the busy flag or the old list. Clearing
  // them is the job of the next account refresh.
  EXPECT_TRUE(model->busy());
  EXPECT_EQ(model->devices().size(), 2u);

  // The refresh finds a different account and resets the model, including the validity, which
  // returns to its default of 300.
  model->refreshAccountState();
  EXPECT_TRUE(model->devices().empty());
  EXPECT_FALSE(model->health());
  EXPECT_FALSE(model->busy());
  EXPECT_EQ(model->pairingExpires(), 300);
}

// Each action must stop at the account check, before any dialog or request. The status line then
// explains the state: nothing when signed out, a reading notice while loading, and the error's own
// message after a failure.
TEST_F(CrossDeviceModelTest, WithoutASignedInSessionTheDeviceActionsOnlyShowTheAccountState) {
  struct Case {
    const char* name;
    core::AccountSessionState state;
    std::string status;
  };
  const Case cases[] = {
      {"signed out", core::AccountSessionState::signedOut(), ""},
      {"loading", core::AccountSessionState::loading(), "Reading sign-in status…"},
      {"failed", core::AccountSessionState::failed(core::AiError{"keychain locked", 0, std::nullopt}),
       "keychain locked"},
  };
  // Built by hand, because no list can be loaded without a session.
  const Device other{"d-2", "", "Laptop", "", "", false, false};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto fixed = environment();
    // The reference to the case is sound because the model ends with the same round of the loop.
    fixed.accountState = [&c] { return c.state; };
    CrossDeviceModel shown(std::move(fixed));
    // A confirming answer is ready, so a question asked by mistake would go through and show up in
    // `asked`.
    answers = "";
    shown.refreshDevices();
    shown.rename(other);
    shown.revoke(other);
    shown.showPairingCode();
    EXPECT_FALSE(shown.loggedIn());
    EXPECT_FALSE(shown.busy());
    EXPECT_EQ(shown.statusLine(), c.status);
    EXPECT_EQ(shown.accountState(), c.state);
  }
  EXPECT_TRUE(asked.empty());
  // Gives a stray request time to arrive before the counts are checked.
  settleFor();
  EXPECT_EQ(deviceLists(), 0u);
  EXPECT_TRUE(revoked.empty());
}

}  // namespace
}  // namespace tolv::app
