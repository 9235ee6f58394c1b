/*
 * Provides a private folder and an image writer for debug output, both of which do nothing unless
 * the build enables dumps.
 */
#include "pipeline/debug_dump.h"

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#ifdef NUVESK_OCR_DEBUG_DUMPS
#include <opencv2/imgcodecs.hpp>
#endif

namespace nuvesk::ocr::fastdeploy::vision::ocr {

bool DebugDumpsBuilt() {
#ifdef NUVESK_OCR_DEBUG_DUMPS
  return true;
#else
  return false;
#endif
}

std::filesystem::path DebugDumpFolder() {
  if (!DebugDumpsBuilt()) return {};
  static std::once_flag once;
  static std::filesystem::path folder;
  // The attempt is made once per process, also when it fails: the folder then stays empty for
  // later calls too.
  std::call_once(once, [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = (tmp != nullptr && *tmp != '\0') ? tmp : "/tmp";
    pattern += "/nuvesk-ocr-debug-XXXXXX";
    // mkdtemp writes the chosen name over the X characters, so it needs a writable buffer with a
    // closing null.
    std::vector<char> writable(pattern.begin(), pattern.end());
    writable.push_back('\0');
    // mkdtemp makes the folder with mode 0700 under a name nobody else holds.
    if (mkdtemp(writable.data()) != nullptr) folder = writable.data();
  });
  return folder;
}

void WriteDumpImage(const std::filesystem::path& file, const cv::Mat& image) {
#ifdef NUVESK_OCR_DEBUG_DUMPS
  cv::imwrite(file.string(), image);
#else
  (void)file;
  (void)image;
#endif
}

}  // namespace nuvesk::ocr::fastdeploy::vision::ocr
