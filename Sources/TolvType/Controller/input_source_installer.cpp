/*
 * Registers the bundle as an input source, enables it, reports its state and disables it again,
 * printing each outcome to the caller's stream. runInstall holds a lock while it either enables
 * the source of a system package or validates the bundle, stops running services and registers it.
 * Both branches go through activateInstalled and count as done only if reportInputSourceState then
 * agrees. Enabling is judged by looking the source up again, not by the status code alone.
 * Waiting, stopping services and preparing are callbacks in Environment, so the flow can run
 * without the real ones.
 */
#include "TolvType/Controller/input_source_installer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <iostream>

#include <QJsonValue>

#include "Platform/Bundle/bundle.h"
#include "Platform/Files/file_lock.h"
#include "Platform/Files/folders.h"
#include "Platform/InputMethod/input_sources.h"
#include "Platform/Scheduling/main_loop_wait.h"
#include "TolvType/Controller/fcitx5_setup.h"
#include "TolvType/Controller/input_service_control.h"
#include "TolvType/Controller/language_sources.h"

namespace tolv::app::InputSourceInstaller {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kMenuName = "TolvType";
// Together with the pause below this bounds the polling: 12 attempts have 11 pauses between them,
// 4.4 seconds of requested waiting in all.
constexpr int kEnableAttempts = 12;
constexpr auto kBetweenAttempts = std::chrono::milliseconds(400);
// The system-wide folder beside the user's input-methods folder.
constexpr std::string_view kSystemInputMethods = "/usr/local/share/TolvType/InputMethods";
constexpr std::string_view kClosingLine =
    "以上 IBus 状态不代替真实输入法菜单验证；可另开进程运行 --doctor 复查。";

// A missing key or a value of another type counts as a mismatch, so a number never equals its own
// text.
bool isString(const QJsonObject& info, const char* key, std::string_view value) {
  const auto entry = info.value(key);
  return entry.isString() && entry.toString().toStdString() == value;
}

const char* flag(bool value) { return value ? "true" : "false"; }

// A daemon lists only the engines of the components it read when it
// started: one started before the registration must start again.
constexpr std::string_view kAfterDaemonRestart =
    "△ TolvType 已登记并启用；运行中的 IBus 重启后才列出它：请运行 ibus restart，或注销后重新登录。";

bool awaitsDaemonRestart(platform::InputSources& sources) {
  // fcitx5 lists an input method whose add-on library it lacks: no restart brings it.
  if (frameworkName(sources) != "IBus") return false;
  const auto source = findInputSource(sources, kInputSourceID);
  // Requires selectCapable to be present and false. An unset value is a different case, which
  // reportInputSourceState explains as no IBus running in the session, and restart advice would
  // not fit it.
  return source && source->enabled.value_or(false) && source->selectCapable.has_value() &&
         !*source->selectCapable;
}

void printHeader(const Environment& environment, std::ostream& out) {
  out << "== TolvType 输入源注册 ==\n"
      << "bundle: " << environment.bundleURL.string() << '\n';
}

// The service: the packs are read in place, nothing is installed first.
bool standardPreparation(std::ostream& out) {
  return startInstalledService(platform::Bundle::main()->contents().parent_path(), out);
}

}  // namespace

// The result refers to `sources` without owning it, so `sources` must outlive it. The stop
// callback captures the bundle path by value because it is called after this function has
// returned.
Environment Environment::system(platform::InputSources& sources) {
  const auto bundle = platform::Bundle::main();
  const auto bundleURL = bundle->contents().parent_path();
  return {sources,
          bundleURL,
          bundle->info(),
          {platform::Folders::inputMethods(), fs::path(kSystemInputMethods)},
          platform::runMainLoopFor,
          [bundleURL](std::ostream& out) { return stopForUpdate(bundleURL, out); },
          standardPreparation};
}

// Both sides go through the same standardisation before they are compared. Only a direct child of
// an allowed folder passes: under "/x/InputMethods", "/x/InputMethods/T.app" is accepted and
// "/x/InputMethods/sub/T.app" is not.
bool checkLocation(const fs::path& bundleURL, const Environment& environment, std::ostream& out) {
  const auto parent = platform::Folders::standardised(bundleURL.parent_path());
  for (const auto& folder : environment.inputMethodFolders) {
    if (platform::Folders::standardised(folder) == parent) return true;
  }
  out << "✗ 输入法须安装在用户或系统的 TolvType/InputMethods 目录\n";
  return false;
}

// Collects every mismatch instead of stopping at the first, so one run shows the user all of them.
// An empty list means the information is acceptable.
std::vector<std::string> registrationIssues(const QJsonObject& info) {
  std::vector<std::string> issues;
  if (!isString(info, "CFBundleIdentifier", kInputSourceID))
    issues.emplace_back("bundle id 与 TolvType 稳定身份不一致");
  if (!isString(info, "TISInputSourceID", kInputSourceID))
    issues.emplace_back("TISInputSourceID 必须是 TolvType 单一入口");
  // The presence of the key is enough to refuse the bundle, whatever its value.
  if (info.contains("ComponentInputModeDict")) issues.emplace_back("不能再声明语种子 mode");
  if (!isString(info, "InputMethodConnectionName", kConnectionName)) {
    issues.emplace_back("InputMethodConnectionName 必须与输入服务的稳定连接名一致");
  }
  if (!isString(info, "InputMethodServerControllerClass", kControllerClass)) {
    issues.emplace_back("InputMethodServerControllerClass 必须使用正式输入控制器");
  }
  const auto background = info.value("LSBackgroundOnly");
  // Only a JSON boolean true passes; the text "true" or the number 1 is reported as an issue.
  if (!background.isBool() || !background.toBool()) issues.emplace_back("输入服务必须声明 LSBackgroundOnly");
  return issues;
}

bool validateInstalledBundle(const Environment& environment, std::ostream& out) {
  printHeader(environment, out);
  // A wrong location ends the check before the bundle's information is looked at.
  if (!checkLocation(environment.bundleURL, environment, out)) return false;
  const auto issues = registrationIssues(environment.info);
  for (const auto& issue : issues) out << "✗ " << issue << '\n';
  return issues.empty();
}

std::optional<platform::InputSource> findInputSource(platform::InputSources& sources, std::string_view id) {
  // Sources that are not enabled are wanted here too, since callers use this lookup to decide
  // whether enabling is still needed.
  auto found = sources.list(id, false, true);
  if (found.empty()) return std::nullopt;
  return found.front();
}

bool selectIfInstalled(platform::InputSources& sources) {
  // Lists enabled sources only, so a registered but disabled one gives false without a select
  // request.
  const auto enabled = sources.list(kInputSourceID, false, false);
  return !enabled.empty() && sources.select(enabled.front().id) == 0;
}

// The order is register, prepare, enable. A failed registration or preparation returns retry
// before any enable request is made, so the source is not newly enabled without a prepared service
// behind it.
ActivationResult registerInstalledSource(const Environment& environment, std::ostream& out) {
  if (const int status = environment.sources.registerBundle(environment.bundleURL); status != 0) {
    out << "✗ " << frameworkName(environment.sources) << " 组件登记失败：错误码 " << status << '\n';
    return ActivationResult::retry;
  }
  // Only a notice: preparation and enabling still run and decide the result.
  if (!environment.sources.registrationReadAtRestart()) {
    out << "△ 运行中的 IBus 重启时既不读本用户的组件缓存，也不读 TolvType 的组件目录："
           "注销并重新登录后才能选择 TolvType。\n";
  }
  if (!environment.prepareForEnable(out)) return ActivationResult::retry;
  const auto result = enableWithRetry(environment, kInputSourceID, kEnableAttempts, out);
  switch (result) {
    case ActivationResult::enabled:
      out << "✓ TolvType 输入源已启用，可从系统输入菜单选择\n";
      break;
    case ActivationResult::retry:
      // The result is retry either way; only the advice differs, because further attempts cannot
      // replace a daemon restart.
      if (awaitsDaemonRestart(environment.sources)) {
        out << kAfterDaemonRestart << '\n';
      } else {
        out << "✗ " << frameworkName(environment.sources) << " 尚未完成 TolvType 输入源注册或启用\n";
      }
      break;
    case ActivationResult::needsUserEnable:
      out << "TolvType 已登记。请在 GNOME 设置 → 键盘 → 输入源中添加 TolvType，或在 ibus-setup "
             "的「输入法」页添加。\n";
      break;
  }
  return result;
}

// Each attempt looks the source up, requests enabling if needed, then looks it up again and judges
// by that second look. The last attempt decides the result, and with `attempts` below 1 nothing is
// tried and retry is returned.
ActivationResult enableWithRetry(const Environment& environment, std::string_view inputSourceID, int attempts,
                                 std::ostream& out) {
  auto& sources = environment.sources;
  auto result = ActivationResult::retry;
  bool enableRequested = false;
  for (int attempt = 1; attempt <= attempts; ++attempt) {
    if (const auto source = findInputSource(sources, inputSourceID); source && !enableRequested) {
      // Unset values count as false: an unknown enabled state leads to a request, an unknown
      // capability does not.
      if (!source->enabled.value_or(false) && source->enableCapable.value_or(false)) {
        const int status = sources.enable(inputSourceID);
        // An accepted request is not repeated while its effect is awaited; a refused one leaves
        // the flag false, so the next attempt asks again.
        enableRequested = status == 0;
        if (status != 0) out << frameworkName(sources) << " 启用输入法：错误码 " << status << '\n';
      }
    }
    const auto source = findInputSource(sources, inputSourceID);
    if (!source) {
      result = ActivationResult::retry;
      if (attempt == attempts) return result;
      // The source is not listed now, so an earlier accepted request no longer counts and is made
      // anew once the source appears.
      enableRequested = false;
    } else {
      const bool enabled = source->enabled.value_or(false);
      const bool selectable = source->selectCapable.value_or(false);
      const bool enableCapable = source->enableCapable.value_or(false);
      if (enabled && selectable) return ActivationResult::enabled;
      // The user is asked to act only when an accepted request left the source selectable but
      // still disabled. Enabled=false, selectable=true, enableCapable=true after status 0 gives
      // needsUserEnable; enabled=true with selectable=false gives retry.
      result = !enabled && selectable && enableRequested && enableCapable ? ActivationResult::needsUserEnable
                                                                          : ActivationResult::retry;
    }
    if (attempt < attempts) environment.wait(kBetweenAttempts);
  }
  return result;
}

// A single pass without polling or service start. A source that is already enabled gets no second
// request but must still prove selectable at the end.
ActivationResult enableProvidedSource(const Environment& environment, const fs::path& package,
                                      std::ostream& out) {
  auto& sources = environment.sources;
  out << "· 系统软件包已提供 TolvType 输入法(" << package.string()
      << ")：只为本用户启用输入源，不另写组件。\n";
  if (const int status = sources.registerBundle(environment.bundleURL); status != 0) {
    out << "✗ IBus 组件登记失败：错误码 " << status << '\n';
    return ActivationResult::retry;
  }
  const auto source = findInputSource(sources, kInputSourceID);
  if (!source) {
    out << "✗ 系统软件包的组件没有 TolvType 输入源\n";
    return ActivationResult::retry;
  }
  if (!source->enabled.value_or(false)) {
    if (const int status = sources.enable(kInputSourceID); status != 0) {
      out << "✗ IBus 启用输入法：错误码 " << status << '\n';
      return ActivationResult::retry;
    }
  }
  // Looked up afresh, because `source` still holds the state from before the enable request.
  const auto now = findInputSource(sources, kInputSourceID);
  if (now && now->enabled.value_or(false) && now->selectCapable.value_or(false)) {
    out << "✓ TolvType 输入源已启用，可从系统输入菜单选择\n";
    return ActivationResult::enabled;
  }
  out << (awaitsDaemonRestart(sources) ? kAfterDaemonRestart : "✗ IBus 尚未完成 TolvType 输入源注册或启用")
      << '\n';
  return ActivationResult::retry;
}

ActivationResult activateInstalled(const Environment& environment, std::ostream& out) {
  // A system package takes precedence, and its branch skips validateInstalledBundle, so the
  // bundle's location and information are not checked there.
  if (const auto package = environment.sources.systemPackageComponent()) {
    printHeader(environment, out);
    return enableProvidedSource(environment, *package, out);
  }
  if (!validateInstalledBundle(environment, out)) return ActivationResult::retry;
  return registerInstalledSource(environment, out);
}

// True needs three things at once: the main source listed under kMenuName, at least one enabled
// and selectable source, and no enabled source that isOwnSource rejects.
bool reportInputSourceState(platform::InputSources& sources, std::ostream& out) {
  out << frameworkName(sources) << " 输入源状态(当前进程):\n";
  bool registered = false;
  // The user can type with one of TolvType's sources: the one of every
  // language or a language's own.
  bool usable = false;
  if (const auto source = findInputSource(sources, kInputSourceID)) {
    const bool enabled = source->enabled.value_or(false);
    const bool selectable = source->selectCapable.value_or(false);
    const auto name = source->localizedName.value_or("(缺)");
    out << "  TolvType: enabled=" << flag(enabled) << ", selectable=" << flag(selectable) << ", name=" << name
        << '\n';
    // Tests the optional itself, because `selectable` has already merged unset with false. Unset
    // is explained as no running IBus, false as a running one that lacks the engine.
    if (!source->selectCapable) {
      out << "  ✗ 本会话没有运行中的 IBus：请在桌面会话中运行(GNOME 登录时自动启动 IBus；其他桌面运行 "
             "ibus-daemon -drx)\n";
    } else if (!selectable) {
      out << "  ✗ 运行中的 IBus 没有 TolvType 引擎：请运行 ibus restart，或注销后重新登录；仍没有时，"
             "先运行 --install 再重启 IBus\n";
    }
    // A source without a name got the placeholder above, which differs from kMenuName, so it does
    // not count as registered.
    registered = name == kMenuName;
    usable = enabled && selectable;
  } else {
    out << "  ✗ TolvType 输入源未注册\n";
  }
  bool stale = false;
  // Disabled sources are left out of this list, which is why the line below prints enabled=true as
  // fixed text.
  for (const auto& other : sources.list(kInputSourceID, true, false)) {
    if (other.id == kInputSourceID) continue;
    if (!LanguageSources::isOwnSource(other.id)) {
      out << "  ✗ 仍启用旧输入源 " << other.id
          << "，请在 GNOME 设置或 ibus-setup 中移除后重新添加 TolvType\n";
      stale = true;
      continue;
    }
    const bool selectable = other.selectCapable.value_or(false);
    out << "  " << other.localizedName.value_or(other.id) << ": enabled=true, selectable=" << flag(selectable)
        << '\n';
    // A language's own source can stand in for the main one: with TolvType registered but disabled
    // and one language source selectable, the report still succeeds.
    usable = usable || selectable;
  }
  return registered && usable && !stale;
}

void printPostInstallGuide(bool needsManualSetup, std::ostream& out) {
  out << "\n== 接下来 ==\n"
         "1. 已启用的 TolvType 输入源服务所有语种，在 TolvType 菜单中切换语种；\n"
         "   各语种另有自己的输入源(列在该语种下，如「TolvType Монгол」)，选中即切换到该语种。\n"
         "2. GNOME：设置 → 键盘 → 输入源 →「+」，在语种下或搜索 TolvType 添加；\n"
         "   其他桌面：运行 ibus-setup，在「输入法」页添加。\n"
         "3. 若列表找不到 TolvType 或仍显示旧名称，运行 ibus restart，\n"
         "   或保存当前工作后注销并重新登录，再添加。\n"
         "4. 当前版本的随包词库在首次使用时自动准备。\n";
  if (needsManualSetup) {
    out << "△ 当前进程未确认 TolvType 输入源可选，请按上述步骤在 GNOME 设置或 ibus-setup 中完成。\n";
  }
  out << kClosingLine << '\n';
}

bool runInstall(const Environment& environment, std::ostream& out) {
  // Installs take turns: a second one stopping services while the first
  // starts its own would end the service the first is waiting for.
  const auto folder = platform::Folders::temporary();
  std::error_code error;
  // O_NOFOLLOW makes the open fail when the lock's name is a symbolic link. `turn` lives until the
  // function returns, so the lock covers the whole install, including the closing guide.
  auto turn = folder ? platform::LockFile::open(*folder / (std::string(kInputSourceID) + ".install.lock"),
                                                O_NOFOLLOW, error)
                     : std::nullopt;
  // lock yields an error value, so a true result means the lock was not obtained. A missing
  // temporary folder and a failed open end here too.
  if (!turn || turn->lock(platform::LockFile::Mode::kExclusive)) {
    out << "✗ 无法取得安装锁\n";
    return false;
  }
  if (environment.sources.systemPackageComponent()) {
    // The state is reported only after activation returned enabled; any other result skips the
    // report and counts as not done.
    const bool done = activateInstalled(environment, out) == ActivationResult::enabled &&
                      reportInputSourceState(environment.sources, out);
    if (!done) printNoInputFrameworkNote(environment.sources, out);
    printPostInstallGuide(!done, out);
    return done;
  }
  // Checked before services are stopped, so a bundle that cannot be registered leaves a running
  // service alone.
  if (!validateInstalledBundle(environment, out)) return false;
  if (!environment.stopRunningServices(out)) return false;
  const bool installed = activateInstalled(environment, out) == ActivationResult::enabled &&
                         reportInputSourceState(environment.sources, out);
  if (!installed) printNoInputFrameworkNote(environment.sources, out);
  // The general guide is printed only when the fcitx5 one returns false. The isatty result tells
  // that function whether standard input is a terminal.
  if (!printFcitx5PostInstallGuide(environment.sources, !installed, std::cin, ::isatty(STDIN_FILENO) != 0, out))
    printPostInstallGuide(!installed, out);
  return installed;
}

// Only disables sources and removes no files. A source that is unregistered or already disabled
// counts as success; a selected source or a failed disable request gives false.
bool runUninstall(platform::InputSources& sources, std::ostream& out) {
  out << "== TolvType 输入源停用 ==\n";
  // Every source of the bundle, the languages' own too.
  const auto installed = sources.list(kInputSourceID, true, true);
  const auto enabled = sources.list(kInputSourceID, true, false);
  if (installed.empty()) {
    out << "· TolvType 未注册\n";
  } else if (std::ranges::any_of(installed,
                                 [](const auto& source) { return source.selected.value_or(false); })) {
    out << "✗ 请先通过系统输入菜单切换到其他输入法，再运行卸载。\n";
    return false;
  } else if (!enabled.empty()) {
    // Stops at the first failure and leaves the sources disabled so far as they are; another run
    // lists only those still enabled.
    for (const auto& source : enabled) {
      if (const int status = sources.disable(source.id); status != 0) {
        out << "✗ TolvType 停用失败: 错误码 " << status << '\n';
        return false;
      }
    }
    out << "✓ TolvType 输入源已停用\n";
  } else {
    out << "· TolvType 已停用\n";
  }
  if (!printFcitx5UninstallClosing(sources, out)) {
    out << "\n接着可运行 scripts/uninstall.sh 移除应用，用户词库和自学习默认保留。\n"
           "若 GNOME 设置 → 键盘 → 输入源或 ibus-setup 中仍留有旧语种条目，请在那里移除；\n"
           "输入法菜单尚未刷新时，可运行 ibus restart，或在保存工作后注销并重新登录。\n";
  }
  return true;
}

}  // namespace tolv::app::InputSourceInstaller
