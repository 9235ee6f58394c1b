// Reads a set of rendered pages (Chinese and English: clean, upside down,
// noisy, in two columns, turned a quarter) with the on-device OCR engine and
// with Tesseract 5 on like terms (chi_sim for Chinese pages, eng for English,
// one thread), and prints the time per image and the character accuracy of
// each against the text in reading order. Tesseract runs twice: finding the
// layout only (page segmentation mode 3) and finding the page's orientation
// first (mode 1). Decoding the image is part of the time for all; opening the
// engines and one warm-up read are not. The on-device engine is also timed
// with a session of the exported interface begun and ended for each image, as
// an application that opens one per image does. Last, the process's peak
// resident memory: run with --engines=nuvesk or --engines=tesseract alone to
// tell the engines' memory apart.
//
//   ocr_vs_tesseract_bench [benchmark options] [--pack_dir=DIR] [--engines=LIST]
//
// LIST is a comma-separated choice of nuvesk, session, tesseract and
// tesseract_osd (all by default).

#include <unistd.h>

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
#include <vector>

#include <benchmark/benchmark.h>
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

struct Tally {
  double seconds = 0;
  std::size_t pages = 0;
  double right_characters = 0;
  std::size_t characters = 0;

  void Add(const Tally& other) {
    seconds += other.seconds;
    pages += other.pages;
    right_characters += other.right_characters;
    characters += other.characters;
  }
  double MillisecondsPerImage() const {
    return pages == 0 ? 0 : 1000.0 * seconds / static_cast<double>(pages);
  }
  double Accuracy() const { return characters == 0 ? 0 : right_characters / static_cast<double>(characters); }
};

std::map<std::string, Tally>& Tallies() {
  static std::map<std::string, Tally> tallies;
  return tallies;
}

// Runs `read` over the pages, one page per iteration.
template <class Reader>
void ReadPages(benchmark::State& state, const std::string& name, const std::vector<const BenchPage*>& pages,
               Reader& reader) {
  reader.Read(pages.front()->png);
  Tally tally;
  std::size_t next = 0;
  for (auto _ : state) {
    const BenchPage& page = *pages[next++ % pages.size()];
    const auto start = std::chrono::steady_clock::now();
    const std::string text = reader.Read(page.png);
    tally.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    const std::string reference = ReferenceText(page);
    const std::size_t characters = testing::CharacterCount(reference);
    tally.right_characters += testing::CharacterAccuracy(reference, text) * static_cast<double>(characters);
    tally.characters += characters;
    ++tally.pages;
    state.ResumeTiming();
  }
  state.counters["char_accuracy"] = tally.Accuracy();
  Tallies()[name] = tally;
}

std::vector<const BenchPage*> PagesOf(const std::vector<BenchPage>& pages, PageLayout layout,
                                      PageScript script) {
  std::vector<const BenchPage*> chosen;
  for (const BenchPage& page : pages) {
    if (page.layout == layout && page.script == script) chosen.push_back(&page);
  }
  return chosen;
}

const char* ScriptName(PageScript script) { return script == PageScript::kChinese ? "zh" : "en"; }

constexpr const char* kEngines[] = {"nuvesk", "session", "tesseract", "tesseract_osd"};

void PrintTable() {
  std::printf(
      "\n| pages | engine | pages read | time per image (ms) | character accuracy | zh | en |\n"
      "|---|---|---|---|---|---|---|\n");
  std::map<std::string, Tally> all;
  for (const PageLayout layout : kLayouts) {
    for (const char* engine : kEngines) {
      Tally both;
      std::map<std::string, double> by_script;
      for (const PageScript script : {PageScript::kChinese, PageScript::kEnglish}) {
        const auto found =
            Tallies().find(std::string(engine) + "/" + LayoutName(layout) + "/" + ScriptName(script));
        if (found == Tallies().end()) continue;
        both.Add(found->second);
        by_script[ScriptName(script)] = found->second.Accuracy();
      }
      if (both.pages == 0) continue;
      all[engine].Add(both);
      std::printf("| %s | %s | %zu | %.1f | %.4f | %.4f | %.4f |\n", LayoutName(layout), engine, both.pages,
                  both.MillisecondsPerImage(), both.Accuracy(), by_script["zh"], by_script["en"]);
    }
  }
  for (const char* engine : kEngines) {
    const auto found = all.find(engine);
    if (found == all.end()) continue;
    std::printf("| all | %s | %zu | %.1f | %.4f | | |\n", engine, found->second.pages,
                found->second.MillisecondsPerImage(), found->second.Accuracy());
  }
}

// The process's peak resident memory in MiB, from the kernel's count.
double PeakResidentMiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmHWM:")) {
      std::istringstream fields(line.substr(6));
      double kib = 0;
      fields >> kib;
      return kib / 1024.0;
    }
  }
  return 0;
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
  benchmark::Initialize(&argc, argv);
  // --pack_dir=DIR compares another model pack with the same pages.
  std::string pack_dir = NUVESK_OCR_CHINESE_PACK_DIR;
  std::set<std::string> engines(std::begin(kEngines), std::end(kEngines));
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.starts_with("--pack_dir=")) {
      pack_dir = arg.substr(std::string("--pack_dir=").size());
    } else if (arg.starts_with("--engines=")) {
      engines.clear();
      std::istringstream list(arg.substr(std::string("--engines=").size()));
      for (std::string engine; std::getline(list, engine, ',');) engines.insert(engine);
    } else {
      std::fprintf(stderr,
                   "usage: ocr_vs_tesseract_bench [benchmark options] [--pack_dir=DIR] [--engines=LIST]\n");
      return 2;
    }
  }
  const std::vector<BenchPage> pages = MakePageSet(NUVESK_OCR_BENCH_DATA_DIR);

  std::unique_ptr<NuveskReader> nuvesk;
  std::unique_ptr<SessionPerImageReader> session;
  std::map<std::pair<PageScript, bool>, std::unique_ptr<TesseractReader>> tesseract;
  if (engines.contains("nuvesk")) nuvesk = std::make_unique<NuveskReader>(pack_dir);
  if (engines.contains("session")) session = std::make_unique<SessionPerImageReader>(pack_dir);
  for (const bool osd : {false, true}) {
    if (!engines.contains(osd ? "tesseract_osd" : "tesseract")) continue;
    tesseract[{PageScript::kChinese, osd}] = std::make_unique<TesseractReader>("chi_sim", osd);
    tesseract[{PageScript::kEnglish, osd}] = std::make_unique<TesseractReader>("eng", osd);
  }

  for (const PageLayout layout : kLayouts) {
    for (const PageScript script : {PageScript::kChinese, PageScript::kEnglish}) {
      const std::vector<const BenchPage*> chosen = PagesOf(pages, layout, script);
      if (chosen.empty()) continue;
      const auto iterations = static_cast<benchmark::IterationCount>(chosen.size());
      const std::string set = std::string("/") + LayoutName(layout) + "/" + ScriptName(script);
      const auto add = [&](const std::string& name, auto* reader) {
        benchmark::RegisterBenchmark(
            name.c_str(), [=](benchmark::State& state) { ReadPages(state, name, chosen, *reader); })
            ->Iterations(iterations)
            ->Unit(benchmark::kMillisecond);
      };
      if (nuvesk) add("nuvesk" + set, nuvesk.get());
      // Its cost over one session is the same whatever the page.
      if (session && layout == PageLayout::kClean) add("session" + set, session.get());
      for (const bool osd : {false, true}) {
        const auto found = tesseract.find({script, osd});
        if (found != tesseract.end()) add((osd ? "tesseract_osd" : "tesseract") + set, found->second.get());
      }
    }
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintTable();
  std::printf("\npeak resident memory of this process: %.0f MiB\n", PeakResidentMiB());
  return 0;
}
