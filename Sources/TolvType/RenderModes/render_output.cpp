/*
 * Prepares the folder of a render and formats what is printed about it: a line for a picture and
 * the folder at the end.
 */
#include "TolvType/RenderModes/render_output.h"

#include <cstdio>
#include <system_error>

#include <QString>

namespace tolv::app {
namespace {

// Whole points as a "%.0f" format gives them (halves to even).
std::string wholePoints(double value) {
  // For example, 12.5 gives "12" and 13.5 gives "14".
  char text[32];
  std::snprintf(text, sizeof text, "%.0f", value);
  return text;
}

}  // namespace

void prepareRenderFolder(const std::filesystem::path& folder) {
  std::error_code ignored;
  // The error_code form keeps a failure from throwing, and a folder that exists already is fine.
  std::filesystem::create_directories(folder, ignored);
}

std::optional<std::filesystem::path> renderFolderArgument(std::span<const std::string> arguments,
                                                          std::string_view usage, std::ostream& out) {
  if (arguments.empty()) {
    out << usage << '\n';
    return std::nullopt;
  }
  // Takes the first argument alone; further ones are left to the caller.
  std::filesystem::path folder(arguments.front());
  prepareRenderFolder(folder);
  return folder;
}

std::string renderedLine(std::string_view file, int column, QSizeF size, std::optional<std::string_view> label) {
  // The column counts characters, not bytes.
  const auto characters = QString::fromUtf8(file.data(), static_cast<qsizetype>(file.size())).size();
  // A name of 20 characters in a column of 30 gets 10 spaces, then the two that separate the size.
  // A longer name gets just those two.
  std::string line = "✓ " + std::string(file) + std::string(std::max<qsizetype>(0, column - characters), ' ') +
                     "  " + wholePoints(size.width()) + "×" + wholePoints(size.height());
  if (label) line += "  " + std::string(*label);
  return line;
}

void printRenderFolder(std::ostream& out, const std::filesystem::path& folder) {
  out << "\n产物目录:" << folder.string() << '\n';
}

}  // namespace tolv::app
