// Streaming tar.gz extraction: throughput over a 64 MiB archive of 256 files
// and the memory the process needs for it (the peak resident size stays a
// few MiB above where it started, whatever the archive's size).
#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include <benchmark/benchmark.h>

#include "TolvCore/Packs/mini_tar.h"
#include "TolvCore/tests/Packs/tar_fixture.h"

namespace {

namespace fs = std::filesystem;
using tolv::core::MiniTar::Decision;

constexpr int kFiles = 256;
constexpr std::size_t kFileBytes = 256 * 1024;

double peakResidentMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Words drawn at random: text that compresses about as well as a word list.
std::string fileContent(std::mt19937& generator) {
  static const char* const kWords[] = {"草原", "mountain", "ᠮᠣᠩᠭᠣᠯ", "བོད", "river\t12", "книга", "سۆز", "\n"};
  std::string text;
  while (text.size() < kFileBytes) text += kWords[generator() % 8];
  text.resize(kFileBytes);
  return text;
}

// Writes the archive through zlib's gzip writer, one file at a time, so the
// benchmark itself never holds more than one file.
fs::path writeArchive(const fs::path& folder) {
  const auto archive = folder / "bench.tar.gz";
  gzFile out = gzopen(archive.c_str(), "wb6");
  std::mt19937 generator(11);
  for (int i = 0; i < kFiles; ++i) {
    char size[13];
    std::snprintf(size, sizeof size, "%011zo", kFileBytes);
    const auto header = tolv::core::testing::TarBuilder::header(
        {.name = "words/part-" + std::to_string(i) + ".tsv", .sizeField = std::string(size, 12)});
    const auto data = fileContent(generator);
    gzwrite(out, header.data(), static_cast<unsigned>(header.size()));
    gzwrite(out, data.data(), static_cast<unsigned>(data.size()));
  }
  const std::string end(1024, '\0');
  gzwrite(out, end.data(), static_cast<unsigned>(end.size()));
  gzclose(out);
  return archive;
}

void BM_ExtractArchive(benchmark::State& state) {
  const auto folder = fs::temp_directory_path() / ("minitar-bench-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const auto archive = writeArchive(folder);
  const double residentBefore = peakResidentMiB();
  for (auto _ : state) {
    const auto out = folder / "out";
    const auto written = tolv::core::MiniTar::extract(
        archive, [&](const std::string& name) { return Decision::write(out / name); });
    if (!written.ok() || written->size() != kFiles) state.SkipWithError("extraction failed");
    state.PauseTiming();
    fs::remove_all(out);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kFiles * kFileBytes));
  state.counters["archive_MiB"] = static_cast<double>(fs::file_size(archive)) / (1024.0 * 1024.0);
  state.counters["peak_rss_growth_MiB"] = peakResidentMiB() - residentBefore;
  fs::remove_all(folder);
}
BENCHMARK(BM_ExtractArchive)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
