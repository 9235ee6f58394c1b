// What an input-method service costs the machine it runs on, TolvType beside
// ibus-libpinyin in one run, each started by an IBus daemon of the bench's
// own for an application in a fresh home:
//   - PSS after start: once the first word typed and the start settled;
//   - PSS after 4,000 Chinese keys: the pinyin of the quality phrases, each
//     with Space, then a few seconds of rest;
//   - PSS after all seven languages (TolvType): a word typed twenty times in
//     each of its other languages, Chinese last again;
//   - wake-ups in a minute of rest: times a thread of the service went to
//     sleep of its own accord (voluntary context switches, a thread that
//     ended counting one);
//   - the home after the first start, in KiB (the component file apart).
//
//   service_footprint_bench PROGRAM COMPONENT_TOOL PHRASES [PEER_COMPONENT]
//
// PROGRAM is the bundle's TolvType, COMPONENT_TOOL tolv_ibus_component,
// PHRASES bench/data/zh_quality/phrases.tsv, PEER_COMPONENT ibus-libpinyin's
// component file (default /usr/share/ibus/component/libpinyin.xml; the peer
// is left out when it is missing). Runs under a session bus of its own. Run
// it pinned to one processor (taskset -c N) beside no other load for
// figures that compare.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ibus_bench_session.h"

namespace {

namespace fs = std::filesystem;
using tolv::bench::Application;

constexpr int kChineseKeys = 4000;
constexpr auto kRest = std::chrono::seconds(5);
constexpr auto kStartSettles = std::chrono::seconds(12);
constexpr auto kIdleMinute = std::chrono::seconds(60);

struct Word {
  const char* language;
  const char* keys;
  const char* expected;  // what Space commits; empty: the keys go to the application
};
// One word of each of TolvType's other languages, then Chinese again.
constexpr Word kLanguageWords[] = {
    {"mn_cyrl", "vgay", "сайн "}, {"kk_arab", "sflgm", "سالەم "}, {"ug", "sflfm", "سالام "},
    {"bo", "fcmrjxis", "བཀྲ་ཤིས "}, {"mvf", "monggol", "ᠮᠣᠩᠭᠣᠯ"},   {"latin", "hello", ""},
    {"zh", "nihao", "你好"},
};

struct Service {
  std::string name;
  std::string engine;
  fs::path program;
  // Writes the component file into the daemon's folder.
  std::string componentCommand;
  bool allLanguages = false;
  // The configuration component it reads its settings through; none.
  std::optional<fs::path> configComponent;
};

struct Figures {
  double startMiB = 0;
  double keysMiB = 0;
  std::optional<double> languagesMiB;
  std::uint64_t idleWakeups = 0;
  std::uintmax_t homeKiB = 0;
};

double pssMiB(pid_t pid) {
  std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
  std::string line;
  while (std::getline(rollup, line)) {
    if (line.rfind("Pss:", 0) == 0) return std::stod(line.substr(4)) / 1024.0;
  }
  return -1;
}

// Thread id -> voluntary context switches of the process now.
std::map<std::string, std::uint64_t> switches(pid_t pid) {
  std::map<std::string, std::uint64_t> found;
  std::error_code error;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream status(task.path() / "status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) {
        found[task.path().filename().string()] = std::stoull(line.substr(24));
      }
    }
  }
  return found;
}

std::uint64_t wakeupsWithin(pid_t pid, std::chrono::seconds time) {
  const auto before = switches(pid);
  std::this_thread::sleep_for(time);
  const auto after = switches(pid);
  std::uint64_t total = 0;
  for (const auto& [tid, count] : after) {
    const auto earlier = before.find(tid);
    total += count - (earlier == before.end() ? 0 : earlier->second);
  }
  for (const auto& [tid, count] : before) total += after.contains(tid) ? 0 : 1;
  return total;
}

std::uintmax_t kibOf(const fs::path& folder, const fs::path& apart) {
  std::uintmax_t bytes = 0;
  std::error_code error;
  for (auto entry = fs::recursive_directory_iterator(folder, error);
       entry != fs::recursive_directory_iterator(); entry.increment(error)) {
    if (entry->path() == apart) {
      entry.disable_recursion_pending();
      continue;
    }
    if (entry->is_regular_file(error)) bytes += entry->file_size(error);
  }
  return (bytes + 1023) / 1024;
}

// Waits, serving the bus meanwhile.
void rest(std::chrono::seconds time) {
  const auto until = tolv::bench::Clock::now() + time;
  while (tolv::bench::Clock::now() < until) {
    tolv::bench::settle();
    g_usleep(50000);
  }
}

std::vector<std::string> pinyinOf(const fs::path& phrases) {
  std::vector<std::string> keys;
  std::ifstream file(phrases);
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    const auto tab = line.find('\t');
    if (tab != std::string::npos && tab + 1 < line.size()) keys.push_back(line.substr(tab + 1));
  }
  return keys;
}

std::optional<Figures> measure(const Service& service, const std::vector<std::string>& pinyin) {
  const tolv::bench::FreshHome home;
  home.useLanguage("zh");
  if (std::system(
          (service.componentCommand + " '" + (home.components() / "service.xml").string() + "'").c_str()) !=
      0) {
    std::fprintf(stderr, "%s: no component file\n", service.name.c_str());
    return std::nullopt;
  }
  if (service.configComponent) fs::copy_file(*service.configComponent, home.components() / "config.xml");
  auto daemon = tolv::bench::Daemon::start(service.configComponent.has_value());
  if (!daemon) {
    std::fprintf(stderr, "%s: the IBus daemon did not answer\n", service.name.c_str());
    return std::nullopt;
  }
  Figures figures;
  {
    Application application(daemon->bus(), service.engine.c_str());
    if (!tolv::bench::awaitWord(application, "nihao", "你好")) {
      std::fprintf(stderr, "%s: never typed nihao\n", service.name.c_str());
      return std::nullopt;
    }
    const auto pids = tolv::bench::processesOf(service.program);
    if (pids.size() != 1) {
      std::fprintf(stderr, "%s: %zu processes of %s\n", service.name.c_str(), pids.size(),
                   service.program.c_str());
      return std::nullopt;
    }
    const pid_t pid = pids.front();
    rest(kStartSettles);
    figures.startMiB = pssMiB(pid);
    figures.homeKiB = kibOf(home.path(), home.components());

    int keys = 0;
    for (std::size_t i = 0; keys < kChineseKeys; i = (i + 1) % pinyin.size()) {
      application.type(pinyin[i]);
      keys += static_cast<int>(pinyin[i].size()) + 1;
    }
    rest(kRest);
    figures.keysMiB = pssMiB(pid);
    figures.idleWakeups = wakeupsWithin(pid, kIdleMinute);

    if (service.allLanguages) {
      for (const Word& word : kLanguageWords) {
        home.useLanguage(word.language);
        Application typist(daemon->bus(), service.engine.c_str());
        if (*word.expected != '\0' && !tolv::bench::awaitWord(typist, word.keys, word.expected)) {
          std::fprintf(stderr, "%s: never typed %s in %s\n", service.name.c_str(), word.keys, word.language);
          return std::nullopt;
        }
        for (int i = 0; i < 20; ++i) typist.type(word.keys);
      }
      rest(kRest);
      figures.languagesMiB = pssMiB(pid);
    }
  }
  return figures;
}

// The program a component file starts: the first word of its <exec>.
std::optional<fs::path> programOf(const fs::path& component) {
  std::ifstream file(component);
  std::stringstream text;
  text << file.rdbuf();
  const std::string xml = text.str();
  const auto open = xml.find("<exec>");
  const auto close = xml.find("</exec>");
  if (open == std::string::npos || close == std::string::npos) return std::nullopt;
  std::istringstream exec(xml.substr(open + 6, close - open - 6));
  std::string program;
  exec >> program;
  return fs::path(program);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc > 5) {
    std::fprintf(stderr, "usage: %s PROGRAM COMPONENT_TOOL PHRASES [PEER_COMPONENT]\n", argv[0]);
    return 2;
  }
  tolv::bench::runUnderOwnSessionBus(argc, argv);
  // Each row as it is measured.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const auto pinyin = pinyinOf(argv[3]);
  if (pinyin.empty()) {
    std::fprintf(stderr, "%s holds no pinyin\n", argv[3]);
    return 1;
  }
  std::vector<Service> services{{"TolvType", "cn.sarvelun.inputmethod.TolvType", fs::canonical(argv[1]),
                                 "'" + std::string(argv[2]) + "' >", true, std::nullopt}};
  const fs::path peer = argc == 5 ? fs::path(argv[4]) : fs::path("/usr/share/ibus/component/libpinyin.xml");
  if (const auto program = programOf(peer)) {
    // It reads its settings through IBus: the memory-backed configuration.
    services.push_back({"ibus-libpinyin", "libpinyin", *program, "cp '" + peer.string() + "'", false,
                        fs::path("/usr/share/ibus/component/memconf.xml")});
  } else {
    std::fprintf(stderr, "no peer: %s is missing (apt install ibus-libpinyin)\n", peer.c_str());
  }
  ibus_init();
  std::printf("%-15s %13s %20s %23s %22s %11s\n", "service", "PSS start", "PSS 4,000 keys",
              "PSS seven languages", "wake-ups idle minute", "home KiB");
  int status = 0;
  for (const Service& service : services) {
    const auto figures = measure(service, pinyin);
    if (!figures) {
      status = 1;
      continue;
    }
    char languages[32] = "-";
    if (figures->languagesMiB) std::snprintf(languages, sizeof languages, "%.1f MB", *figures->languagesMiB);
    std::printf("%-15s %10.1f MB %17.1f MB %23s %22llu %11ju\n", service.name.c_str(), figures->startMiB,
                figures->keysMiB, languages, static_cast<unsigned long long>(figures->idleWakeups),
                figures->homeKiB);
  }
  return status;
}
