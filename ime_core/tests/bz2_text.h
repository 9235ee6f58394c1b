#pragma once

#include <bzlib.h>

#include <cstdio>
#include <string>

namespace ime::testing {

// The whole text of a bzip2 file, or empty when it cannot be read completely.
inline std::string decompress_bz2(const char* path) {
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return {};
  int error = BZ_OK;
  BZFILE* bz = BZ2_bzReadOpen(&error, file, 0, 0, nullptr, 0);
  std::string text;
  char buffer[1 << 16];
  while (error == BZ_OK) {
    const int n = BZ2_bzRead(&error, bz, buffer, sizeof buffer);
    if (n > 0) text.append(buffer, static_cast<std::size_t>(n));
  }
  const bool complete = error == BZ_STREAM_END;
  BZ2_bzReadClose(&error, bz);
  std::fclose(file);
  return complete ? text : std::string();
}

}  // namespace ime::testing
