/*
 * Prints what installing, uninstalling and the self-check have to say about the input-method
 * framework, and offers one change to fcitx5's hot keys. Whether the given input sources are
 * fcitx5's is decided by their run-time type; only when they are not is the session asked which
 * framework runs. The guide, the note and the closing text return false without printing when they
 * do not apply, so the caller can tell that its own text is still due. The guide and the
 * self-check both read the Shift keys fcitx5 holds, but only the guide can lead to a change.
 */
#include "TolvType/Controller/fcitx5_setup.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/InputMethod/fcitx5/fcitx5_input_sources.h"
#include "Platform/InputMethod/fcitx5/fcitx5_presence.h"
#include "Platform/InputMethod/ibus/ibus_presence.h"
#include "Platform/InputMethod/input_framework.h"

namespace tolv::app::InputSourceInstaller {
namespace {

// The framework serving the session, as each host tells of its own.
platform::InputFramework sessionFramework() {
  return platform::runningInputFramework(platform::fcitx5OwnsItsName, platform::ibusDaemonAnswers);
}

// Null means that the sources are not fcitx5's, which is an ordinary answer to the callers. The
// pointer refers to the caller's object and owns nothing.
platform::Fcitx5InputSources* fcitx5Of(platform::InputSources& sources) {
  return dynamic_cast<platform::Fcitx5InputSources*>(&sources);
}

std::string joined(const std::vector<std::string>& keys) {
  std::string text;
  for (const auto& key : keys) text += (text.empty() ? "" : "、") + key;
  return text;
}

std::string addonFolders() {
  std::string text;
  for (const auto& folder : platform::Fcitx5InputSources::userFiles().addonFolders)
    text += (text.empty() ? "" : ", ") + folder.string();
  return text;
}

// Which Shift keys fcitx5's hot keys take alone: "左", "右" or "左右".
std::string shiftsTaken(const std::vector<std::string>& keys) {
  // Only the end of a key's name is compared, so Shift+Shift_L counts as the left key just as a
  // bare Shift_L does. One key of each side gives 左右.
  const auto takes = [&](std::string_view side) {
    return std::ranges::any_of(keys, [&](const std::string& key) { return key.ends_with(side); });
  };
  return std::string(takes("Shift_L") ? "左" : "") + (takes("Shift_R") ? "右" : "");
}

// What a user still has for English where fcitx5 takes some Shift taps.
std::string shiftTapLeft(const std::string& taken) {
  if (taken == "左") return "在 fcitx5 上用右 Shift 单击切换 TolvType 的英文。";
  if (taken == "右") return "在 fcitx5 上用左 Shift 单击切换 TolvType 的英文。";
  return "TolvType 用 Shift 单击切换英文在 fcitx5 上不起作用。";
}

// fcitx5 takes a Shift tap before any input method when one of its switch
// hot keys is a Shift key alone, as its default (Left Shift) is: that tap
// never reaches TolvType, the other Shift key's still does. Said, and on a
// terminal offered to change.
void offerShiftTap(platform::Fcitx5InputSources& fcitx5, std::istream& answers, bool answersFromTerminal,
                   std::ostream& out) {
  const auto keys = fcitx5.modifierOnlySwitchKeys();
  if (!keys || keys->empty()) return;
  const auto taken = shiftsTaken(*keys);
  out << "△ fcitx5 的快捷键 " << joined(*keys) << " 先于任何输入法接收" << taken << " Shift 单击："
      << shiftTapLeft(taken) << '\n';
  // Without a terminal no input is read and no setting is touched, so a scripted install does not
  // wait for an answer.
  if (!answersFromTerminal) {
    out << "  可在 fcitx5 配置 → 全局选项 → 快捷键中移除它，或在终端运行 --install，按提示由 TolvType 移除；"
           "TolvType 不会自行修改 fcitx5 的设置。\n";
    return;
  }
  out << "要从 fcitx5 的快捷键中移除 " << joined(*keys)
      << " 吗？移除后左右 Shift 单击都由 TolvType 切换英文。[y/N] " << std::flush;
  std::string answer;
  // The answer starts empty and stays so at the end of the input, which counts as no. Only y, Y or
  // 是 as the whole line goes on to the removal.
  std::getline(answers, answer);
  if (answer != "y" && answer != "Y" && answer != "是") {
    out << "· fcitx5 的设置未改动\n";
  } else if (const int status = fcitx5.removeModifierOnlySwitchKeys(*keys); status != 0) {
    out << "✗ fcitx5 的快捷键修改失败：错误码 " << status << '\n';
  } else {
    out << "✓ 已从 fcitx5 的快捷键中移除 " << joined(*keys) << "（fcitx5 已保存）\n";
  }
}

}  // namespace

// Whatever is not fcitx5's counts as IBus here, even when no framework is running.
std::string_view frameworkName(platform::InputSources& sources) {
  return platform::nameOf(fcitx5Of(sources) != nullptr ? platform::InputFramework::fcitx5
                                                       : platform::InputFramework::ibus);
}

bool printFcitx5PostInstallGuide(platform::InputSources& sources, bool needsManualSetup,
                                 std::istream& answers, bool answersFromTerminal, std::ostream& out) {
  auto* fcitx5 = fcitx5Of(sources);
  if (fcitx5 == nullptr) return false;
  out << "\n== 接下来 ==\n"
         "1. TolvType 已加入 fcitx5 当前的输入法分组：按 fcitx5 的切换键（出厂为 Ctrl+空格）或在 fcitx5 "
         "的菜单中\n"
         "   选中 TolvType，再在 TolvType 菜单中切换语种。\n"
         "2. 在 fcitx5 配置（fcitx5-configtool）的「输入法」页可调整 TolvType 在分组中的位置。\n"
         "3. 当前版本的随包词库在首次使用时自动准备。\n";
  if (!fcitx5->addonLibrary()) {
    out << "✗ fcitx5 只从自己的附加组件目录（" << addonFolders() << "）装载附加组件，那里没有 TolvType 的 "
        << platform::Fcitx5InputSources::kAddonLibrary << "：请安装 TolvType 的软件包。\n";
  }
  offerShiftTap(*fcitx5, answers, answersFromTerminal, out);
  if (needsManualSetup) {
    out << "△ 当前进程未确认 TolvType 已加入 fcitx5 且可选，请按上述步骤在 fcitx5 配置中完成。\n";
  }
  out << "以上 fcitx5 状态不代替真实输入法菜单验证；可另开进程运行 --doctor 复查。\n";
  // True means that the fcitx5 text was printed, not that the setup worked: a missing library or
  // an unconfirmed setup is reported above and still ends here.
  return true;
}

bool printNoInputFrameworkNote(platform::InputSources& sources, std::ostream& out) {
  // With fcitx5's sources the note is left out without asking the session.
  if (fcitx5Of(sources) != nullptr || sessionFramework() != platform::InputFramework::none)
    return false;
  out << "✗ 会话中既没有运行 IBus，也没有运行 fcitx5：IBus 在下次登录时读取 TolvType 的登记；"
         "在 fcitx5 桌面上，请在 fcitx5 运行时再运行 --install。\n";
  return true;
}

bool printFcitx5UninstallClosing(platform::InputSources& sources, std::ostream& out) {
  if (fcitx5Of(sources) == nullptr) return false;
  out << "\n接着可运行 scripts/uninstall.sh 移除应用，用户词库和自学习默认保留。\n"
         "fcitx5 的附加组件库随 TolvType 的软件包安装和移除；fcitx5 的菜单尚未刷新时，可运行 fcitx5 -r "
         "重新启动 fcitx5。\n";
  return true;
}

bool reportInputFramework(platform::InputSources& sources, std::ostream& out) {
  auto* fcitx5 = fcitx5Of(sources);
  if (fcitx5 == nullptr) {
    // Sources of another type do not prove that IBus is running, so the session is asked before
    // IBus is named.
    if (sessionFramework() == platform::InputFramework::none) {
      out << "输入法框架: ✗ 会话中既没有运行 IBus，也没有运行 fcitx5\n";
      return false;
    }
    out << "输入法框架: IBus\n";
    return true;
  }
  out << "输入法框架: fcitx5\n";
  bool passed = true;
  if (const auto library = fcitx5->addonLibrary()) {
    out << "  ✓ fcitx5 附加组件库: " << library->string() << '\n';
  } else {
    out << "  ✗ fcitx5 附加组件库 " << platform::Fcitx5InputSources::kAddonLibrary
        << " 不在 fcitx5 的附加组件目录(" << addonFolders() << ")\n";
    passed = false;
  }
  // A Shift key held by fcitx5 is only a warning and leaves the result as it is; on fcitx5 the
  // missing library alone makes the check fail.
  if (const auto keys = fcitx5->modifierOnlySwitchKeys(); keys && !keys->empty()) {
    const auto taken = shiftsTaken(*keys);
    out << "  △ fcitx5 的快捷键 " << joined(*keys) << " 先于 TolvType 接收" << taken << " Shift 单击("
        << (taken == "左右" ? std::string("TolvType 的 Shift 切换英文不起作用")
                           : std::string(taken == "左" ? "右" : "左") + " Shift 单击仍切换英文")
        << ";可在 fcitx5 配置 → 全局选项 → 快捷键中移除)\n";
  }
  return passed;
}

}  // namespace tolv::app::InputSourceInstaller
