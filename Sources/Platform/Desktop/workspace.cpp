/*
 * Connects running processes with installed applications by matching the file name of a process's
 * executable to the programs that desktop files start. The folders, the /proc location, the user
 * and the languages come from roots_, which systemRoots() fills from the environment. Lookups read
 * the file system anew on each call and skip what they cannot read or parse. Questions about URL
 * schemes and the opening of URLs go to the xdg tools as child processes.
 */
#include "Platform/Desktop/workspace.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <system_error>

#include <QProcess>

#include "Platform/Files/file_reading.h"
#include "Platform/Files/folders.h"
#include "Platform/Settings/preferred_languages.h"

namespace tolv::platform {
namespace {

// Longest wait, in milliseconds, for the answer of xdg-mime; it blocks the calling thread.
constexpr int kQueryMillis = 3000;

struct Process {
  pid_t parent = 0;
  std::string program;
};

std::string fileNameOf(const std::filesystem::path& path) { return path.filename().string(); }

// A process of the user under /proc: its parent and the file name of the
// program it runs (its executable, else the first word of its command
// line); none for another user's process or one that is gone.
std::optional<Process> processAt(const std::filesystem::path& folder, uid_t user) {
  struct stat status {};
  if (::stat(folder.c_str(), &status) != 0 || status.st_uid != user) return std::nullopt;
  Process process;
  // The parent is the fourth field of "stat", after the command name in
  // parentheses, which may hold anything.
  const auto stat = readFile(folder / "stat");
  if (!stat) return std::nullopt;
  // The last parenthesis is sought because the command name may contain some itself. In "42 (a) b)
  // S 7 1" it is the one after "b"; four characters on, past ") S ", atoll reads 7 and stops at
  // the space. The min keeps the offset inside a truncated text, where the parent becomes 0.
  const auto close = stat->rfind(')');
  if (close == std::string::npos) return std::nullopt;
  process.parent = static_cast<pid_t>(std::atoll(stat->c_str() + std::min(close + 4, stat->size())));
  std::error_code linkError;
  const auto executable = std::filesystem::read_symlink(folder / "exe", linkError);
  if (!linkError) {
    process.program = fileNameOf(executable);
  } else if (const auto command = readFile(folder / "cmdline"); command && !command->empty()) {
    // The words of "cmdline" are separated by zero bytes, so c_str() ends after the first:
    // "/usr/bin/python3" followed by "app.py" gives "python3".
    process.program = fileNameOf(std::filesystem::path(command->c_str()));
  }
  // A Process that is returned thus has a program name, which the comparisons of names rely on.
  if (process.program.empty()) return std::nullopt;
  return process;
}

// The user's processes by id.
std::map<pid_t, Process> userProcesses(const std::filesystem::path& proc, uid_t user) {
  std::map<pid_t, Process> processes;
  std::error_code error;
  // With the error_code, a folder that cannot be opened gives an empty map instead of an
  // exception.
  for (const auto& item : std::filesystem::directory_iterator(proc, error)) {
    const auto name = fileNameOf(item.path());
    // Only the all-digit names under /proc are processes; the check also keeps stoi from throwing
    // on names such as "self".
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    if (auto process = processAt(item.path(), user)) processes.emplace(std::stoi(name), std::move(*process));
  }
  return processes;
}

}  // namespace

// The order of the folders is their precedence: the user's own data folder first, then the
// system's in the order listed. A variable that is set but empty counts as unset.
Workspace::Roots Workspace::systemRoots() {
  Roots roots;
  const auto* dataHome = std::getenv("XDG_DATA_HOME");
  roots.applicationFolders.push_back((dataHome != nullptr && *dataHome != '\0'
                                          ? std::filesystem::path(dataHome)
                                          : Folders::home() / ".local/share") /
                                     "applications");
  const auto* dataDirs = std::getenv("XDG_DATA_DIRS");
  std::string_view folders =
      dataDirs != nullptr && *dataDirs != '\0' ? dataDirs : "/usr/local/share:/usr/share";
  while (!folders.empty()) {
    const auto colon = folders.find(':');
    // Empty parts are skipped: "/a::/b" gives "/a/applications" and "/b/applications".
    if (const auto folder = folders.substr(0, colon); !folder.empty())
      roots.applicationFolders.push_back(std::filesystem::path(folder) / "applications");
    folders = colon == std::string_view::npos ? std::string_view() : folders.substr(colon + 1);
  }
  roots.user = ::getuid();
  roots.languages = preferredLanguages();
  return roots;
}

std::map<std::string, std::pair<std::string, DesktopEntry>, std::less<>> Workspace::entriesByProgram() const {
  // The first shown entry starting a program wins; a hidden one only when no
  // shown entry starts it.
  std::map<std::string, std::pair<std::string, DesktopEntry>, std::less<>> byProgram;
  std::set<std::string> seen;
  for (const auto& folder : roots_.applicationFolders) {
    std::error_code error;
    for (const auto& item : std::filesystem::directory_iterator(folder, error)) {
      const auto identifier = desktopFileIdentifier(fileNameOf(item.path()));
      // The identifier is recorded before the file is read, so a file in an earlier folder hides
      // those of the same name in later folders even when it yields no entry itself.
      if (!identifier || !seen.insert(*identifier).second) continue;
      const auto text = readFile(item.path());
      if (!text) continue;
      const auto entry = parseDesktopEntry(*text, roots_.languages);
      if (!entry) continue;
      for (const auto& program : entry->programs) {
        const auto found = byProgram.find(program);
        // If a hidden entry A, then shown entries B and C start "foo", A is stored first, B
        // replaces it and C changes nothing. Within one folder the order is whatever the directory
        // iterator gives.
        if (found == byProgram.end() || (!found->second.second.shown && entry->shown))
          byProgram.insert_or_assign(program, std::pair(*identifier, *entry));
      }
    }
  }
  return byProgram;
}

// Gives one element for each process kept, in ascending order of process id, so a program started
// twice independently appears twice.
std::vector<RunningApplication> Workspace::runningApplications() const {
  const auto byProgram = entriesByProgram();
  const auto processes = userProcesses(roots_.proc, roots_.user);
  std::vector<RunningApplication> running;
  for (const auto& [id, process] : processes) {
    const auto parent = processes.find(process.parent);
    // Helper processes of the same program are left out: if 100 and its child 101 both run
    // "firefox", only 100 counts. A process whose parent is not among the user's processes is
    // kept.
    if (parent != processes.end() && parent->second.program == process.program) continue;
    const auto entry = byProgram.find(process.program);
    if (entry == byProgram.end()) {
      // A process without a desktop entry still adds an element, with its fields left empty.
      running.push_back({});
      continue;
    }
    running.push_back({entry->second.first, entry->second.second.name, entry->second.second.shown});
  }
  return running;
}

std::optional<InstalledApplication> Workspace::application(std::string_view identifier) const {
  // The identifier becomes a file name below, so a slash or a leading dot is refused; "../x" would
  // otherwise name a file outside the folder.
  if (identifier.empty() || identifier.find('/') != std::string_view::npos || identifier.starts_with('.'))
    return std::nullopt;
  for (const auto& folder : roots_.applicationFolders) {
    const auto file = folder / (std::string(identifier) + ".desktop");
    const auto text = readFile(file);
    if (!text) continue;
    // A file that cannot be parsed does not end the search; the next folder may have a usable one
    // of the same name.
    if (auto entry = parseDesktopEntry(*text, roots_.languages)) return InstalledApplication{file, *entry};
  }
  return std::nullopt;
}

std::optional<std::string> Workspace::applicationStarting(std::string_view program) const {
  const auto byProgram = entriesByProgram();
  const auto found = byProgram.find(program);
  if (found == byProgram.end()) return std::nullopt;
  return found->second.first;
}

// None when the process belongs to another user, has ended or has no readable program name.
std::optional<std::string> Workspace::programOf(pid_t process) const {
  auto found = processAt(roots_.proc / std::to_string(process), roots_.user);
  if (!found) return std::nullopt;
  return std::move(found->program);
}

std::optional<std::string> Workspace::applicationForScheme(std::string_view scheme) {
  // Only lower-case schemes are accepted: "https" asks for "x-scheme-handler/https", while "HTTPS"
  // gives none without starting a process.
  if (scheme.empty() ||
      scheme.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789+-.") != std::string_view::npos)
    return std::nullopt;
  QProcess query;
  query.start(QStringLiteral("xdg-mime"),
              {QStringLiteral("query"), QStringLiteral("default"),
               QStringLiteral("x-scheme-handler/") + QString::fromUtf8(scheme.data(), scheme.size())});
  // waitForFinished is also false when xdg-mime could not start, so a missing tool and a timeout
  // both give none.
  if (!query.waitForFinished(kQueryMillis) || query.exitStatus() != QProcess::NormalExit ||
      query.exitCode() != 0)
    return std::nullopt;
  // The answer ends with a newline, which must go before the suffix is checked: "firefox.desktop"
  // then gives "firefox".
  const auto answer = QString::fromUtf8(query.readAllStandardOutput()).trimmed().toStdString();
  return desktopFileIdentifier(answer);
}

// True means that xdg-open was started, not that the URL was opened. The URL is passed as a single
// argument, without a shell.
bool Workspace::open(std::string_view url) {
  return QProcess::startDetached(QStringLiteral("xdg-open"), {QString::fromUtf8(url.data(), url.size())});
}

}  // namespace tolv::platform
