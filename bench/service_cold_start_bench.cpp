// The input service's cold start as the desktop makes it: an IBus daemon of
// the bench's own knows the service from its component file and starts the
// bundle's program when an application selects TolvType. Measured, in a fresh
// home with the bundle's language packs installed: from the selection to the
// first key the service answers, and to the first whole word that comes back
// as expected; then, in the running service, from choosing another language
// to its first expected word.
//
//   service_cold_start_bench PROGRAM COMPONENT_TOOL [RUNS [START_LANGUAGE]]
//
// START_LANGUAGE is "mn_cyrl" (the default; Chinese is chosen afterwards) or
// "zh" (Cyrillic Mongolian afterwards).
// PROGRAM is the bundle's TolvType (it installs the packs), COMPONENT_TOOL
// tolv_ibus_component. Runs under a session bus of its own (it starts
// dbus-run-session itself). Prints one row per run and the median.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <ibus.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kEngine = "cn.sarvelun.inputmethod.TolvType";
constexpr auto kGiveUp = std::chrono::seconds(90);

struct Word {
  const char* language;
  const char* keys;  // typed, then Space
  const char* expected;
};
// A word of each language measured; the service starts in one and the
// other is chosen afterwards.
constexpr Word kWords[] = {{"mn_cyrl", "vgay", "сайн "}, {"zh", "nihao", "你好"}};

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

void useLanguage(const fs::path& home, const char* language) {
  const auto folder = home / "config" / "TolvType";
  fs::create_directories(folder);
  std::ofstream(folder / (std::string(kEngine) + ".ini")) << "[General]\ninput.language=\"" << language << "\"\n";
}

// The evdev code of a key of a US keyboard: the service reads layouts by key
// position.
guint evdevCode(guint keyval) {
  if (keyval == IBUS_KEY_space) return 57;
  static const std::string rows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'", "zxcvbnm,./"};
  static const guint firstCodes[] = {2, 16, 30, 44};
  for (std::size_t row = 0; row < 4; ++row) {
    if (const auto at = rows[row].find(static_cast<char>(keyval)); at != std::string::npos)
      return firstCodes[row] + static_cast<guint>(at);
  }
  return 0;
}

// Runs the main context until it has been quiet for a few milliseconds.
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

// One application's input context with TolvType selected, keeping what the
// service commits.
class Application {
 public:
  explicit Application(IBusBus* bus) : context_(ibus_bus_create_input_context(bus, "cold-start-bench")) {
    g_signal_connect(context_, "commit-text", G_CALLBACK(+[](IBusInputContext*, IBusText* text, gpointer self) {
                       static_cast<Application*>(self)->committed_ += ibus_text_get_text(text);
                     }),
                     this);
    ibus_input_context_set_capabilities(context_, IBUS_CAP_PREEDIT_TEXT | IBUS_CAP_FOCUS);
    ibus_input_context_focus_in(context_);
    ibus_input_context_set_engine(context_, kEngine);
  }
  ~Application() { g_object_unref(context_); }
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Whether the service took the key (press and release).
  bool press(guint keyval) {
    const guint code = evdevCode(keyval);
    const bool handled = ibus_input_context_process_key_event(context_, keyval, code, 0);
    ibus_input_context_process_key_event(context_, keyval, code, IBUS_RELEASE_MASK);
    return handled;
  }
  // Types the word and Space; what came back.
  std::string type(const Word& word) {
    committed_.clear();
    for (const char* key = word.keys; *key != '\0'; ++key) press(static_cast<guint>(*key));
    press(IBUS_KEY_space);
    settle();
    return committed_;
  }
  void reset() {
    ibus_input_context_reset(context_);
    settle();
  }

 private:
  IBusInputContext* context_;
  std::string committed_;
};

// Types the word again and again until it comes back as expected; false at
// the time limit.
bool awaitWord(Application& application, const Word& word, Clock::time_point start) {
  while (Clock::now() - start < kGiveUp) {
    if (application.type(word) == word.expected) return true;
    application.reset();
    g_usleep(5000);
  }
  return false;
}

struct Figures {
  double firstKey = 0;
  double firstWord = 0;
  double switchedWord = 0;
};

// The service processes of PROGRAM still running.
std::vector<pid_t> services(const fs::path& program) {
  std::vector<pid_t> found;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    const auto name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    if (fs::read_symlink(entry.path() / "exe", error) == program) found.push_back(std::stoi(name));
  }
  return found;
}

std::optional<Figures> measureOnce(const fs::path& home, const fs::path& program, const Word& startWord,
                                   const Word& switchWord) {
  useLanguage(home, startWord.language);
  const pid_t daemon = fork();
  if (daemon == 0) {
    execlp("ibus-daemon", "ibus-daemon", "--panel=disable", "--emoji-extension=disable", "--config=disable",
           "--cache=none", static_cast<char*>(nullptr));
    _exit(127);
  }
  IBusBus* bus = nullptr;
  for (int attempt = 0; attempt < 400; ++attempt) {
    bus = ibus_bus_new();
    if (ibus_bus_is_connected(bus)) break;
    g_object_unref(bus);
    bus = nullptr;
    g_usleep(25000);
  }
  if (bus == nullptr) return std::nullopt;

  Figures figures;
  bool measured = false;
  {
    const auto start = Clock::now();
    Application application(bus);
    // The engine is selected; the daemon starts the service.
    while (Clock::now() - start < kGiveUp && !application.press(static_cast<guint>(startWord.keys[0]))) {
      g_usleep(1000);
    }
    figures.firstKey = millisecondsSince(start);
    application.reset();
    if (awaitWord(application, startWord, start)) {
      figures.firstWord = millisecondsSince(start);
      useLanguage(home, switchWord.language);
      const auto switched = Clock::now();
      Application other(bus);
      if (awaitWord(other, switchWord, switched)) {
        figures.switchedWord = millisecondsSince(switched);
        measured = true;
      }
    }
  }
  // Without the daemon the service quits, saving as it does.
  ibus_bus_exit(bus, FALSE);
  g_object_unref(bus);
  waitpid(daemon, nullptr, 0);
  for (int attempt = 0; attempt < 400 && !services(program).empty(); ++attempt) g_usleep(25000);
  if (!measured) return std::nullopt;
  return figures;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const bool startInChinese = argc == 5 && std::string(argv[4]) == "zh";
  if (argc < 3 || argc > 5 || (argc == 5 && !startInChinese && std::string(argv[4]) != "mn_cyrl")) {
    std::fprintf(stderr, "usage: %s PROGRAM COMPONENT_TOOL [RUNS [mn_cyrl|zh]]\n", argv[0]);
    return 2;
  }
  const Word& startWord = kWords[startInChinese ? 1 : 0];
  const Word& switchWord = kWords[startInChinese ? 0 : 1];
  if (std::getenv("TOLV_BENCH_SESSION") == nullptr) {
    setenv("TOLV_BENCH_SESSION", "1", 1);
    std::vector<char*> command{const_cast<char*>("dbus-run-session"), const_cast<char*>("--")};
    for (int i = 0; i < argc; ++i) command.push_back(argv[i]);
    command.push_back(nullptr);
    execvp("dbus-run-session", command.data());
    std::perror("dbus-run-session");
    return 1;
  }
  const fs::path program = fs::canonical(argv[1]);
  const std::string componentTool = argv[2];
  const int runs = argc >= 4 ? std::max(1, std::atoi(argv[3])) : 5;

  char pattern[] = "/tmp/tolv-cold-start-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const fs::path home(pattern);
  for (const auto& [variable, folder] : {std::pair{"HOME", ""}, std::pair{"XDG_CONFIG_HOME", "/config"},
                                         std::pair{"XDG_DATA_HOME", "/data"}, std::pair{"XDG_CACHE_HOME", "/cache"},
                                         std::pair{"XDG_RUNTIME_DIR", "/runtime"},
                                         std::pair{"IBUS_COMPONENT_PATH", "/component"}}) {
    fs::create_directories(home.string() + folder);
    setenv(variable, (home.string() + folder).c_str(), 1);
  }
  fs::permissions(home / "runtime", fs::perms::owner_all);
  setenv("GSETTINGS_BACKEND", "memory", 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("IBUS_ADDRESS");

  int status = 0;
  if (!run("'" + program.string() + "' --install-packs >/dev/null") ||
      !run("'" + componentTool + "' > '" + (home / "component" / "TolvType.xml").string() + "'")) {
    std::fprintf(stderr, "installing the packs or the component failed\n");
    status = 1;
  } else {
    ibus_init();
    std::printf("run  first key (ms)  first %s word (ms)  first %s word after choosing it (ms)\n",
                startWord.language, switchWord.language);
    std::vector<double> keys, words, switches;
    for (int i = 1; i <= runs; ++i) {
      const auto figures = measureOnce(home, program, startWord, switchWord);
      if (!figures) {
        std::fprintf(stderr, "run %d: the service never typed the words\n", i);
        status = 1;
        break;
      }
      std::printf("%3d  %14.1f  %19.1f  %37.1f\n", i, figures->firstKey, figures->firstWord, figures->switchedWord);
      keys.push_back(figures->firstKey);
      words.push_back(figures->firstWord);
      switches.push_back(figures->switchedWord);
    }
    if (!keys.empty()) {
      std::printf("med  %14.1f  %19.1f  %37.1f\n", median(keys), median(words), median(switches));
    }
  }
  std::error_code ignored;
  fs::remove_all(home, ignored);
  return status;
}
