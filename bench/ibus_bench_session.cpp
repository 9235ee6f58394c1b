/*
 * Gives a benchmark of an input-method service its own session bus, home folder and IBus daemon,
 * then types into an engine as an application would. Much of the wiring is the process
 * environment: the home sets the XDG folders, the daemon derives its address from XDG_RUNTIME_DIR,
 * and child processes inherit both. So the restart under a new bus comes first, then the home, the
 * daemon and the application, and they have to be destroyed in the reverse order.
 */
#include "ibus_bench_session.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <utility>

namespace tolv::bench {
namespace {

namespace fs = std::filesystem;

constexpr auto kGiveUp = std::chrono::seconds(90);

// The evdev code of a key of a US keyboard: services read layouts by key
// position.
guint evdevCode(guint keyval) {
  if (keyval == IBUS_KEY_space) return 57;
  static const std::string rows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'", "zxcvbnm,./"};
  static const guint firstCodes[] = {2, 16, 30, 44};
  // The code is the row's first code plus the position in the row: 'd' is third in its row, so 30
  // + 2 = 32. Capitals and keys outside the rows give 0.
  for (std::size_t row = 0; row < 4; ++row) {
    if (const auto at = rows[row].find(static_cast<char>(keyval)); at != std::string::npos)
      return firstCodes[row] + static_cast<guint>(at);
  }
  return 0;
}

}  // namespace

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void runUnderOwnSessionBus(int argc, char** argv) {
  if (std::getenv("TOLV_BENCH_SESSION") != nullptr) return;
  // The variable survives execvp and marks the second run, which returns at the check above
  // instead of starting yet another bus.
  setenv("TOLV_BENCH_SESSION", "1", 1);
  std::vector<char*> command{const_cast<char*>("dbus-run-session"), const_cast<char*>("--")};
  for (int i = 0; i < argc; ++i) command.push_back(argv[i]);
  command.push_back(nullptr);
  // On success execvp does not return, so the lines after it run only when dbus-run-session could
  // not be started.
  execvp("dbus-run-session", command.data());
  std::perror("dbus-run-session");
  std::exit(1);
}

FreshHome::FreshHome() {
  // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
  char pattern[] = "/tmp/tolv-service-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  path_ = pattern;
  for (const auto& [variable, folder] :
       {std::pair{"HOME", ""}, std::pair{"XDG_CONFIG_HOME", "/config"}, std::pair{"XDG_DATA_HOME", "/data"},
        std::pair{"XDG_CACHE_HOME", "/cache"}, std::pair{"XDG_RUNTIME_DIR", "/runtime"},
        std::pair{"IBUS_COMPONENT_PATH", "/component"}}) {
    fs::create_directories(path_.string() + folder);
    setenv(variable, (path_.string() + folder).c_str(), 1);
  }
  fs::permissions(path_ / "runtime", fs::perms::owner_all);
  setenv("GSETTINGS_BACKEND", "memory", 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("IBUS_ADDRESS");
}

FreshHome::~FreshHome() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

void FreshHome::useLanguage(const std::string& code) const {
  const auto folder = path_ / "config" / "TolvType";
  fs::create_directories(folder);
  // The temporary stream closes at the end of the statement, so the file is written out on return;
  // a later call replaces the language.
  std::ofstream(folder / "cn.sarvelun.inputmethod.TolvType.ini")
      << "[General]\ninput.language=\"" << code << "\"\n";
}

std::optional<Daemon> Daemon::start(bool config) {
  // The daemon's address named outright: GLib reads the user's folders once
  // per process, so a home made after the first would not be looked in.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string address =
      "unix:path=" + std::string(runtime != nullptr ? runtime : "/tmp") + "/ibus-bench";
  // Set before the fork, so that this process and the daemon with its children see the same
  // address.
  setenv("IBUS_ADDRESS", address.c_str(), 1);
  const std::string addressOption = "--address=" + address;
  const pid_t pid = fork();
  if (pid == 0) {
    execlp("ibus-daemon", "ibus-daemon", "--panel=disable", "--emoji-extension=disable",
           config ? "--config=default" : "--config=disable", "--cache=none", addressOption.c_str(),
           static_cast<char*>(nullptr));
    // Reached only when execlp fails; _exit leaves out the exit handlers and stream flushes that
    // belong to the parent.
    _exit(127);
  }
  // 400 tries 25 ms apart wait about ten seconds; after that the child is ended and reaped.
  for (int attempt = 0; attempt < 400; ++attempt) {
    IBusBus* bus = ibus_bus_new();
    if (ibus_bus_is_connected(bus)) return Daemon(pid, bus);
    g_object_unref(bus);
    g_usleep(25000);
  }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  return std::nullopt;
}

// The source is left with a null bus, which makes its destructor do nothing. Otherwise the
// temporary that start() moves into the optional would end the daemon at once.
Daemon::Daemon(Daemon&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), bus_(std::exchange(other.bus_, nullptr)) {}

Daemon::~Daemon() {
  if (bus_ == nullptr) return;
  ibus_bus_exit(bus_, FALSE);
  g_object_unref(bus_);
  waitpid(pid_, nullptr, 0);
}

// Ten empty polls in a row, 1 ms apart, count as quiet; one dispatched event starts the count
// again.
void settle() {
  for (int quiet = 0; quiet < 10;) {
    if (g_main_context_iteration(nullptr, FALSE)) {
      quiet = 0;
    } else {
      ++quiet;
      g_usleep(1000);
    }
  }
}

Application::Application(IBusBus* bus, const char* engine)
    : context_(ibus_bus_create_input_context(bus, "service-bench")) {
  // The handler keeps this object's address, so the object must stay in place as long as the
  // context can emit.
  g_signal_connect(context_, "commit-text", G_CALLBACK(+[](IBusInputContext*, IBusText* text, gpointer self) {
                     static_cast<Application*>(self)->committed_ += ibus_text_get_text(text);
                   }),
                   this);
  ibus_input_context_set_capabilities(context_, IBUS_CAP_PREEDIT_TEXT | IBUS_CAP_FOCUS);
  ibus_input_context_focus_in(context_);
  ibus_input_context_set_engine(context_, engine);
}

Application::~Application() { g_object_unref(context_); }

bool Application::press(guint keyval) {
  const guint code = evdevCode(keyval);
  const bool handled = ibus_input_context_process_key_event(context_, keyval, code, 0);
  ibus_input_context_process_key_event(context_, keyval, code, IBUS_RELEASE_MASK);
  return handled;
}

std::string Application::type(const std::string& keys) {
  // Drops text left from earlier keys, so the result holds only what arrives from here on.
  committed_.clear();
  for (const char key : keys) press(static_cast<guint>(static_cast<unsigned char>(key)));
  press(IBUS_KEY_space);
  // Commits can arrive as signals after the key calls have returned; without this the text could
  // be read too early.
  settle();
  return committed_;
}

void Application::reset() {
  ibus_input_context_reset(context_);
  settle();
}

bool awaitWord(Application& application, const std::string& keys, const std::string& expected) {
  const auto start = Clock::now();
  // The limit is checked between tries only, so a try under way at the deadline still finishes and
  // can succeed.
  while (Clock::now() - start < kGiveUp) {
    if (application.type(keys) == expected) return true;
    application.reset();
    g_usleep(5000);
  }
  return false;
}

std::vector<pid_t> processesOf(const fs::path& program) {
  std::vector<pid_t> found;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    const auto name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // The kernel's link holds a resolved absolute path, so `program` must be one too. A process
    // whose link cannot be read yields an empty path and does not match.
    if (fs::read_symlink(entry.path() / "exe", error) == program) found.push_back(std::stoi(name));
  }
  return found;
}

}  // namespace tolv::bench
