/*
 * Plays the updater's side against an UpdateUserDriver and checks what comes back: the reply given
 * to each request, the model's phase, the prompt window's texts and buttons, and the logged lines.
 * The fixture gives every test fresh settings, a recording log and a driver whose two callbacks
 * feed a counter and a list of activation policies. Tests answer a prompt by clicking buttons in
 * the view, or by calling the model where there is no button or window to click. Closing the
 * prompt makes the driver's window null, so the view is looked up anew for each check.
 */
#include "TolvType/Updater/update_user_driver.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QApplication>
#include <QWidget>

#include "TolvCore/Foundation/log.h"
#include "TolvCore/tests/recording_log.h"
#include "TolvCore/tests/settings_fixture.h"
#include "TolvType/Kit/we_button.h"
#include "TolvType/Kit/we_progress_bar.h"
#include "TolvType/Updater/update_prompt_view.h"
#include "TolvType/Updater/update_prompt_window.h"
#include "TolvType/Updater/updater_controller.h"

namespace tolv::app {
namespace {

using Model = UpdatePromptModel;
using Strings = std::vector<std::string>;

class UpdateUserDriverTest : public core::testing::SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    // The headline for an up-to-date application quotes CFBundleShortVersionString, so the tests
    // need a known bundle: 2.3.1 here becomes "已是最新版本(2.3.1)".
    core::testing::installBundleInfo(R"({"CFBundleIdentifier": "cn.sarvelun.inputmethod.TolvType",
                                         "TolvEdition": "full", "CFBundleShortVersionString": "2.3.1"})");
    log = std::make_shared<core::testing::RecordingLog>();
    core::Log::useSystemLog(log);
    makeDriver(true);
  }
  void TearDown() override {
    driver.reset();
    // deleteLater() only posts an event, and no test here runs an event loop to deliver it.
    // Sending the deferred deletes by hand, with a null receiver for all objects, lets widgets
    // released by the driver go before the log and settings do.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    core::Log::useSystemLog(nullptr);
    SettingsTest::TearDown();
  }
  void makeDriver(bool showsWindow) {
    // The new driver is built before the assignment destroys the old one, so the two exist
    // together for a moment. Both callbacks write to the fixture, which therefore has to outlive
    // the driver.
    driver = std::make_unique<UpdateUserDriver>(
        *settings, [this] { ++finished; }, showsWindow,
        [this](ActivationPolicy policy) { policies.push_back(policy); });
  }
  UpdatePromptView* view() const {
    // A null window passes through the cast as null, so the result is null both when no prompt is
    // open and when the window is of another type. Tests that use the result directly rely on a
    // prompt being open.
    auto* window = dynamic_cast<UpdatePromptWindow*>(driver->window());
    return window == nullptr ? nullptr : &window->view();
  }
  AppcastItem item() const {
    AppcastItem found;
    // Prompts quote displayVersion, not version: the expected texts say 2.4.0 and 240 appears in
    // none of them.
    found.displayVersion = "2.4.0";
    found.version = "240";
    found.description = "<p>Fixes</p><ul><li>A &amp; B</li></ul>";
    return found;
  }

  std::shared_ptr<core::testing::RecordingLog> log;
  std::unique_ptr<UpdateUserDriver> driver;
  int finished = 0;
  std::vector<ActivationPolicy> policies;
};

TEST_F(UpdateUserDriverTest, PlainNotes) {
  // Missing and empty notes both give an empty text. A list item holding just a space leaves no
  // line behind, tags match in either case and with a space or slash inside, and trimming includes
  // the ideographic space U+3000.
  const std::pair<std::optional<std::string>, std::string> cases[] = {
      {std::nullopt, ""},
      {"", ""},
      {"<p>Fixes</p><ul><li>A &amp; B</li><li> </li></ul>", "Fixes\nA & B"},
      {"one<BR/>two<br >three<br>four", "one\ntwo\nthree\nfour"},
      {"<h2>Title</H2>body", "Title\nbody"},
      {"&amp;nbsp; &amp;lt; &lt;b&gt;", "&nbsp; &lt; <b>"},
      {"\t  padded \u3000\n\n  ", "padded"},
      {"<a href=\"x\">link</a> text", "link text"},
  };
  for (const auto& [html, plain] : cases) {
    SCOPED_TRACE(html.value_or("(none)"));
    // Entities are decoded once, not repeatedly: "&amp;nbsp;" becomes the visible text "&nbsp;",
    // and "&amp;lt;" stops at "&lt;" instead of going on to "<".
    EXPECT_EQ(UpdateUserDriver::plainNotes(html), plain);
  }
}

TEST_F(UpdateUserDriverTest, AnOfferIsAnsweredExactlyOnce) {
  std::vector<UpdateChoice> replies;
  driver->showUpdateFound(item(), UpdateStage::notDownloaded, [&](UpdateChoice c) { replies.push_back(c); });
  ASSERT_NE(view(), nullptr);
  EXPECT_EQ(view()->headline(), "有新版本 2.4.0");
  EXPECT_EQ(view()->notes(), "Fixes\nA & B");
  EXPECT_EQ(view()->primaryButton()->text(), "下载并安装 2.4.0");
  EXPECT_EQ(view()->secondaryButton()->text(), "以后再说");
  // Showing the prompt asks for the accessory policy, once.
  EXPECT_EQ(policies, std::vector{ActivationPolicy::accessory});
  view()->primaryButton()->click();
  // The window is still open after the first click, so a second one can happen; the reply must not
  // be sent twice.
  view()->primaryButton()->click();
  EXPECT_EQ(replies, std::vector{UpdateChoice::install});
  EXPECT_NE(driver->window(), nullptr) << "the window stays for the download";
  // Once the offer is answered, this button just closes the window. The finished callback runs at
  // that point, not when the offer was accepted.
  view()->secondaryButton()->click();
  EXPECT_EQ(replies, std::vector{UpdateChoice::install}) << "nothing more to the updater";
  EXPECT_EQ(driver->window(), nullptr) << "but the window closes";
  EXPECT_EQ(finished, 1);
}

TEST_F(UpdateUserDriverTest, LaterAndTheCloseButtonDismiss) {
  // Both rounds use the same driver, which shows that it can prompt again after a dismissal and
  // that each closed prompt counts as finished once.
  for (const bool useCloseButton : {false, true}) {
    SCOPED_TRACE(useCloseButton);
    std::vector<UpdateChoice> replies;
    driver->showUpdateFound(item(), UpdateStage::notDownloaded,
                            [&](UpdateChoice c) { replies.push_back(c); });
    auto* window = dynamic_cast<UpdatePromptWindow*>(driver->window());
    ASSERT_NE(window, nullptr);
    if (useCloseButton) {
      // The cast is unchecked, so it depends on the close button really being a WeButton.
      static_cast<WeButton&>(window->closeButton()).click();
    } else {
      window->view().secondaryButton()->click();
    }
    EXPECT_EQ(replies, std::vector{UpdateChoice::dismiss});
    EXPECT_EQ(driver->window(), nullptr);
  }
  EXPECT_EQ(finished, 2);
}

TEST_F(UpdateUserDriverTest, AnUpdateInTheInstallingStageIsAcceptedWithoutAWord) {
  std::vector<UpdateChoice> replies;
  driver->showUpdateFound(item(), UpdateStage::installing, [&](UpdateChoice c) { replies.push_back(c); });
  // The reply is given during the call itself, with no window and no click.
  EXPECT_EQ(replies, std::vector{UpdateChoice::install});
  EXPECT_EQ(driver->window(), nullptr);
  EXPECT_TRUE(std::holds_alternative<Model::Checking>(driver->model().phase()));
  // The version is stored even though nothing is shown, as later phases quote it in their
  // headline.
  EXPECT_EQ(driver->model().version, "2.4.0");
}

TEST_F(UpdateUserDriverTest, DownloadProgressInWholeKibibytes) {
  driver->model().version = "2.4.0";
  int cancelled = 0;
  driver->showDownloadInitiated([&] { ++cancelled; });
  EXPECT_TRUE(view()->progressIsIndeterminate());
  // 1000 / 1024 is 0 whole KiB, which leaves no total to measure against, so the bar stays
  // indeterminate.
  driver->showDownloadDidReceiveExpectedContentLength(1000);
  EXPECT_TRUE(view()->progressIsIndeterminate()) << "under 1 KiB";
  driver->showDownloadDidReceiveExpectedContentLength(10 * 1024);
  driver->showDownloadDidReceiveData(2048);
  // The chunks add up: 2048 + 1500 = 3548 bytes, and 3548 / 1024 rounds down to 3 of 10 KiB.
  driver->showDownloadDidReceiveData(1500);
  EXPECT_EQ(view()->progressValue(), 3);
  EXPECT_EQ(view()->progressTotal(), 10);
  // The sum is now 24028 bytes, or 23 whole KiB, and is capped at the expected 10.
  driver->showDownloadDidReceiveData(20 * 1024);
  EXPECT_EQ(view()->progressValue(), 10) << "never beyond full";
  EXPECT_EQ(view()->secondaryButton()->text(), "取消");
  EXPECT_EQ(view()->primaryButton(), nullptr);
  driver->showDownloadDidStartExtractingUpdate();
  // Extraction is counted in thousandths and cut off, not rounded: 0.4567 gives 456 of 1000.
  driver->showExtractionReceivedProgress(0.4567);
  EXPECT_EQ(view()->progressValue(), 456);
  EXPECT_EQ(view()->progressTotal(), 1000);
  EXPECT_EQ(view()->secondaryButton(), nullptr);
  // Late data must not pull the phase back from extracting to downloading.
  driver->showDownloadDidReceiveData(4096);
  EXPECT_TRUE(std::holds_alternative<Model::Extracting>(driver->model().phase()))
      << "data outside a download";
  EXPECT_EQ(cancelled, 0);
}

TEST_F(UpdateUserDriverTest, ResultsAreAcknowledgedByOk) {
  int acknowledged = 0;
  driver->showUpdateNotFound("no update", [&] { ++acknowledged; });
  EXPECT_EQ(view()->headline(), "已是最新版本(2.3.1)");
  view()->primaryButton()->click();
  EXPECT_EQ(acknowledged, 1);
  EXPECT_EQ(driver->window(), nullptr);

  driver->showUpdaterError("签名不符", [&] { ++acknowledged; });
  EXPECT_EQ(view()->headline(), "检查更新失败,请稍后再试");
  // The updater's own message goes to the log, while the user sees a fixed headline.
  EXPECT_EQ(log->take(), Strings{"更新失败：签名不符"});
  view()->primaryButton()->click();
  EXPECT_EQ(acknowledged, 2);
  EXPECT_EQ(finished, 2);

  // A version that is a number instead of a string is treated as absent, which leaves the
  // parentheses empty.
  core::testing::installBundleInfo(R"({"CFBundleIdentifier": "x", "CFBundleShortVersionString": 3})");
  driver->showUpdateNotFound("", [] {});
  EXPECT_EQ(view()->headline(), "已是最新版本()");
}

TEST_F(UpdateUserDriverTest, ACancelledCheckClosesThePrompt) {
  int cancelled = 0;
  driver->showUserInitiatedUpdateCheck([&] { ++cancelled; });
  EXPECT_EQ(view()->headline(), "检查中…");
  EXPECT_EQ(view()->primaryButton(), nullptr);
  view()->secondaryButton()->click();
  EXPECT_EQ(cancelled, 1);
  EXPECT_EQ(driver->window(), nullptr);
  EXPECT_EQ(finished, 1);
}

TEST_F(UpdateUserDriverTest, ReadyToInstallRepliesInstallAndShowsInstalling) {
  driver->model().version = "2.4.0";
  std::vector<UpdateChoice> replies;
  driver->showReadyToInstallAndRelaunch([&](UpdateChoice c) { replies.push_back(c); });
  // The reply goes out without a click, and the prompt moves on to installing, where it offers no
  // second button.
  EXPECT_EQ(replies, std::vector{UpdateChoice::install});
  EXPECT_EQ(view()->headline(), "下载并安装 2.4.0");
  EXPECT_EQ(view()->secondaryButton(), nullptr);
  // With no button to click, the model's action is called directly, the way a close would reach
  // it.
  driver->model().secondary();
  EXPECT_NE(driver->window(), nullptr) << "the close button does nothing while installing";
  driver->dismissUpdateInstallation();
  EXPECT_EQ(driver->window(), nullptr);
}

TEST_F(UpdateUserDriverTest, WithoutAWindowTheModelStillFollowsAndRepliesStillGo) {
  // Replaces the driver that SetUp made with one that never opens a window.
  makeDriver(false);
  std::vector<UpdateChoice> replies;
  driver->showUpdateFound(item(), UpdateStage::notDownloaded, [&](UpdateChoice c) { replies.push_back(c); });
  EXPECT_EQ(driver->window(), nullptr);
  EXPECT_TRUE(std::holds_alternative<Model::Found>(driver->model().phase()));
  driver->model().primary();
  EXPECT_EQ(replies, std::vector{UpdateChoice::install});
  std::optional<UpdatePermissionResponse> permission;
  // The permission request is answered at once from this setting, without a prompt, and the system
  // profile is refused.
  settings->set(core::SettingsKey::updateAutoCheck, false);
  driver->showPermissionRequest([&](UpdatePermissionResponse response) { permission = response; });
  ASSERT_TRUE(permission);
  EXPECT_FALSE(permission->automaticUpdateChecks);
  EXPECT_FALSE(permission->sendSystemProfile);
  // No window was shown, so no activation policy was asked for either.
  EXPECT_TRUE(policies.empty());
}

}  // namespace
}  // namespace tolv::app
