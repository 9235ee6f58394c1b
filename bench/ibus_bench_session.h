#pragma once

// What the benchmarks of an input-method service share: a session bus and a
// fresh home of their own, an IBus daemon that starts the services of the
// component files put into the home, an application's input context that
// types into the selected engine, and the service processes of a program.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <ibus.h>

namespace tolv::bench {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start);

// Runs the program again under a session bus of its own (dbus-run-session)
// unless it already runs under one; returns only in that second run.
void runUnderOwnSessionBus(int argc, char** argv);

// A fresh home for the service: HOME and the XDG folders point into a new
// folder below /tmp, and the daemon reads its components from its folder
// "component"; removed when this goes.
class FreshHome {
 public:
  FreshHome();
  ~FreshHome();
  FreshHome(const FreshHome&) = delete;
  FreshHome& operator=(const FreshHome&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path components() const { return path_ / "component"; }
  // TolvType's input language for every new input context.
  void useLanguage(const std::string& code) const;

 private:
  std::filesystem::path path_;
};

// An IBus daemon of the bench's own on the session bus, with no cache and
// no panel, at an address in the home's runtime folder (IBUS_ADDRESS);
// ended with the bus connection (which ends the services it started).
class Daemon {
 public:
  // Empty when the daemon did not answer. With `config`, the daemon starts
  // the configuration component among the home's components (engines that
  // read their settings through IBus need one), else none.
  static std::optional<Daemon> start(bool config = false);
  Daemon(Daemon&& other) noexcept;
  Daemon& operator=(Daemon&&) = delete;
  ~Daemon();

  IBusBus* bus() const { return bus_; }

 private:
  Daemon(pid_t pid, IBusBus* bus) : pid_(pid), bus_(bus) {}
  pid_t pid_ = -1;
  IBusBus* bus_ = nullptr;
};

// Runs the main context until it has been quiet for a few milliseconds.
void settle();

// One application's input context with an engine selected, keeping what the
// engine commits.
class Application {
 public:
  Application(IBusBus* bus, const char* engine);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Whether the engine took the key (press and release).
  bool press(guint keyval);
  // Types the keys and Space; what came back.
  std::string type(const std::string& keys);
  void reset();

 private:
  IBusInputContext* context_;
  std::string committed_;
};

// Types the keys and Space again and again until `expected` comes back;
// false after a minute and a half.
bool awaitWord(Application& application, const std::string& keys, const std::string& expected);

// The running processes whose program is `program`.
std::vector<pid_t> processesOf(const std::filesystem::path& program);

}  // namespace tolv::bench
