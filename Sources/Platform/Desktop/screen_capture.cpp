#include "Platform/Desktop/screen_capture.h"

#include <memory>
#include <utility>

#include <QObject>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include "Platform/Desktop/screenshot_portal.h"

namespace tolv::platform {
namespace {

// Region selection, no sound, into the file named last; in order of
// preference. None of them works on most Wayland desktops: the portal goes
// first.
const std::vector<std::vector<std::string>> kKnownTools = {
    {"gnome-screenshot", "--area", "--file"},
    {"spectacle", "--region", "--background", "--nonotify", "--output"},
    {"xfce4-screenshooter", "--region", "--save"},
    {"import"},
};

// Starts the tool with `output` appended; false when it cannot start.
bool runTool(const std::vector<std::string>& tool, const std::filesystem::path& output,
             std::function<void(int exitStatus)> finished, std::string* error) {
  if (tool.empty()) {
    if (error) *error = "no screen capture tool";
    return false;
  }
  QStringList arguments;
  for (auto argument = tool.begin() + 1; argument != tool.end(); ++argument)
    arguments << QString::fromStdString(*argument);
  arguments << QString::fromStdString(output.string());
  auto* process = new QProcess;
  process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process->setStandardOutputFile(QProcess::nullDevice());
  QObject::connect(process, &QProcess::finished, process,
                   [process, finished = std::move(finished)](int exitCode, QProcess::ExitStatus status) {
                     process->deleteLater();
                     finished(status == QProcess::NormalExit ? exitCode : -1);
                   });
  process->start(QString::fromStdString(tool.front()), arguments);
  // Starting fails quickly (no such program, not executable); the wait
  // covers only the fork and exec.
  if (!process->waitForStarted()) {
    if (error) *error = process->errorString().toStdString();
    delete process;
    return false;
  }
  return true;
}

// Status of a capture that gave no picture.
constexpr int kNoPicture = 1;

}  // namespace

ScreenCapture::Command ScreenCapture::systemCommand() {
  Command command;
  command.portal = true;
  for (const auto& tool : kKnownTools) {
    if (!QStandardPaths::findExecutable(QString::fromStdString(tool.front())).isEmpty()) {
      command.tool = tool;
      break;
    }
  }
  return command;
}

bool ScreenCapture::run(const Command& command, const std::filesystem::path& output,
                        std::function<void()> finished) {
  return run(
      command, output, [finished = std::move(finished)](int) { finished(); }, nullptr);
}

bool ScreenCapture::run(const Command& command, const std::filesystem::path& output,
                        std::function<void(int exitStatus)> finished, std::string* error) {
  if (command.empty()) return false;
  if (!command.portal || !ScreenshotPortal::available())
    return runTool(command.tool, output, std::move(finished), error);
  ScreenshotPortal::capture(output, [tool = command.tool, output, finished = std::move(finished)](
                                        ScreenshotPortal::Outcome outcome) mutable {
    switch (outcome) {
      case ScreenshotPortal::Outcome::kCaptured:
        return finished(0);
      case ScreenshotPortal::Outcome::kCancelled:
        return finished(kNoPicture);
      case ScreenshotPortal::Outcome::kFailed:
        break;
    }
    // A portal without a screenshot service of its desktop, say: the tool
    // may still work (on X11).
    auto shared = std::make_shared<std::function<void(int)>>(std::move(finished));
    if (!runTool(tool, output, [shared](int status) { (*shared)(status); }, nullptr)) (*shared)(kNoPicture);
  });
  return true;
}

}  // namespace tolv::platform
