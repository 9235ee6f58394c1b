#pragma once

#include <filesystem>
#include <optional>
#include <string>

class QImage;

namespace tolv::app {

// The JPEG bytes a picture is handed to text recognition as, at its full
// pixel size; none when it cannot be encoded.
std::optional<std::string> recognitionJpeg(const QImage& image);
// The same of an image file; none also when it cannot be read.
std::optional<std::string> recognitionJpeg(const std::filesystem::path& file);

}  // namespace tolv::app
