/*
 * Checks that mapped files can give up their resident pages and get the same ones back. `mapped`
 * writes and opens a file, read_pages touches its pages, and resident_kib asks the kernel through
 * /proc how much of the mapping is in memory. The counts must be taken before the pages are read
 * again, as a read would itself bring them back.
 */
#include "base/mapped_file.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "temp_dir.h"

namespace ime {
namespace {

constexpr std::size_t kPages = 256;

std::size_t page_size() { return static_cast<std::size_t>(::getpagesize()); }

MappedFile mapped(const std::filesystem::path& path) {
  {
    std::ofstream out(path, std::ios::binary);
    // 253 does not divide the page size, so pages begin with different bytes: with 4096-byte
    // pages, page 1 begins with 48 and page 2 with 96.
    for (std::size_t i = 0; i < kPages * page_size(); ++i) out.put(static_cast<char>(i % 253));
  }
  auto file = MappedFile::open(path);
  if (!file.ok()) std::abort();
  return std::move(*file);
}

// Reads a byte of each of the first `pages` pages (each read kept); their sum.
unsigned read_pages(const MappedFile& file, std::size_t pages = kPages) {
  const volatile std::uint8_t* bytes = file.bytes().data();
  unsigned sum = 0;
  for (std::size_t page = 0; page < pages; ++page) sum += bytes[page * page_size()];
  return sum;
}

// The process's resident KiB of the mapping, from its detailed map list.
std::size_t resident_kib(const MappedFile& file) {
  std::ifstream smaps("/proc/self/smaps");
  const auto start = reinterpret_cast<std::uintptr_t>(file.bytes().data());
  std::string line;
  bool ours = false;
  while (std::getline(smaps, line)) {
    unsigned long from = 0;
    unsigned long to = 0;
    // A mapping's header line starts with its address range, so its dash precedes the first space.
    // Field lines such as "Rss:" fail this test and belong to the last header seen.
    if (line.find('-') < line.find(' ') && std::sscanf(line.c_str(), "%lx-%lx", &from, &to) == 2) {
      ours = from == start;
    } else if (ours && line.starts_with("Rss:")) {
      return std::stoul(line.substr(4));
    }
  }
  return 0;
}

TEST(MappedFile, AllFilesGiveBackTheirPagesAndTakeBackThoseTheyHeld) {
  const testing::TempDir dir;
  const MappedFile whole = mapped(dir.path() / "whole.bin");
  MappedFile moved = mapped(dir.path() / "part.bin");
  const MappedFile part = std::move(moved);
  const unsigned sums = read_pages(whole) + read_pages(part, kPages / 4);
  const std::size_t whole_kib = kPages * page_size() / 1024;
  ASSERT_EQ(resident_kib(whole), whole_kib);
  // The kernel maps a few pages around each one read.
  const std::size_t held_kib = resident_kib(part);
  // Unless some pages were left out, the test could not tell restoring the held pages from loading
  // the whole file.
  ASSERT_LT(held_kib, whole_kib);

  // The totals cover all mapped files in the process, hence a lower bound; the calls count bytes,
  // smaps KiB.
  EXPECT_GE(MappedFile::drop_all_resident_pages(), (whole_kib + held_kib) * 1024);
  EXPECT_EQ(resident_kib(whole), 0u);
  EXPECT_EQ(resident_kib(part), 0u) << "a moved mapping is still known";

  EXPECT_GE(MappedFile::restore_all_released_pages(), (whole_kib + held_kib) * 1024);
  EXPECT_EQ(resident_kib(whole), whole_kib);
  EXPECT_EQ(resident_kib(part), held_kib) << "the pages never read stay out";
  EXPECT_EQ(read_pages(whole) + read_pages(part, kPages / 4), sums);
  EXPECT_EQ(MappedFile::restore_all_released_pages(), 0u) << "brought back once";
}

}  // namespace
}  // namespace ime
