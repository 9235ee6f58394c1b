// Reads a set of rendered pages (Chinese and English) with the on-device
// OCR engine and with Tesseract 5, one thread each, and prints the time per
// image and the character accuracy of both. Decoding the image is part of
// the time for both; opening the engines and one warm-up read are not.
//
//   ocr_vs_tesseract_bench [benchmark options] [--pack_dir=DIR]

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/nuvesk_kem_ocr.h"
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

std::vector<const BenchPage*> PagesOf(const std::vector<BenchPage>& pages, PageScript script) {
  std::vector<const BenchPage*> chosen;
  for (const BenchPage& page : pages) {
    if (page.script == script) chosen.push_back(&page);
  }
  return chosen;
}

void PrintTable() {
  std::printf("\n| engine | pages | time per image (ms) | character accuracy |\n|---|---|---|---|\n");
  for (const char* engine : {"nuvesk", "tesseract"}) {
    Tally all;
    for (const char* script : {"zh", "en"}) {
      const auto found = Tallies().find(std::string(engine) + "/" + script);
      if (found == Tallies().end()) continue;
      const Tally& tally = found->second;
      std::printf("| %s %s | %zu | %.1f | %.4f |\n", engine, script, tally.pages,
                  tally.MillisecondsPerImage(), tally.Accuracy());
      all.Add(tally);
    }
    if (all.pages > 0) {
      std::printf("| %s all | %zu | %.1f | %.4f |\n", engine, all.pages, all.MillisecondsPerImage(),
                  all.Accuracy());
    }
  }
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
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.starts_with("--pack_dir=")) {
      pack_dir = arg.substr(std::string("--pack_dir=").size());
    } else {
      std::fprintf(stderr, "usage: ocr_vs_tesseract_bench [benchmark options] [--pack_dir=DIR]\n");
      return 2;
    }
  }
  const std::vector<BenchPage> pages = MakePageSet(NUVESK_OCR_BENCH_DATA_DIR);

  NuveskReader nuvesk(pack_dir);
  TesseractReader tesseract_zh("chi_sim+eng");
  TesseractReader tesseract_en("eng");
  struct Run {
    const char* name;
    PageScript script;
  };
  for (const Run run : {Run{"zh", PageScript::kChinese}, Run{"en", PageScript::kEnglish}}) {
    const std::vector<const BenchPage*> chosen = PagesOf(pages, run.script);
    const auto iterations = static_cast<benchmark::IterationCount>(chosen.size());
    const std::string ours = std::string("nuvesk/") + run.name;
    benchmark::RegisterBenchmark(
        ours.c_str(), [=, &nuvesk](benchmark::State& state) { ReadPages(state, ours, chosen, nuvesk); })
        ->Iterations(iterations)
        ->Unit(benchmark::kMillisecond);
    TesseractReader& reader = run.script == PageScript::kChinese ? tesseract_zh : tesseract_en;
    const std::string theirs = std::string("tesseract/") + run.name;
    benchmark::RegisterBenchmark(
        theirs.c_str(), [=, &reader](benchmark::State& state) { ReadPages(state, theirs, chosen, reader); })
        ->Iterations(iterations)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintTable();
  return 0;
}
