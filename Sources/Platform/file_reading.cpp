/*
 * Reads a file byte for byte into a string; an empty file gives an empty string, a failure to open
 * gives none.
 */
#include "Platform/file_reading.h"

#include <fstream>
#include <iterator>

namespace tolv::platform {

std::optional<std::string> readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

}  // namespace tolv::platform
