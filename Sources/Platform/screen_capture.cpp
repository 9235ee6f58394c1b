/*
 * Finds an installed capture tool and runs it as a child process without blocking until it ends.
 * Each started process owns itself: its finished handler schedules its deletion and then calls the
 * caller back, so the caller keeps nothing alive.
 */
#include "Platform/screen_capture.h"

#include <utility>

#include <QObject>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace tolv::platform {
namespace {

// Region selection, no sound, into the file named last; in order of
// preference.
const std::vector<ScreenCapture::Command> kKnownTools = {
    {"gnome-screenshot", "--area", "--file"},
    {"spectacle", "--region", "--background", "--nonotify", "--output"},
    {"xfce4-screenshooter", "--region", "--save"},
    {"import"},
};

}  // namespace

ScreenCapture::Command ScreenCapture::systemCommand() {
  for (const auto& tool : kKnownTools) {
    if (!QStandardPaths::findExecutable(QString::fromStdString(tool.front())).isEmpty()) return tool;
  }
  // An empty command is what run refuses, so the result can be passed on unchecked.
  return {};
}

bool ScreenCapture::run(const Command& command, const std::filesystem::path& output,
                        std::function<void()> finished) {
  // The four arguments select the other overload; the null error drops the reason for a failed
  // start.
  return run(
      command, output, [finished = std::move(finished)](int) { finished(); }, nullptr);
}

bool ScreenCapture::run(const Command& command, const std::filesystem::path& output,
                        std::function<void(int exitStatus)> finished, std::string* error) {
  if (command.empty()) return false;
  QStringList arguments;
  for (auto argument = command.begin() + 1; argument != command.end(); ++argument)
    arguments << QString::fromStdString(*argument);
  // The path goes last because the tools' options end with the one that takes it: "--file" is
  // followed by the output.
  arguments << QString::fromStdString(output.string());
  auto* process = new QProcess;
  process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process->setStandardOutputFile(QProcess::nullDevice());
  QObject::connect(process, &QProcess::finished, process,
                   [process, finished = std::move(finished)](int exitCode, QProcess::ExitStatus status) {
                     // Deletion waits for the event loop, since the process is still emitting this
                     // signal.
                     process->deleteLater();
                     // After a crash the exit code means nothing, hence -1.
                     finished(status == QProcess::NormalExit ? exitCode : -1);
                   });
  process->start(QString::fromStdString(command.front()), arguments);
  // Starting fails quickly (no such program, not executable); the wait
  // covers only the fork and exec.
  if (!process->waitForStarted()) {
    if (error) *error = process->errorString().toStdString();
    // A process that failed to start never emits finished, so the handler cannot free it.
    delete process;
    return false;
  }
  return true;
}

}  // namespace tolv::platform
