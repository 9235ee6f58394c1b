// Writes the input methods TolvType's fcitx5 add-on offers into FOLDER
// (fcitx5's "inputmethod" folder), one .conf file each, named after the
// input method: "tolvtype.conf", the one input method of earlier versions
// that serves every language, and one per language that selects it.
//   tolv_fcitx5_input_methods FOLDER
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "Platform/Files/file_writing.h"
#include "Platform/Bundle/tool_bundle.h"
#include "TolvType/Controller/language_sources.h"

namespace {

namespace fs = std::filesystem;
using tolv::core::Language;

// The icon in the desktop's icon theme, which the package installs.
constexpr const char* kIcon = "cn.sarvelun.inputmethod.TolvType";

std::string entry(const std::string& name, const std::string& label, const std::string& language) {
  return "[InputMethod]\nName=" + name + "\nIcon=" + kIcon + "\nLabel=" + label + "\nLangCode=" + language +
         "\nAddon=tolvtype\nConfigurable=True\n";
}

bool write(const fs::path& file, const std::string& text) {
  std::error_code error;
  if (tolv::platform::writeFileAtomically(file, text, &error)) return true;
  std::fprintf(stderr, "tolv_fcitx5_input_methods: %s: %s\n", file.c_str(), error.message().c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tolv_fcitx5_input_methods FOLDER\n");
    return 2;
  }
  if (!tolv::platform::installToolBundle("tolv_fcitx5_input_methods")) return 1;
  const fs::path folder = argv[1];
  std::error_code error;
  fs::create_directories(folder, error);
  // "*": fcitx5's tools list it among the input methods of many languages.
  bool written = write(folder / "tolvtype.conf", entry("TolvType", "T", "*"));
  namespace sources = tolv::app::LanguageSources;
  for (const Language language : sources::languages()) {
    const auto name = sources::sourceName(language) + " (" + tolv::core::englishName(language) + ")";
    written = write(folder / (sources::sourceID(language) + ".conf"),
                    entry(name, std::string(tolv::core::shortLabel(language)),
                          std::string(sources::desktopLanguage(language)))) &&
              written;
  }
  return written ? 0 : 1;
}
