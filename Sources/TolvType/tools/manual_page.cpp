// Prints the program's manual page (troff) from the program's own table of
// command-line modes, so that the page lists exactly what the program takes.
// COMMAND is the name the page is installed under, VERSION the program's
// version, the folders and the component file where the package puts them.
//   tolv_manual_page COMMAND VERSION DATA_FOLDER COMPONENT_FILE > tolvtype.1
#include <cstdio>
#include <string>
#include <string_view>

#include "TolvType/Controller/program_options.h"

namespace {

// Chinese punctuation after which a line may break: Chinese text has no
// spaces for troff to break at.
constexpr std::string_view kBreakAfter[] = {"、", "，", "；", "。", "："};

// `text` as troff prints it: backslashes and hyphens literal, a break point
// after Chinese punctuation, and no line that starts with a control character.
std::string escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
    for (const auto mark : kBreakAfter) {
      if (out.ends_with(mark)) out += "\\:";
    }
  }
  if (!out.empty() && (out.front() == '.' || out.front() == '\'')) out.insert(0, "\\&");
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: tolv_manual_page COMMAND VERSION DATA_FOLDER COMPONENT_FILE\n");
    return 2;
  }
  const std::string command = escaped(argv[1]);
  std::string upper;
  for (const char c : std::string_view(argv[1])) upper += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  std::string page;
  // Chinese lines have no spaces to stretch: they are set flush left.
  page += ".TH " + escaped(upper) + " 1 \"\" \"TolvType " + escaped(argv[2]) + "\" \"TolvType\"\n.ad l\n.nh\n";
  page += ".SH NAME\n" + command + " \\- TolvType 多语种输入法\n";
  page += ".SH SYNOPSIS\n.B " + command + "\n[\\fI选项\\fR]\n";
  const std::string component = escaped(argv[4]);
  page += ".SH DESCRIPTION\n" +
          escaped("TolvType 是中文拼音(全键盘与九宫格)、传统蒙古文、西里尔蒙古文、藏文、维吾尔文、"
                  "阿拉伯字母哈萨克文和拉丁字母的输入法。") +
          "\n.PP\n" + escaped("不带选项时，") + command + escaped(" 作为桌面 IBus 守护进程的输入法服务运行；") +
          "\nIBus\n" + escaped("按组件文件") + "\n.I " + component + "\n" +
          escaped("在应用选用 TolvType 时启动它，用户一般无须自己运行。"
                  "在 GNOME 设置的“键盘 → 输入源”或 ibus-setup 中添加 TolvType 即可使用。") +
          "\n.PP\n" +
          escaped("带一个选项时，它运行下面的一次性模式之一，结果逐行打印在标准输出上，"
                  "成功时退出状态为 0，失败时为 1。") +
          "\n";
  page += ".SH OPTIONS\n.TP\n.BR \\-\\-help \", \" \\-h\n打印用法\n";
  for (const auto& mode : tolv::app::programModes()) {
    if (mode.arguments.empty()) {
      page += ".TP\n.B " + escaped(mode.option) + "\n";
    } else {
      page += ".TP\n.BI " + escaped(mode.option) + " \" " + escaped(mode.arguments) + "\"\n";
    }
    page += escaped(mode.summary) + "\n";
  }
  page += ".SH FILES\n"
          ".TP\n.I " + escaped(argv[3]) + "\n" + escaped("随程序安装的只读资源：词库包、键盘布局、字体和各种目录") +
          "\n.TP\n.I " + component + "\n" + escaped("IBus 组件文件") +
          "\n.TP\n.I $XDG_CONFIG_HOME/TolvType\n" + escaped("设置(默认 ~/.config/TolvType)") +
          "\n.TP\n.I $XDG_DATA_HOME/TolvType\n" +
          escaped("用户词库、自学习和安装的词库包(默认 ~/.local/share/TolvType)，卸载软件包时保留") + "\n";
  page += ".SH SEE ALSO\n.BR ibus (1),\n.BR ibus\\-daemon (1),\n.BR ibus\\-setup (1)\n";
  std::fputs(page.c_str(), stdout);
  return 0;
}
