/*
 * Runs fc-cache over the folders of the given files and turns the way it ends into an Outcome. A
 * failed start or a bad exit counts as finished with an error text; only a run that outlasts the
 * wait is unfinished.
 */
#include "Platform/Fonts/user_font_registrar.h"

#include <set>

#include <QProcess>
#include <QStringList>

namespace tolv::platform {
namespace {

class FontconfigRegistrar final : public UserFontRegistrar {
 public:
  Outcome registerFonts(const std::vector<std::filesystem::path>& files,
                        std::chrono::milliseconds wait) override {
    // A set, so that three files in two folders give two arguments.
    std::set<std::filesystem::path> folders;
    for (const auto& file : files) folders.insert(file.parent_path());
    QStringList arguments;
    for (const auto& folder : folders) arguments << QString::fromStdString(folder.string());
    // Without arguments fc-cache would go through every configured font folder.
    if (arguments.isEmpty()) return {true, {}};

    QProcess process;
    process.setProgram(QStringLiteral("fc-cache"));
    process.setArguments(arguments);
    process.start();
    if (!process.waitForStarted(static_cast<int>(wait.count()))) {
      return {true, {process.errorString().toStdString()}};
    }
    if (!process.waitForFinished(static_cast<int>(wait.count()))) {
      process.kill();
      // Collects the killed child before the QProcess is destroyed.
      process.waitForFinished();
      return {false, {}};
    }
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) return {true, {}};
    return {true, {QString::fromUtf8(process.readAllStandardError()).trimmed().toStdString()}};
  }
};

}  // namespace

UserFontRegistrar& UserFontRegistrar::fontconfig() {
  static FontconfigRegistrar registrar;
  return registrar;
}

}  // namespace tolv::platform
