#include "Platform/Files/mapped_pages.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace tolv::platform {
namespace {

namespace fs = std::filesystem;
constexpr std::size_t kPages = 64;

// A file of kPages pages mapped as `protection`, unmapped when this goes.
class MappedFile {
 public:
  MappedFile(const fs::path& file, int protection) : size_(kPages * static_cast<std::size_t>(::getpagesize())) {
    {
      std::ofstream out(file, std::ios::binary);
      for (std::size_t i = 0; i < size_; ++i) out.put(static_cast<char>(i % 251));
    }
    const int fd = ::open(file.c_str(), O_RDONLY);
    data_ = static_cast<unsigned char*>(::mmap(nullptr, size_, protection, MAP_PRIVATE, fd, 0));
    ::close(fd);
  }
  ~MappedFile() { ::munmap(data_, size_); }
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  unsigned char* data() const { return data_; }
  std::size_t size() const { return size_; }
  // Reads every page (each read is kept, also when the sum is not); the sum
  // of one byte of each.
  unsigned readAll() const {
    const volatile unsigned char* bytes = data_;
    unsigned sum = 0;
    for (std::size_t at = 0; at < size_; at += static_cast<std::size_t>(::getpagesize())) sum += bytes[at];
    return sum;
  }
  // The resident size of the mapping, as the process's map list reports it.
  std::size_t residentKiB() const {
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool ours = false;
    const auto start = reinterpret_cast<std::uintptr_t>(data_);
    while (std::getline(smaps, line)) {
      if (line.find('-') != std::string::npos && line.find(' ') > line.find('-') &&
          std::isxdigit(static_cast<unsigned char>(line[0]))) {
        ours = std::stoul(line.substr(0, line.find('-')), nullptr, 16) == start;
      } else if (ours && line.starts_with("Rss:")) {
        return std::stoul(line.substr(4));
      }
    }
    return 0;
  }

 private:
  std::size_t size_;
  unsigned char* data_ = nullptr;
};

class MappedPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test its own folder: ctest runs them at once.
    root = fs::path(::testing::TempDir()) /
           ("mapped_pages-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root / "fonts" / "noto");
    fs::create_directories(root / "elsewhere");
  }
  void TearDown() override { fs::remove_all(root); }

  fs::path root;
};

TEST_F(MappedPagesTest, ReleasesTheFolderReadOnlyPagesWithTheirBytes) {
  const MappedFile font(root / "fonts" / "noto" / "face.ttc", PROT_READ);
  const MappedFile other(root / "elsewhere" / "other.ttf", PROT_READ);
  const unsigned sum = font.readAll();
  other.readAll();
  const std::size_t wholeKiB = font.size() / 1024;
  ASSERT_EQ(font.residentKiB(), wholeKiB);

  EXPECT_EQ(releaseMappedPages({root / "fonts"}), font.size());
  EXPECT_EQ(font.residentKiB(), 0u);
  EXPECT_EQ(other.residentKiB(), wholeKiB) << "a mapping outside the folder keeps its pages";

  EXPECT_EQ(font.readAll(), sum) << "the bytes are the file's";
  EXPECT_EQ(font.residentKiB(), wholeKiB);
}

TEST_F(MappedPagesTest, NeverDropsAPageThatWasWritten) {
  // A private mapping holds its written pages itself, which a release would
  // lose: one still writable, and one made read-only after the write (as a
  // library's relocated data is), are left alone.
  const MappedFile writable(root / "fonts" / "noto" / "user.bin", PROT_READ | PROT_WRITE);
  writable.data()[0] = 0xAB;
  const MappedFile relocated(root / "fonts" / "noto" / "relocated.bin", PROT_READ | PROT_WRITE);
  relocated.data()[0] = 0xCD;
  ASSERT_EQ(::mprotect(relocated.data(), relocated.size(), PROT_READ), 0);

  EXPECT_EQ(releaseMappedPages({root / "fonts"}), 0u);
  EXPECT_EQ(writable.data()[0], 0xAB);
  EXPECT_EQ(relocated.data()[0], 0xCD);
  EXPECT_EQ(releaseMappedPages({root / "nothing-here"}), 0u);
}

}  // namespace
}  // namespace tolv::platform
