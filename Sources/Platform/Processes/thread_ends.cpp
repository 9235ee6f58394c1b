#include "Platform/Processes/thread_ends.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <thread>

#include <glib.h>

namespace tolv::platform {
namespace {

// GLib's main-context worker, GDBus's worker and the worker of GSettings'
// dconf back end are started once and never ended; they wait in poll, where
// the leak checker stops them safely.
bool lastsWithTheProcess(std::string_view name) {
  return name == "gmain" || name == "gdbus" || name == "dconf worker";
}

// Long enough for a thread that is unwinding on a machine whose every core
// is busy; only a thread that keeps running reaches it.
constexpr std::chrono::seconds kExitLimit{2};

void awaitAtExit() {
  const auto running = awaitOtherThreadsEnded(kExitLimit);
  if (running.empty()) return;
  std::string line = "threads still running at exit:";
  for (const auto& name : running) line += " " + name;
  std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace

std::vector<std::string> otherThreadNames() {
  const auto self = std::to_string(gettid());
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", error)) {
    if (entry.path().filename() == self) continue;
    std::ifstream comm(entry.path() / "comm");
    // A thread that left after the listing has no name to read any more.
    if (std::string name; std::getline(comm, name)) names.push_back(std::move(name));
  }
  return names;
}

std::vector<std::string> awaitOtherThreadsEnded(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (true) {
    // Each time: a worker that ran a task meanwhile is idle again.
    g_thread_pool_stop_unused_threads();
    auto names = otherThreadNames();
    std::erase_if(names, [](const std::string& name) { return lastsWithTheProcess(name); });
    if (names.empty() || std::chrono::steady_clock::now() >= deadline) return names;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void awaitThreadsEndedAtExit() {
  static const bool installed = std::atexit(awaitAtExit) == 0;
  static_cast<void>(installed);
}

}  // namespace tolv::platform
