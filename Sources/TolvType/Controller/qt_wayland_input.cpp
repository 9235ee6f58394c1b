/*
 * Finds out whether Qt programs of this Wayland session would be left without an input method, and
 * words the advice. current() collects the facts from the environment, the compositor and Qt;
 * warning() judges by the Session it is handed alone.
 */
#include "TolvType/Controller/qt_wayland_input.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <QtGlobal>

#include "Platform/InputMethod/wayland_text_input.h"

namespace tolv::app::QtWaylandInput {
namespace {

std::string environmentValue(const char* name) {
  // Unset and empty variables both give "", so the callers treat them alike.
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// Whether the installed Qt types through the compositor's `protocol`.
bool qtSpeaks(const Session& session, std::string_view protocol) {
  if (protocol == "zwp_text_input_manager_v1" || protocol == "zwp_text_input_manager_v2" ||
      protocol == "qt_text_input_method_manager_v1")
    return true;
  // Version 3 counts from Qt 6.8 on: 6.7 fails, 6.8 and 7.0 pass.
  return protocol == "zwp_text_input_manager_v3" &&
         (session.qtMajor > 6 || (session.qtMajor == 6 && session.qtMinor >= 8));
}

}  // namespace

Session current() {
  Session session;
  session.wayland = !environmentValue("WAYLAND_DISPLAY").empty();
  session.moduleNamed = environmentValue("QT_IM_MODULE");
  if (session.wayland) session.protocols = platform::waylandTextInputProtocols();
  int patch = 0;
  // Reads the version of the Qt library loaded at run time: "6.8.2" gives 6 and 8, and the patch
  // number is dropped.
  std::sscanf(qVersion(), "%d.%d.%d", &session.qtMajor, &session.qtMinor, &patch);
  return session;
}

std::optional<std::string> warning(const Session& session, std::string_view module) {
  // An empty protocol list is an answer and goes on to the warning; a missing list is not, and
  // ends here.
  if (!session.wayland || !session.moduleNamed.empty() || !session.protocols) return std::nullopt;
  if (std::ranges::any_of(*session.protocols,
                          [&](const auto& protocol) { return qtSpeaks(session, protocol); }))
    return std::nullopt;
  return "  △ Qt 程序在本 Wayland 会话中得不到输入法：没有设置 QT_IM_MODULE，合成器也不提供 Qt " +
         std::to_string(session.qtMajor) + "." + std::to_string(session.qtMinor) +
         " 能用的文本输入协议。请在 ~/.config/environment.d/ 下的 .conf 文件中写入 QT_IM_MODULE=" +
         std::string(module) + "，注销后重新登录。";
}

}  // namespace tolv::app::QtWaylandInput
