/*
 * Checks the list from fontFolders() against one font file known to be installed: exactly one
 * listed folder may hold it, and no listed folder may lie inside another.
 */
#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "Platform/Fonts/font_manager.h"

namespace tolv::platform {
namespace {

bool within(const std::filesystem::path& folder, const std::filesystem::path& path) {
  // Compares whole path components, so /usr/fonts does not hold /usr/fonts2/a.ttf; a folder counts
  // as within itself.
  return std::mismatch(folder.begin(), folder.end(), path.begin(), path.end()).first == folder.end();
}

TEST(FontFolders, CoverTheDesktopFontsEachOnce) {
  const auto folders = fontFolders();
  // Debian's fonts, the candidate window's CJK face among them.
  const std::filesystem::path cjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
  ASSERT_TRUE(std::filesystem::exists(cjk)) << "run scripts/setup";
  EXPECT_EQ(std::count_if(folders.begin(), folders.end(), [&](const auto& folder) { return within(folder, cjk); }), 1);
  for (const auto& folder : folders) {
    for (const auto& other : folders) {
      // Compares addresses, not paths, so a folder listed twice still fails.
      if (&folder != &other) {
        EXPECT_FALSE(within(folder, other)) << other << " is listed below " << folder;
      }
    }
  }
}

}  // namespace
}  // namespace tolv::platform
