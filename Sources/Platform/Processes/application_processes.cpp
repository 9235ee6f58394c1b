/*
 * Finds, probes, ends and starts programs that live in application bundles, using /proc, signals
 * and detached processes. The listing walks /proc and narrows each entry step by step: a live
 * process of this user, an executable inside a bundle, the wanted identifier, and finally the
 * arguments it was started with. Nothing is cached, so each call reads the system's state anew,
 * and a process may end between being listed and being used.
 */
#include "Platform/Processes/application_processes.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>

#include <QProcess>
#include <QString>
#include <QStringList>

#include "Platform/Bundle/bundle.h"

namespace tolv::platform {
namespace {

namespace fs = std::filesystem;

// The whole name must be a positive number: "1234" gives 1234, while "self" or "12a" gives none,
// which skips the entries of /proc that are not processes.
std::optional<pid_t> processId(std::string_view name) {
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
  if (error != std::errc() || end != name.data() + name.size() || pid <= 0) return std::nullopt;
  return pid;
}

// Each argument in the file ends with a NUL, so "prog", NUL, "--settings", NUL gives two
// arguments. An unreadable file gives an empty list.
std::vector<std::string> commandLine(const fs::path& process) {
  std::ifstream file(process / "cmdline", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<std::string> arguments;
  std::string argument;
  for (const char byte : bytes) {
    if (byte == '\0') {
      arguments.push_back(std::move(argument));
      argument.clear();
    } else {
      argument += byte;
    }
  }
  return arguments;
}

// "<bundle>.app" of an executable in "<bundle>.app/Contents/MacOS/".
std::optional<fs::path> bundleOf(const fs::path& executable) {
  // For "/opt/A.app/Contents/MacOS/A" this gives "/opt/A.app". The executable's own name is not
  // looked at, so the " (deleted)" that Linux appends to the link of a replaced program does no
  // harm.
  const auto macOS = executable.parent_path();
  const auto contents = macOS.parent_path();
  if (macOS.filename() != "MacOS" || contents.filename() != "Contents") return std::nullopt;
  return contents.parent_path();
}

class SystemProcesses final : public ApplicationProcesses {
 public:
  std::vector<BundleApplication> running(std::string_view bundleIdentifier) const override {
    std::vector<BundleApplication> applications;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
      const auto pid = processId(entry.path().filename().native());
      struct stat info {};
      if (!pid || stat(entry.path().c_str(), &info) != 0 || info.st_uid != getuid() || isTerminated(*pid))
        continue;
      std::error_code linkError;
      const auto executable = fs::read_symlink(entry.path() / "exe", linkError);
      // The process may have ended since it was listed, or its link may not be readable; either
      // way it is passed over.
      if (linkError) continue;
      const auto bundleURL = bundleOf(executable);
      if (!bundleURL) continue;
      const auto bundle = Bundle::open(*bundleURL / "Contents");
      if (!bundle || bundle->identifier() != bundleIdentifier) continue;
      // The program started with arguments other than "--settings" is a
      // command-line run (an installer, a query), not an application.
      const auto arguments = commandLine(entry.path());
      const bool regular = std::ranges::find(arguments, "--settings") != arguments.end();
      // The first argument is the program itself: one argument alone is listed as not regular,
      // "--settings" among them as regular, and "--install" alone after the program is skipped.
      if (arguments.size() > 1 && !regular) continue;
      applications.push_back({*pid, std::string(bundleIdentifier), *bundleURL, regular});
    }
    std::ranges::sort(applications, {}, &BundleApplication::pid);
    return applications;
  }

  bool isTerminated(pid_t pid) const override {
    // Signal 0 only probes. Another failure, such as a lack of permission, still means that the
    // process exists.
    if (kill(pid, 0) != 0 && errno == ESRCH) return true;
    // A process that ended but was not yet reaped by its parent.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    // The program's name stands in parentheses and may itself contain ")" or spaces, so the last
    // ")" is sought. In "1234 (tolv) Z 1" it is at 10 and the state letter at 12. A file that
    // cannot be read counts as ended.
    const auto close = text.rfind(')');
    return close == std::string::npos || (close + 2 < text.size() && text[close + 2] == 'Z');
  }

  bool terminate(pid_t pid) override { return kill(pid, SIGTERM) == 0; }

  std::variant<pid_t, std::string> launch(const fs::path& bundleURL) override {
    const auto bundle = Bundle::open(bundleURL / "Contents");
    const auto name = bundle ? bundle->infoString("CFBundleExecutable") : std::nullopt;
    if (!name) return std::string("无法读取程序包的可执行文件名");
    const auto program = QString::fromStdString((bundleURL / "Contents" / "MacOS" / *name).string());
    // The service outlives whoever started it: it keeps none of the
    // starter's streams, so that a pipe the starter writes into ends when
    // the starter does (`--install | cat`).
    QProcess process;
    process.setProgram(program);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    qint64 pid = 0;
    if (!process.startDetached(&pid)) return "无法启动 " + program.toStdString();
    return static_cast<pid_t>(pid);
  }
};

}  // namespace

ApplicationProcesses& ApplicationProcesses::system() {
  static SystemProcesses processes;
  return processes;
}

}  // namespace tolv::platform
