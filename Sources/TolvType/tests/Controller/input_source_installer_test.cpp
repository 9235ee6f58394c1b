/*
 * Checks how the input source is validated, registered, enabled, reported and disabled, down to
 * the messages a user reads. FakeSources stands for the desktop's table of sources, and its fields
 * decide whether requests are accepted, take effect and reach the running daemon. The fixture's
 * environment() joins it to a valid bundle description and to functions that record stopping,
 * preparing and waiting. Tests adjust these fields first, run one operation with a string stream,
 * and then compare the result, the text, the recorded calls and the state left in the table.
 */
#include "TolvType/Controller/input_source_installer.h"

#include <filesystem>
#include <map>
#include <sstream>

#include <gtest/gtest.h>
#include <QJsonDocument>

#include "Platform/InputMethod/input_sources.h"

namespace tolv::app::InputSourceInstaller {
namespace {

namespace fs = std::filesystem;
using platform::InputSource;

const std::string kOwnID(kInputSourceID);

// The system's input sources as a table the test sets up.
struct FakeSources final : platform::InputSources {
  // The map is ordered by id, so list() gives its results in that order. TolvType's own id is the
  // beginning of the language ids used below and therefore comes before them.
  std::map<std::string, InputSource> sources;  // by id
  int registerStatus = 0;
  std::optional<fs::path> readAtRestart = fs::path("/component/TolvType.xml");
  std::optional<fs::path> package;
  int enableStatus = 0;
  int disableStatus = 0;
  // Whether an accepted enable request takes effect, and whether the
  // running daemon lists the source's engine then.
  bool enableTakesEffect = true;
  // False plays a daemon that started before the source was registered: the source gets enabled
  // but cannot be selected yet.
  bool daemonLists = true;
  int enableRequests = 0;
  // Requests that may change the table are recorded here, while list() leaves no trace. The
  // fixture keeps a separate list for stop and prepare, so a comparison shows the order within one
  // list, not between the two.
  std::vector<std::string> calls;

  std::vector<InputSource> list(std::string_view value, bool byBundle, bool includeInstalled) override {
    std::vector<InputSource> found;
    for (const auto& [id, source] : sources) {
      if ((byBundle ? source.bundleID : source.id) != value) continue;
      // Without includeInstalled only enabled sources are found, and one without an enabled
      // property counts as not enabled.
      if (!includeInstalled && !source.enabled.value_or(false)) continue;
      found.push_back(source);
    }
    return found;
  }
  int registerBundle(const fs::path&) override {
    calls.emplace_back("register");
    // Registering adds the source disabled and not selectable, so a later enable has something to
    // change. A source already in the table keeps its state, and a failed registration adds
    // nothing.
    if (registerStatus == 0 && !sources.contains(kOwnID)) {
      sources[kOwnID] = {kOwnID, kOwnID, "TolvType", false, true, false, false};
    }
    return registerStatus;
  }
  std::optional<fs::path> registrationReadAtRestart() const override { return readAtRestart; }
  std::optional<fs::path> systemPackageComponent() const override { return package; }
  int enable(std::string_view id) override {
    // Counted before the outcome is decided, so refused and ineffective requests are included.
    ++enableRequests;
    calls.emplace_back("enable");
    // An accepted request that takes effect also settles whether the source can be selected,
    // through daemonLists.
    if (enableStatus == 0 && enableTakesEffect) {
      sources[std::string(id)].enabled = true;
      sources[std::string(id)].selectCapable = daemonLists;
    }
    // The request is accepted but the source stays as disabled as it was. It becomes selectable,
    // so the daemon cannot be the reason a test sees the enabling fail.
    if (enableStatus == 0 && !enableTakesEffect) sources[std::string(id)].selectCapable = true;
    return enableStatus;
  }
  int disable(std::string_view id) override {
    calls.emplace_back("disable");
    // A refused request leaves the source enabled; the status is handed back either way.
    if (disableStatus == 0) sources[std::string(id)].enabled = false;
    return disableStatus;
  }
  int select(std::string_view id) override {
    calls.emplace_back("select");
    sources[std::string(id)].selected = true;
    return 0;
  }
};

// A description that passes every check of registrationIssues(). Tests change one entry, or empty
// it, to bring out a particular issue.
QJsonObject goodInfo() {
  return QJsonDocument::fromJson(R"({"CFBundleIdentifier": "cn.sarvelun.inputmethod.TolvType",
    "TISInputSourceID": "cn.sarvelun.inputmethod.TolvType",
    "InputMethodConnectionName": "cn.sarvelun.inputmethod.TolvType_Connection",
    "InputMethodServerControllerClass": "TolvInputController", "LSBackgroundOnly": true})")
      .object();
}

class InputSourceInstallerTest : public ::testing::Test {
 protected:
  // Builds a new Environment at each call, but it works on the fixture's `sources`, and its
  // functions write to the fixture's members. Flags such as stopSucceeds are read when the
  // function runs, so a test may change them afterwards. The wait function only counts, so retries
  // take no time.
  Environment environment() {
    return {sources,
            "/home/someone/.local/share/TolvType/InputMethods/TolvType.app",
            goodInfo(),
            {"/home/someone/.local/share/TolvType/InputMethods", "/usr/local/share/TolvType/InputMethods"},
            [this](std::chrono::milliseconds) { ++waits; },
            [this](std::ostream& out) {
              calls.emplace_back("stop");
              out << "stopped\n";
              return stopSucceeds;
            },
            [this](std::ostream&) {
              calls.emplace_back("prepare");
              return prepareSucceeds;
            }};
  }

  FakeSources sources;
  std::vector<std::string> calls;
  int waits = 0;
  bool stopSucceeds = true;
  bool prepareSucceeds = true;
};

TEST(InputSourceRegistration, EachFailedRequirementGivesItsIssue) {
  struct Row {
    const char* name;
    std::function<void(QJsonObject&)> change;
    std::vector<std::string> issues;
  };
  // Issues come in a fixed order, and all of them are gathered instead of stopping at the first:
  // an empty description gives five. The old mode dictionary is wrong when present, so its issue
  // is absent there. The text "true" does not pass for the boolean.
  const Row rows[] = {
      {"all right", [](QJsonObject&) {}, {}},
      {"old per-language modes",
       [](QJsonObject& info) { info["ComponentInputModeDict"] = QJsonObject(); },
       {"不能再声明语种子 mode"}},
      {"background flag as text",
       [](QJsonObject& info) { info["LSBackgroundOnly"] = "true"; },
       {"输入服务必须声明 LSBackgroundOnly"}},
      {"nothing declared",
       [](QJsonObject& info) { info = QJsonObject(); },
       {"bundle id 与 TolvType 稳定身份不一致", "TISInputSourceID 必须是 TolvType 单一入口",
        "InputMethodConnectionName 必须与输入服务的稳定连接名一致",
        "InputMethodServerControllerClass 必须使用正式输入控制器", "输入服务必须声明 LSBackgroundOnly"}},
      {"another connection",
       [](QJsonObject& info) { info["InputMethodConnectionName"] = "x_Connection"; },
       {"InputMethodConnectionName 必须与输入服务的稳定连接名一致"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto info = goodInfo();
    row.change(info);
    EXPECT_EQ(registrationIssues(info), row.issues);
  }
}

TEST_F(InputSourceInstallerTest, ABundleOutsideTheInputMethodFoldersFailsWithTheLocationLineOnly) {
  auto outside = environment();
  outside.bundleURL = "/opt/TolvType.app";
  // An empty description would give five more issues. The exact output below proves that the
  // location is checked first and ends the validation.
  outside.info = QJsonObject();
  std::ostringstream out;
  EXPECT_FALSE(validateInstalledBundle(outside, out));
  EXPECT_EQ(out.str(),
            "== TolvType 输入源注册 ==\nbundle: /opt/TolvType.app\n✗ 输入法须安装在用户或系统的 "
            "TolvType/InputMethods 目录\n");
  std::ostringstream system;
  auto systemWide = environment();
  // The "/./" must not matter: the path is the system folder all the same once it is normalized.
  systemWide.bundleURL = "/usr/local/share/TolvType/InputMethods/./TolvType.app";
  EXPECT_TRUE(validateInstalledBundle(systemWide, system));
}

TEST_F(InputSourceInstallerTest, InstallStopsOldServicesRegistersPreparesAndEnables) {
  std::ostringstream out;
  EXPECT_TRUE(runInstall(environment(), out));
  // Both functions report success, so the install goes through every step. A false from "prepare"
  // would end it before the enable request.
  EXPECT_EQ(calls, (std::vector<std::string>{"stop", "prepare"}));
  EXPECT_EQ(sources.calls, (std::vector<std::string>{"register", "enable"}));
  const auto text = out.str();
  EXPECT_NE(text.find("✓ TolvType 输入源已启用，可从系统输入菜单选择\n"), std::string::npos);
  EXPECT_NE(text.find("  TolvType: enabled=true, selectable=true, name=TolvType\n"), std::string::npos);
  EXPECT_NE(text.find("\n== 接下来 ==\n1. "), std::string::npos);
  // The triangle opens the line that asks for a restart of IBus, which must not appear when the
  // daemon lists the source.
  EXPECT_EQ(text.find("△"), std::string::npos);
  EXPECT_TRUE(text.ends_with("以上 IBus 状态不代替真实输入法菜单验证；可另开进程运行 --doctor 复查。\n"));
}

TEST_F(InputSourceInstallerTest, InstallAndUninstallSpeakOfThisDesktop) {
  std::ostringstream install;
  // An enable without effect makes the install explain how to add the source by hand, which brings
  // out the text that names places on the desktop.
  sources.enableTakesEffect = false;
  (void)runInstall(environment(), install);
  // Put back as enabled and not selected, so that the uninstall has a source to disable and no
  // reason to refuse.
  sources.sources[kOwnID] = {kOwnID, kOwnID, "TolvType", true, true, true, false};
  std::ostringstream uninstall;
  EXPECT_TRUE(runUninstall(sources, uninstall));
  for (const auto& text : {install.str(), uninstall.str()}) {
    SCOPED_TRACE(text);
    for (const char* foreign : {"TIS", "OSStatus", "系统设置", "文本输入", "Library/Input Methods"})
      EXPECT_EQ(text.find(foreign), std::string::npos) << foreign;
    EXPECT_NE(text.find("GNOME 设置 → 键盘 → 输入源"), std::string::npos);
    EXPECT_NE(text.find("ibus-setup"), std::string::npos);
  }
}

TEST_F(InputSourceInstallerTest, AFailedPreparationEndsInRetryWithoutEnabling) {
  prepareSucceeds = false;
  std::ostringstream out;
  EXPECT_EQ(activateInstalled(environment(), out), ActivationResult::retry);
  // The source was registered but must stay untouched until the service is prepared; the result
  // asks for another try.
  EXPECT_EQ(sources.enableRequests, 0);
  EXPECT_EQ(out.str().find("✗ IBus 尚未完成"), std::string::npos)
      << "no enable line after a failed preparation";

  // The preparation would still fail as well, but the text shows the registration's own error
  // code, because registering comes first.
  sources.registerStatus = -50;
  std::ostringstream refused;
  EXPECT_EQ(activateInstalled(environment(), refused), ActivationResult::retry);
  EXPECT_NE(refused.str().find("✗ IBus 组件登记失败：错误码 -50\n"), std::string::npos);
}

TEST_F(InputSourceInstallerTest, AnEnableThatNeverTakesEffectNeedsTheUser) {
  sources.enableTakesEffect = false;
  // Present but disabled, so the retries have a source to ask for and watch.
  sources.sources[kOwnID] = {kOwnID, kOwnID, "TolvType", false, true, false, false};
  std::ostringstream out;
  EXPECT_EQ(enableWithRetry(environment(), kInputSourceID, 12, out), ActivationResult::needsUserEnable);
  EXPECT_EQ(sources.enableRequests, 1) << "one accepted request is not repeated";
  // Waiting happens between attempts and not after the last one: 12 attempts have 11 gaps.
  EXPECT_EQ(waits, 11);

  FakeSources none;
  auto missing = environment();
  // Environment refers to its source table, so it cannot be pointed at another one later. A new
  // one is built around the empty table with the other parts taken over.
  Environment withoutSource{none,
                            missing.bundleURL,
                            missing.info,
                            missing.inputMethodFolders,
                            missing.wait,
                            missing.stopRunningServices,
                            missing.prepareForEnable};
  // Nothing is there to enable, so asking the user would not help; the registration has to be
  // tried again.
  EXPECT_EQ(enableWithRetry(withoutSource, kInputSourceID, 12, out), ActivationResult::retry);
  // With no attempts allowed, nothing was asked of the desktop, and the result is again retry,
  // although the source is in the table.
  EXPECT_EQ(enableWithRetry(environment(), kInputSourceID, 0, out), ActivationResult::retry);
}

// The languages' own sources are TolvType's as much as the one of every
// language: any of them enabled and listed passes, beside it or without
// it; a source of the bundle that is none of today's is an old one to remove.
TEST_F(InputSourceInstallerTest, TheStateReportCountsTheLanguagesSourcesAndFailsOnAnOldOne) {
  const std::string kMongolian = "cn.sarvelun.inputmethod.TolvType.mn_cyrl";
  const std::string kOld = "cn.sarvelun.inputmethod.TolvType.mn";
  struct Case {
    const char* name;
    bool ownEnabled;
    std::vector<std::string> alsoEnabled;
    bool passes;
    std::string lines;
  };
  // The second case passes with TolvType's own source off, since one enabled source of a language
  // is enough. The last fails although its own source is enabled and selectable: the old id gets
  // an error line with its full name in place of a state line.
  const Case cases[] = {
      {"a language's source beside it",
       true,
       {kMongolian},
       true,
       "  TolvType: enabled=true, selectable=true, name=TolvType\n  TolvType Монгол: enabled=true, "
       "selectable=true\n"},
      {"a language's source alone",
       false,
       {kMongolian},
       true,
       "  TolvType: enabled=false, selectable=true, name=TolvType\n  TolvType Монгол: enabled=true, "
       "selectable=true\n"},
      {"nothing enabled", false, {}, false, "  TolvType: enabled=false, selectable=true, name=TolvType\n"},
      {"an old source",
       true,
       {kOld},
       false,
       "  TolvType: enabled=true, selectable=true, name=TolvType\n  ✗ 仍启用旧输入源 " + kOld +
           "，请在 GNOME 设置或 ibus-setup 中移除后重新添加 TolvType\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Sources added by the previous case would otherwise stay and be reported in this one.
    sources.sources.clear();
    // The flags after the name are enabled, one that is true throughout, selectable and selected.
    // The sources added below share this bundle id, which is what makes them part of the same
    // report.
    sources.sources[kOwnID] = {kOwnID, kOwnID, "TolvType", c.ownEnabled, true, true, false};
    for (const auto& id : c.alsoEnabled)
      sources.sources[id] = {id, kOwnID, "TolvType Монгол", true, true, true, false};
    std::ostringstream out;
    EXPECT_EQ(reportInputSourceState(sources, out), c.passes);
    EXPECT_EQ(out.str(), "IBus 输入源状态(当前进程):\n" + c.lines);
  }
}

TEST_F(InputSourceInstallerTest, TheStateReportSaysWhatToDoWhereTheRunningDaemonOffersNoSource) {
  struct Case {
    const char* name;
    std::optional<bool> listed;  // by the running daemon; none without one
    std::string advice;
  };
  // "not listed" and "no daemon" both print selectable=false, and the advice alone tells them
  // apart: restart the running IBus, or start one.
  const Case cases[] = {
      {"listed", true, ""},
      {"not listed", false,
       "  ✗ 运行中的 IBus 没有 TolvType 引擎：请运行 ibus restart，或注销后重新登录；仍没有时，先运行 "
       "--install "
       "再重启 IBus\n"},
      {"no daemon", std::nullopt,
       "  ✗ 本会话没有运行中的 IBus：请在桌面会话中运行(GNOME 登录时自动启动 IBus；其他桌面运行 ibus-daemon "
       "-drx)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sources.sources[kOwnID] = {kOwnID, kOwnID, "TolvType", true, true, c.listed, false};
    std::ostringstream out;
    // An empty optional does not equal true, so the case without a daemon fails just like the one
    // where the daemon lists nothing.
    EXPECT_EQ(reportInputSourceState(sources, out), c.listed == true);
    EXPECT_EQ(out.str(), std::string("IBus 输入源状态(当前进程):\n  TolvType: enabled=true, selectable=") +
                             (c.listed == true ? "true" : "false") + ", name=TolvType\n" + c.advice);
  }
}

TEST_F(InputSourceInstallerTest, AnInstallTheRunningDaemonCannotListYetAsksForItsRestart) {
  // The enable request is accepted and takes effect, but leaves the source not selectable, which
  // is the state before a restart of IBus.
  sources.daemonLists = false;
  std::ostringstream out;
  EXPECT_FALSE(runInstall(environment(), out));
  const auto text = out.str();
  EXPECT_NE(text.find("\n△ TolvType 已登记并启用；运行中的 IBus 重启后才列出它：请运行 ibus "
                      "restart，或注销后重新登录。\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("✗ IBus 尚未完成"), std::string::npos) << "the registration is complete";
  // The install returned false, yet its work stays in place: only the restart is left to do.
  EXPECT_TRUE(sources.sources[kOwnID].enabled.value_or(false));
}

TEST_F(InputSourceInstallerTest, WhereASystemPackageProvidesTheEngineTheInstallOnlyEnablesItsSource) {
  const std::string provided =
      "· 系统软件包已提供 TolvType "
      "输入法(/usr/share/ibus/component/tolvtype.xml)：只为本用户启用输入源，不另写组件。\n";
  for (const bool listed : {true, false}) {
    SCOPED_TRACE(listed ? "the daemon lists it" : "the daemon started before the package");
    FakeSources packaged;
    packaged.package = "/usr/share/ibus/component/tolvtype.xml";
    packaged.daemonLists = listed;
    // The package has already put the source into the table, disabled. registerBundle() finds it
    // there and changes nothing, so the enable request is the only thing that alters it.
    packaged.sources[kOwnID] = {kOwnID, kOwnID, "TolvType", false, true, listed, false};
    // The fixture outlives the rounds of the loop, so its list is emptied to judge each round by
    // itself.
    calls.clear();
    auto base = environment();
    const Environment provided_by_package{packaged,
                                          base.bundleURL,
                                          base.info,
                                          base.inputMethodFolders,
                                          base.wait,
                                          base.stopRunningServices,
                                          base.prepareForEnable};
    std::ostringstream out;
    // The same steps run in both rounds; the result is true only where the daemon already lists
    // the engine.
    EXPECT_EQ(runInstall(provided_by_package, out), listed);
    EXPECT_TRUE(calls.empty()) << "no service of the user's is stopped, prepared or started";
    EXPECT_EQ(packaged.calls, (std::vector<std::string>{"register", "enable"}));
    const auto text = out.str();
    EXPECT_TRUE(
        text.starts_with("== TolvType 输入源注册 ==\nbundle: " + base.bundleURL.string() + "\n" + provided))
        << text;
    EXPECT_EQ(text.find("✓ TolvType 输入源已启用，可从系统输入菜单选择\n") != std::string::npos, listed)
        << text;
    EXPECT_EQ(text.find("△ TolvType 已登记并启用；运行中的 IBus 重启后才列出它") != std::string::npos,
              !listed)
        << text;
    // Not reset between the rounds, so a wait in either one would show. Even an unlisted engine is
    // reported at once, since waiting does not make a running daemon read the package.
    EXPECT_EQ(waits, 0);
  }
}

TEST_F(InputSourceInstallerTest, UninstallRefusesWhileAnySourceIsSelectedAndOtherwiseDisablesThemAll) {
  const std::string kUyghur = "cn.sarvelun.inputmethod.TolvType.ug";
  sources.sources[kOwnID] = {kOwnID, kOwnID, "TolvType", true, true, true, false};
  // The last flag marks the language's source as the selected one, while TolvType's own source is
  // not. One selected source is enough to refuse the whole uninstall.
  sources.sources[kUyghur] = {kUyghur, kOwnID, "TolvType ئۇيغۇرچە", true, true, true, true};
  std::ostringstream refused;
  EXPECT_FALSE(runUninstall(sources, refused));
  EXPECT_EQ(refused.str(),
            "== TolvType 输入源停用 ==\n✗ 请先通过系统输入菜单切换到其他输入法，再运行卸载。\n");
  // The refusal comes before any request, so no source is left half disabled.
  EXPECT_TRUE(sources.calls.empty());

  sources.sources[kUyghur].selected = false;
  std::ostringstream out;
  EXPECT_TRUE(runUninstall(sources, out));
  EXPECT_TRUE(out.str().starts_with("== TolvType 输入源停用 ==\n✓ TolvType 输入源已停用\n\n接着可运行 "));
  // The default of true makes a source without an enabled property fail here, so both must be
  // plainly disabled.
  EXPECT_FALSE(sources.sources[kOwnID].enabled.value_or(true));
  EXPECT_FALSE(sources.sources[kUyghur].enabled.value_or(true));

  // Both sources remain in the table, now disabled. A repeated uninstall still succeeds but says
  // that TolvType was already off.
  std::ostringstream again;
  EXPECT_TRUE(runUninstall(sources, again));
  EXPECT_TRUE(again.str().starts_with("== TolvType 输入源停用 ==\n· TolvType 已停用\n"));
}

}  // namespace
}  // namespace tolv::app::InputSourceInstaller
