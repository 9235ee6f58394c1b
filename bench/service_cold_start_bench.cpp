// The input service's cold start as the desktop makes it: an IBus daemon of
// the bench's own knows the service from its component file and starts the
// bundle's program when an application selects TolvType. Measured, in a fresh
// home (the program reads the bundle's packs in place): from the selection to the
// first key the service answers, and to the first whole word that comes back
// as expected; then, in the running service, from choosing another language
// to its first expected word.
//
//   service_cold_start_bench PROGRAM COMPONENT_TOOL [RUNS [START_LANGUAGE [LEARNED_WORDS]]]
//
// START_LANGUAGE is "mn_cyrl" (the default; Chinese is chosen afterwards) or
// "zh" (Cyrillic Mongolian afterwards). With LEARNED_WORDS, every run starts
// with a learned-word file of the start language holding that many words (a
// file learning never writes, as one copied from elsewhere).
// PROGRAM is the bundle's TolvType, COMPONENT_TOOL
// tolv_ibus_component. Runs under a session bus of its own (it starts
// dbus-run-session itself). Prints one row per run and the median.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "ibus_bench_session.h"

namespace {

namespace fs = std::filesystem;
using tolv::bench::Application;
using tolv::bench::Clock;
using tolv::bench::millisecondsSince;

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

bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

// Written again before each run: the service saves the model it kept of it.
void writeLearnedFile(const tolv::bench::FreshHome& home, const std::string& language, long words) {
  const fs::path folder = home.path() / "data" / "TolvType" / "user";
  fs::create_directories(folder);
  std::ofstream out(folder / (language + "_user.json"), std::ios::binary);
  out << R"({"v": 1, "lang": ")" << language << R"(", "n": )" << words << R"(, "uni": {)";
  for (long word = 0; word < words; ++word) out << (word == 0 ? "\"w" : ", \"w") << word << "\": 1";
  out << R"(}, "bi": {}})";
}

struct Figures {
  double firstKey = 0;
  double firstWord = 0;
  double switchedWord = 0;
};

std::optional<Figures> measureOnce(const tolv::bench::FreshHome& home, const fs::path& program,
                                   const Word& startWord, const Word& switchWord) {
  home.useLanguage(startWord.language);
  auto daemon = tolv::bench::Daemon::start();
  if (!daemon) return std::nullopt;

  Figures figures;
  bool measured = false;
  {
    const auto start = Clock::now();
    Application application(daemon->bus(), kEngine);
    // The engine is selected; the daemon starts the service.
    while (Clock::now() - start < kGiveUp && !application.press(static_cast<guint>(startWord.keys[0]))) {
      g_usleep(1000);
    }
    figures.firstKey = millisecondsSince(start);
    application.reset();
    if (tolv::bench::awaitWord(application, startWord.keys, startWord.expected)) {
      figures.firstWord = millisecondsSince(start);
      home.useLanguage(switchWord.language);
      const auto switched = Clock::now();
      Application other(daemon->bus(), kEngine);
      if (tolv::bench::awaitWord(other, switchWord.keys, switchWord.expected)) {
        figures.switchedWord = millisecondsSince(switched);
        measured = true;
      }
    }
  }
  // Without the daemon the service quits, saving as it does.
  daemon.reset();
  for (int attempt = 0; attempt < 400 && !tolv::bench::processesOf(program).empty(); ++attempt)
    g_usleep(25000);
  if (!measured) return std::nullopt;
  return figures;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const bool startInChinese = argc >= 5 && std::string(argv[4]) == "zh";
  const long learnedWords = argc == 6 ? std::atol(argv[5]) : 0;
  if (argc < 3 || argc > 6 || (argc >= 5 && !startInChinese && std::string(argv[4]) != "mn_cyrl") ||
      learnedWords < 0) {
    std::fprintf(stderr, "usage: %s PROGRAM COMPONENT_TOOL [RUNS [mn_cyrl|zh [LEARNED_WORDS]]]\n", argv[0]);
    return 2;
  }
  const Word& startWord = kWords[startInChinese ? 1 : 0];
  const Word& switchWord = kWords[startInChinese ? 0 : 1];
  tolv::bench::runUnderOwnSessionBus(argc, argv);
  const fs::path program = fs::canonical(argv[1]);
  const std::string componentTool = argv[2];
  const int runs = argc >= 4 ? std::max(1, std::atoi(argv[3])) : 5;

  const tolv::bench::FreshHome home;
  if (!run("'" + componentTool + "' > '" + (home.components() / "TolvType.xml").string() + "'")) {
    std::fprintf(stderr, "writing the component failed\n");
    return 1;
  }
  ibus_init();
  std::printf("run  first key (ms)  first %s word (ms)  first %s word after choosing it (ms)\n",
              startWord.language, switchWord.language);
  std::vector<double> keys, words, switches;
  int status = 0;
  for (int i = 1; i <= runs; ++i) {
    if (learnedWords > 0) writeLearnedFile(home, startWord.language, learnedWords);
    const auto figures = measureOnce(home, program, startWord, switchWord);
    if (!figures) {
      std::fprintf(stderr, "run %d: the service never typed the words\n", i);
      status = 1;
      break;
    }
    std::printf("%3d  %14.1f  %19.1f  %37.1f\n", i, figures->firstKey, figures->firstWord,
                figures->switchedWord);
    keys.push_back(figures->firstKey);
    words.push_back(figures->firstWord);
    switches.push_back(figures->switchedWord);
  }
  if (!keys.empty())
    std::printf("med  %14.1f  %19.1f  %37.1f\n", median(keys), median(words), median(switches));
  return status;
}
