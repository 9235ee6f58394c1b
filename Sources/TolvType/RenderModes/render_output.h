#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include <QSizeF>

namespace tolv::app {

// What the render modes share around their pictures: the folder they write
// into, the line each picture prints and the closing line.

// Creates `folder` with its missing parents. A failure is not reported here:
// every picture written into it then fails and says so itself.
void prepareRenderFolder(const std::filesystem::path& folder);

// The output folder a mode is given as its first argument, made as above;
// none, after printing `usage`, when the mode was given no argument.
std::optional<std::filesystem::path> renderFolderArgument(std::span<const std::string> arguments,
                                                          std::string_view usage, std::ostream& out);

// "✓ <file padded to `column` characters>  <width>×<height>", then two
// spaces and `label` when there is one; the sizes rounded to whole points.
std::string renderedLine(std::string_view file, int column, QSizeF size,
                         std::optional<std::string_view> label = std::nullopt);

// An empty line, then "产物目录:" and the folder, as every render mode ends.
void printRenderFolder(std::ostream& out, const std::filesystem::path& folder);

}  // namespace tolv::app
