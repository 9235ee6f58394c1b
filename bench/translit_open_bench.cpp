// Opening a generated traditional Mongolian folder whose transliteration
// table has 1,500,000 lines: cold (no cache files: every index is built) and
// warm (both cache files are mapped), with and without the lexicon checksum,
// and the transliteration queries of a warm engine. The peak resident memory
// of a cold and of a warm open is measured in a fresh process of this program
// and printed with the sizes of the folder's files: a warm open maps the
// caches (file-backed pages) and copies nothing (few anonymous pages).
//
//   translit_open_bench [benchmark options] [--lines=N]

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/engine/open_engine.h"
#include "mvf_fixture.h"

namespace tolv::bench {
namespace {

namespace fs = std::filesystem;
using ime::engine::open_engine;

// The generated folder, made once per run and removed at exit.
class Folder {
 public:
  static Folder& get() {
    static Folder folder;
    return folder;
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  ~Folder() {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  fs::path lexicon() const { return dir_ / "mvf.imlx"; }
  const fs::path& dir() const { return dir_; }
  void remove_caches() const {
    fs::remove(dir_ / "mvf_core.aux");
    fs::remove(dir_ / "mvf_translit.aux");
  }
  // Builds and writes both caches, as the first open of a folder does.
  void write_caches() const {
    remove_caches();
    auto opened = open_engine(lexicon(), ime::engine::kOpenWriteCaches);
    if (!opened) throw std::runtime_error(opened.error().message);
    if (!opened->core_cache.written || !opened->translit_cache.written)
      throw std::runtime_error("the first open did not write both caches");
  }

  static std::size_t lines;

 private:
  Folder() {
    std::string pattern = (fs::temp_directory_path() / "translit_bench_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
    dir_ = pattern;
    auto size = tools::write_mvf_fixture(dir_, {lines, 1});
    if (!size) throw std::runtime_error(size.error().message);
  }

  fs::path dir_;
};

std::size_t Folder::lines = 1'500'000;

void ColdOpen(benchmark::State& state, std::uint32_t flags) {
  const Folder& folder = Folder::get();
  folder.remove_caches();
  for (auto _ : state) {
    auto opened = open_engine(folder.lexicon(), flags);
    if (!opened || opened->core_cache.installed) state.SkipWithError("cold open failed");
    benchmark::DoNotOptimize(opened);
  }
}

void WarmOpen(benchmark::State& state, std::uint32_t flags) {
  const Folder& folder = Folder::get();
  folder.write_caches();
  for (auto _ : state) {
    auto opened = open_engine(folder.lexicon(), flags);
    if (!opened || !opened->core_cache.installed || !opened->translit_cache.installed)
      state.SkipWithError("warm open did not map both caches");
    benchmark::DoNotOptimize(opened);
  }
}

BENCHMARK_CAPTURE(ColdOpen, checksum, 0u)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(ColdOpen, no_checksum, ime::engine::kOpenSkipChecksum)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(WarmOpen, checksum, 0u)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WarmOpen, no_checksum, ime::engine::kOpenSkipChecksum)->Unit(benchmark::kMillisecond);

// Queries of a warm engine over codes the table holds: the first code of
// every 997th line.
class WarmEngine {
 public:
  static WarmEngine& get() {
    static WarmEngine engine;
    return engine;
  }
  const ime::engine::Engine& engine() const { return opened_->engine; }
  const std::vector<std::string>& codes() const { return codes_; }

 private:
  WarmEngine() : opened_(open_warm()) {
    std::ifstream table(Folder::get().dir() / "mvf_translit.tsv");
    std::string line;
    for (std::size_t n = 0; std::getline(table, line); ++n) {
      const auto tab = line.find('\t');
      if (n % 997 == 0 && tab != std::string::npos) codes_.push_back(line.substr(tab + 1));
    }
  }
  static ime::Result<ime::engine::OpenedEngine> open_warm() {
    Folder::get().write_caches();
    return open_engine(Folder::get().lexicon(), 0);
  }

  ime::Result<ime::engine::OpenedEngine> opened_;
  std::vector<std::string> codes_;
};

// Whole codes: exact ids (at most 400) from two binary searches.
void ExactCode(benchmark::State& state) {
  const WarmEngine& warm = WarmEngine::get();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(warm.engine().translit_exact_ids_pub(warm.codes()[i++ % warm.codes().size()]));
  }
}
BENCHMARK(ExactCode);

// Typed prefixes of two characters (the prefix map) and of five or more (the
// index, at most 400 entries).
void Bucket(benchmark::State& state) {
  const WarmEngine& warm = WarmEngine::get();
  const auto length = static_cast<std::size_t>(state.range(0));
  std::size_t i = 0;
  for (auto _ : state) {
    const std::string& code = warm.codes()[i++ % warm.codes().size()];
    benchmark::DoNotOptimize(warm.engine().translit_bucket(code.substr(0, length)));
  }
}
BENCHMARK(Bucket)->Arg(2)->Arg(5);

// The 16 best words under a six-character prefix, ranked from at most 400.
void PrefixTop(benchmark::State& state) {
  const WarmEngine& warm = WarmEngine::get();
  std::size_t i = 0;
  for (auto _ : state) {
    const std::string& code = warm.codes()[i++ % warm.codes().size()];
    benchmark::DoNotOptimize(
        warm.engine().translit_prefix_top_controlled(code.substr(0, 6), 16, 400, nullptr));
  }
}
BENCHMARK(PrefixTop);

// A fresh process opens the folder as it is, without writing; its peak and
// final resident sizes come back, one per line.
int open_only(const fs::path& lexicon) {
  auto opened = open_engine(lexicon, 0);
  if (!opened) return 1;
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmHWM") || line.starts_with("RssAnon") || line.starts_with("RssFile")) {
      std::cout << line << '\n';
    }
  }
  return 0;
}

void print_open_memory(const char* what) {
  std::cout << what << " open in a fresh process:\n";
  const std::string command = "'" + fs::read_symlink("/proc/self/exe").string() + "' --open-only '" +
                              Folder::get().lexicon().string() + "'";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), &::pclose);
  char buffer[256];
  while (pipe && std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr) std::cout << "  " << buffer;
}

void print_memory() {
  const Folder& folder = Folder::get();
  folder.remove_caches();
  std::cout << '\n';
  print_open_memory("A cold");
  folder.write_caches();
  std::cout << "Folder files:\n";
  std::uintmax_t total = 0;
  for (const auto& entry : fs::directory_iterator(folder.dir())) {
    std::cout << "  " << entry.path().filename().string() << ": " << entry.file_size() / 1024 << " KiB\n";
    total += entry.file_size();
  }
  std::cout << "  all: " << total / 1024 << " KiB\n";
  print_open_memory("A warm");
}

}  // namespace
}  // namespace tolv::bench

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--open-only") return tolv::bench::open_only(argv[2]);
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.starts_with("--lines=")) {
      tolv::bench::Folder::lines = std::stoul(arg.substr(8));
    } else {
      args.push_back(argv[i]);
    }
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  try {
    benchmark::RunSpecifiedBenchmarks();
    tolv::bench::print_memory();
  } catch (const std::exception& error) {
    std::cerr << "translit_open_bench: " << error.what() << '\n';
    return 1;
  }
  benchmark::Shutdown();
  return 0;
}
