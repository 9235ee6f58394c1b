#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tolv::platform {

// One face of a font file as the font system describes it.
struct FontFace {
  std::string family;
  std::string postScriptName;
  friend bool operator==(const FontFace&, const FontFace&) = default;
};

// The font system of this process: registers font files for the process and
// reads the faces a file holds. The production one needs the GUI application.
class FontManager {
 public:
  virtual ~FontManager() = default;

  // Makes the file's fonts usable by this process only. False when the file
  // is no font the process can use; registering a registered file again is
  // harmless.
  virtual bool registerForProcess(const std::filesystem::path& file) = 0;
  // The faces in the file, in the file's order, as fontconfig reads them;
  // empty when the file is missing or holds no font.
  virtual std::vector<FontFace> faces(const std::filesystem::path& file) const = 0;

  // Qt's font database and fontconfig.
  static FontManager& system();
};

}  // namespace tolv::platform
