#pragma once

#include <span>
#include <string>
#include <string_view>

namespace tolv::app {

// Runs the one-shot mode `option` (any mode of the program but the settings
// window) with the arguments that follow it and gives the program's exit
// status.
int runOneShotMode(std::string_view option, std::span<const std::string> remaining);

// Whether the one-shot mode `option` draws windows, so that it needs the
// widget application before it runs.
bool drawsWindows(std::string_view option);

// The application object a mode needs before it runs. Only the mode that
// wins decides: other options beside it are not looked at.
enum class ModeApplication { none, core, widgets };
ModeApplication applicationFor(std::string_view option);

// Whether the mode `option` helps the installer or is the settings
// application; such a process runs a main loop and is marked, so that a
// service start never waits for it to become ready.
bool isHelperMode(std::string_view option);
void markHelperProcess();

// "TolvType <version>(构建 <code>) / 引擎 <engine version> / 更新只校验不安装":
// this build's updater downloads and verifies a new build but never installs it.
std::string versionLine();

}  // namespace tolv::app
