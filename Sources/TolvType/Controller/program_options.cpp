/*
 * Holds the table of command-line modes and draws from it both the choice of mode and the usage
 * text. requestedMode walks the table, not the arguments, so the order of the rows is their
 * priority; programUsage prints them in that same order. Help is tested apart and has no row.
 */
#include "TolvType/Controller/program_options.h"

#include <algorithm>
#include <array>

namespace tolv::app {
namespace {

// The size must match the rows: one row too many does not compile, while one too few leaves an
// empty row, whose option would match an empty argument.
constexpr std::array<ProgramMode, 23> kModes{{
    {"--render-candidate-fixture", "[参数…]", "按夹具绘制候选窗"},
    {"--query", "<语种> [前缀]", "查询一个语种的候选"},
    {"--preview-hud", "", "预览提示浮窗"},
    {"--verify-voice-hud", "", "检查语音浮窗按住说话的流程"},
    {"--render-hud", "[参数…]", "绘制提示浮窗"},
    {"--render-panel", "[参数…]", "绘制候选面板"},
    {"--render-settings", "[参数…]", "绘制设置页"},
    {"--render-statusbar", "[参数…]", "绘制状态栏"},
    {"--render-translate", "[参数…]", "绘制翻译窗"},
    {"--render-batch-ocr", "[参数…]", "绘制批量文字识别窗"},
    {"--render-update", "[参数…]", "绘制更新窗"},
    {"--render-panels", "[参数…]", "绘制各面板的外框"},
    {"--settings-smoke", "", "逐项读写设置自检"},
    {"--install-packs", "", "核对随包词库"},
    {"--probe-verify", "[金样文件]", "跑跨端探针金样门控"},
    {"--activate-installed", "", "注册并启用已安装的输入法"},
    {"--install", "", "安装输入法"},
    {"--stop-for-update", "[目录]", "为更新停止输入法服务"},
    {"--uninstall", "", "卸载输入法"},
    {"--version", "", "打印版本"},
    {"--core-identity", "", "打印引擎的构建标识"},
    {"--doctor", "", "诊断安装"},
    {"--settings", "", "打开设置窗口"},
}};

}  // namespace

std::span<const ProgramMode> programModes() { return kModes; }

const ProgramMode* requestedMode(std::span<const std::string> arguments) {
  // For "--doctor --install" the row of --install is met first, so it wins although it was typed
  // second.
  for (const auto& mode : kModes) {
    if (std::ranges::find(arguments, mode.option) != arguments.end()) return &mode;
  }
  return nullptr;
}

bool asksForHelp(std::span<const std::string> arguments) {
  return std::ranges::any_of(arguments, [](const std::string& argument) {
    return argument == "--help" || argument == "-h";
  });
}

std::string programUsage() {
  std::string usage = "用法: TolvType [选项]\n不带选项时作为输入法服务运行。选项:\n  --help, -h\n      打印本用法\n";
  for (const auto& mode : kModes) {
    std::string line = "  " + std::string(mode.option);
    if (!mode.arguments.empty()) line += " " + std::string(mode.arguments);
    usage += line + "\n      " + std::string(mode.summary) + "\n";
  }
  return usage;
}

}  // namespace tolv::app
