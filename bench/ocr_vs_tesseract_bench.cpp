// Reads a set of rendered pages (Chinese and English: clean, upside down,
// noisy, in two columns, turned a quarter) with the on-device OCR engine and
// with Tesseract 5 on like terms (chi_sim for Chinese pages, eng for English,
// one thread), and prints per image the wall time a user waits, the CPU time
// the process spent on all its threads, and the character accuracy of each
// against the text in reading order, with the CPU time against Tesseract's
// both summed over the pages and as the median of the pages' own ratios.
// Tesseract runs twice: finding the
// layout only (page segmentation mode 3) and finding the page's orientation
// first (mode 1). The engines read each page in turn, page after page, in one
// process, and the machine's load is printed before and after: pin the
// process with taskset to compare on one core. Decoding the image is part of
// the time for all; opening the engines and the warm-up reads are not. The
// on-device engine is also timed with a session of the exported interface
// begun and ended for each clean image, as an application that opens one per
// image does. Last, the process's peak resident memory, and that of the
// engines over what the pages take: run with --engines=nuvesk or
// --engines=tesseract alone to tell the engines' memory apart.
//
//   ocr_vs_tesseract_bench [--pack_dir=DIR] [--engines=LIST] [--rounds=N]
//
// LIST is a comma-separated choice of nuvesk, session, tesseract and
// tesseract_osd (all by default); N times over the page set (1 by default).

#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/nuvesk_kem_ocr.h"
#include "nuvesk_ocr.h"
#include "ocr_page_set.h"
#include "support/rendered_page.h"
#include "tesseract_reader.h"

namespace nuvesk::ocr::bench {
namespace {

// The on-device engine through its entry points, on the Chinese model pack.
class NuveskReader {
 public:
  explicit NuveskReader(const std::string& pack_dir) {
    if (kem_ocr_init_by_dir("chs", pack_dir.c_str(), "", 0, 0, -1, &engine_) != KEM_OCR_OK) {
      throw std::runtime_error("cannot open the OCR engine on " + pack_dir);
    }
  }
  ~NuveskReader() { kem_ocr_uninit(&engine_); }
  NuveskReader(const NuveskReader&) = delete;
  NuveskReader& operator=(const NuveskReader&) = delete;

  std::string Read(const std::vector<std::uint8_t>& png) {
    std::string text;
    kem_ocr_read(engine_, 0, png.data(), static_cast<int>(png.size()), 0, 0, &AppendLine, &text);
    return text;
  }

 private:
  static void AppendLine(void* user_data, const char* line, float, const tag_NUVESK_TEXT_RECT*) {
    *static_cast<std::string*>(user_data) += std::string(line) + "\n";
  }

  void* engine_ = nullptr;
};

// The exported interface with one session per image: begin, put, end.
class SessionPerImageReader {
 public:
  explicit SessionPerImageReader(const std::string& pack_dir)
      : params_("res_dir=" + pack_dir + ",language=chs") {}

  std::string Read(const std::vector<std::uint8_t>& png) {
    void* session = nullptr;
    if (NuveskOCRSessionBegin(params_.c_str(), &session) != NUVESK_OCR_OK) {
      throw std::runtime_error("cannot begin a session with " + params_);
    }
    std::string text;
    NuveskOCRPut(session, "input_mode=once", png.data(), static_cast<int>(png.size()), &AppendLine, &text);
    NuveskOCRSessionEnd(session);
    return text;
  }

 private:
  static void AppendLine(void* user_data, const char* line_json) {
    const nlohmann::json lines = nlohmann::json::parse(line_json, nullptr, false);
    if (!lines.is_array()) return;
    for (const auto& line : lines) {
      if (line.contains("txt") && line["txt"].is_string()) {
        *static_cast<std::string*>(user_data) += line["txt"].get<std::string>() + "\n";
      }
    }
  }

  std::string params_;
};

// Wall time as a user sees it and CPU time of the whole process (every
// thread an engine runs on), both in seconds.
struct Cost {
  double wall = 0;
  double cpu = 0;
};

double ProcessCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// Reads one page and returns its text and what the read cost.
template <class Reader>
std::string TimedRead(Reader& reader, const BenchPage& page, Cost& cost) {
  const auto wall_start = std::chrono::steady_clock::now();
  const double cpu_start = ProcessCpuSeconds();
  std::string text = reader.Read(page.png);
  cost.cpu = ProcessCpuSeconds() - cpu_start;
  cost.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
  return text;
}

struct Tally {
  Cost cost;
  std::size_t pages = 0;
  double right_characters = 0;
  std::size_t characters = 0;
  // The CPU seconds of each read, by the read's number (round and page), so
  // that engines can be compared page by page.
  std::map<std::size_t, double> page_cpu;

  void Add(const Tally& other) {
    cost.wall += other.cost.wall;
    cost.cpu += other.cost.cpu;
    pages += other.pages;
    right_characters += other.right_characters;
    characters += other.characters;
    page_cpu.insert(other.page_cpu.begin(), other.page_cpu.end());
  }
  void Add(std::size_t read_number, const Cost& read, const std::string& reference, const std::string& text) {
    cost.wall += read.wall;
    cost.cpu += read.cpu;
    const std::size_t count = testing::CharacterCount(reference);
    right_characters += testing::CharacterAccuracy(reference, text) * static_cast<double>(count);
    characters += count;
    page_cpu[read_number] = read.cpu;
    ++pages;
  }
  double WallMilliseconds() const { return pages == 0 ? 0 : 1000.0 * cost.wall / static_cast<double>(pages); }
  double CpuMilliseconds() const { return pages == 0 ? 0 : 1000.0 * cost.cpu / static_cast<double>(pages); }
  double Accuracy() const { return characters == 0 ? 0 : right_characters / static_cast<double>(characters); }
};

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  if (values.size() % 2 == 1) return *middle;
  return (*middle + *std::max_element(values.begin(), middle)) / 2;
}

// The median CPU milliseconds of a read.
double MedianCpuMilliseconds(const Tally& tally) {
  std::vector<double> values;
  for (const auto& [read, cpu] : tally.page_cpu) values.push_back(1000.0 * cpu);
  return Median(values);
}

// The median over the pages both read of the one's CPU time over the
// other's; 0 when they read no page alike.
double MedianPageRatio(const Tally& tally, const Tally& other) {
  std::vector<double> ratios;
  for (const auto& [read, cpu] : tally.page_cpu) {
    const auto found = other.page_cpu.find(read);
    if (found != other.page_cpu.end() && found->second > 0) ratios.push_back(cpu / found->second);
  }
  return Median(ratios);
}

const char* ScriptName(PageScript script) { return script == PageScript::kChinese ? "zh" : "en"; }

constexpr const char* kEngines[] = {"nuvesk", "session", "tesseract", "tesseract_osd"};

// The engines the bench was asked for, each able to read a page of either
// script.
class Engines {
 public:
  Engines(const std::set<std::string>& names, const std::string& pack_dir) {
    if (names.contains("nuvesk")) nuvesk_ = std::make_unique<NuveskReader>(pack_dir);
    if (names.contains("session")) session_ = std::make_unique<SessionPerImageReader>(pack_dir);
    for (const bool osd : {false, true}) {
      if (!names.contains(osd ? "tesseract_osd" : "tesseract")) continue;
      tesseract_[{PageScript::kChinese, osd}] = std::make_unique<TesseractReader>("chi_sim", osd);
      tesseract_[{PageScript::kEnglish, osd}] = std::make_unique<TesseractReader>("eng", osd);
    }
  }

  // Reads `page` with `engine`; false when that engine was not asked for
  // or does not take such a page.
  bool Read(const std::string& engine, const BenchPage& page, std::string& text, Cost& cost) {
    if (engine == "nuvesk" && nuvesk_) {
      text = TimedRead(*nuvesk_, page, cost);
      return true;
    }
    // Its cost over one session is the same whatever the page.
    if (engine == "session" && session_ && page.layout == PageLayout::kClean) {
      text = TimedRead(*session_, page, cost);
      return true;
    }
    const bool osd = engine == "tesseract_osd";
    if (!osd && engine != "tesseract") return false;
    const auto found = tesseract_.find({page.script, osd});
    if (found == tesseract_.end()) return false;
    text = TimedRead(*found->second, page, cost);
    return true;
  }

 private:
  std::unique_ptr<NuveskReader> nuvesk_;
  std::unique_ptr<SessionPerImageReader> session_;
  std::map<std::pair<PageScript, bool>, std::unique_ptr<TesseractReader>> tesseract_;
};

std::string TallyKey(const std::string& engine, PageLayout layout, PageScript script) {
  return engine + "/" + LayoutName(layout) + "/" + ScriptName(script);
}

// Reads every page with every engine in turn, page after page, so that a
// change of load on the machine weighs on all engines alike. Each engine
// first reads one page unmeasured.
std::map<std::string, Tally> ReadInterleaved(Engines& engines, const std::vector<BenchPage>& pages,
                                             int rounds) {
  std::map<std::string, Tally> tallies;
  std::string text;
  Cost cost;
  for (const BenchPage* warm_up : {&pages.front(), &pages.back()}) {
    for (const char* engine : kEngines) engines.Read(engine, *warm_up, text, cost);
  }
  std::size_t read_number = 0;
  for (int round = 0; round < rounds; ++round) {
    for (const BenchPage& page : pages) {
      const std::string reference = ReferenceText(page);
      for (const char* engine : kEngines) {
        if (!engines.Read(engine, page, text, cost)) continue;
        tallies[TallyKey(engine, page.layout, page.script)].Add(read_number, cost, reference, text);
      }
      ++read_number;
    }
  }
  return tallies;
}

// Per layout and engine: wall and CPU milliseconds per image, the CPU time
// over that of Tesseract in mode 3 on the same pages (summed), the median CPU
// milliseconds of a page and the median of the pages' own ratios, and
// accuracy.
void PrintTable(const std::map<std::string, Tally>& tallies) {
  std::printf(
      "\n| pages | engine | pages read | wall ms per image | CPU ms per image | CPU / tesseract "
      "| median CPU ms | median page CPU / tesseract | character accuracy | zh | en |\n"
      "|---|---|---|---|---|---|---|---|---|---|---|\n");
  std::map<std::string, Tally> all;
  const auto print = [](const char* layout, const char* engine, const Tally& tally, const Tally* tesseract,
                        const std::string& by_script) {
    const bool compared = tesseract != nullptr && tesseract->CpuMilliseconds() > 0;
    const std::string ratio =
        compared ? std::to_string(tally.CpuMilliseconds() / tesseract->CpuMilliseconds()) : std::string();
    const std::string page_ratio =
        compared ? std::to_string(MedianPageRatio(tally, *tesseract)) : std::string();
    std::printf("| %s | %s | %zu | %.1f | %.1f | %.5s | %.1f | %.5s | %.4f |%s\n", layout, engine,
                tally.pages, tally.WallMilliseconds(), tally.CpuMilliseconds(), ratio.c_str(),
                MedianCpuMilliseconds(tally), page_ratio.c_str(), tally.Accuracy(), by_script.c_str());
  };
  for (const PageLayout layout : kLayouts) {
    std::map<std::string, Tally> rows;
    std::map<std::string, std::string> by_script;
    for (const char* engine : kEngines) {
      for (const PageScript script : {PageScript::kChinese, PageScript::kEnglish}) {
        const auto found = tallies.find(TallyKey(engine, layout, script));
        char cell[32];
        std::snprintf(cell, sizeof cell, " %.4f |", found == tallies.end() ? 0.0 : found->second.Accuracy());
        by_script[engine] += cell;
        if (found != tallies.end()) rows[engine].Add(found->second);
      }
    }
    const auto tesseract = rows.find("tesseract");
    for (const char* engine : kEngines) {
      const auto row = rows.find(engine);
      if (row == rows.end()) continue;
      // A session per image reads clean pages only: its ratio is against
      // Tesseract on those pages too.
      print(LayoutName(layout), engine, row->second, tesseract == rows.end() ? nullptr : &tesseract->second,
            by_script[engine]);
      all[engine].Add(row->second);
    }
  }
  const auto tesseract = all.find("tesseract");
  for (const char* engine : kEngines) {
    const auto found = all.find(engine);
    if (found == all.end() || std::string_view(engine) == "session") continue;
    print("all", engine, found->second, tesseract == all.end() ? nullptr : &tesseract->second, " | |");
  }
}

// The machine's load as the kernel averages it, and the cores this process
// may run on.
void PrintLoad(const char* when) {
  std::ifstream loadavg("/proc/loadavg");
  double one = 0, five = 0, fifteen = 0;
  loadavg >> one >> five >> fifteen;
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  const int cores = sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 0;
  std::printf("%s: load average %.2f %.2f %.2f on %u cores, this process on %d of them\n", when, one, five,
              fifteen, std::thread::hardware_concurrency(), cores);
}

// A count of the process's resident memory in MiB from the kernel ("VmHWM:"
// the peak, "VmRSS:" now).
double ResidentMiB(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(field)) {
      std::istringstream fields(line.substr(field.size()));
      double kib = 0;
      fields >> kib;
      return kib / 1024.0;
    }
  }
  return 0;
}

// Starts the peak count again from what is resident now, so that drawing
// the pages does not count; returns false where the kernel cannot.
bool ResetPeakResident() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  return static_cast<bool>(clear.flush());
}

}  // namespace
}  // namespace nuvesk::ocr::bench

int main(int argc, char** argv) {
  using namespace nuvesk::ocr::bench;
  // Tesseract parallelises with OpenMP, which reads its thread limit when the
  // library loads: the process starts again with the limit set.
  if (std::getenv("OMP_THREAD_LIMIT") == nullptr) {
    setenv("OMP_THREAD_LIMIT", "1", 1);
    execv("/proc/self/exe", argv);
    std::perror("ocr_vs_tesseract_bench: cannot restart with OMP_THREAD_LIMIT=1");
    return 1;
  }
  // --pack_dir=DIR compares another model pack with the same pages.
  std::string pack_dir = NUVESK_OCR_CHINESE_PACK_DIR;
  std::set<std::string> engines(std::begin(kEngines), std::end(kEngines));
  int rounds = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.starts_with("--pack_dir=")) {
      pack_dir = arg.substr(std::string("--pack_dir=").size());
    } else if (arg.starts_with("--engines=")) {
      engines.clear();
      std::istringstream list(arg.substr(std::string("--engines=").size()));
      for (std::string engine; std::getline(list, engine, ',');) engines.insert(engine);
    } else if (arg.starts_with("--rounds=") && std::atoi(arg.c_str() + 9) > 0) {
      rounds = std::atoi(arg.c_str() + 9);
    } else {
      std::fprintf(stderr, "usage: ocr_vs_tesseract_bench [--pack_dir=DIR] [--engines=LIST] [--rounds=N]\n");
      return 2;
    }
  }
  const std::vector<BenchPage> pages = MakePageSet(NUVESK_OCR_BENCH_DATA_DIR);
  const bool peak_reset = ResetPeakResident();
  const double pages_resident = ResidentMiB("VmRSS:");

  Engines readers(engines, pack_dir);
  PrintLoad("before");
  const std::map<std::string, Tally> tallies = ReadInterleaved(readers, pages, rounds);
  PrintLoad("after");
  PrintTable(tallies);
  const double peak = ResidentMiB("VmHWM:");
  std::printf("\npeak resident memory of this process: %.0f MiB\n", peak);
  if (peak_reset) {
    std::printf("peak resident memory of the engines, over the %.0f MiB of the pages: %.0f MiB\n",
                pages_resident, peak - pages_resident);
  }
  return 0;
}
