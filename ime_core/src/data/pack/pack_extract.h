#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/result.h"
#include "data/pack/pack_header.h"

namespace ime::pack {

struct InstalledFile {
  std::string name;
  std::string sha256;  // of the written file, 64 lower-case hex digits
  std::uint64_t size = 0;
};

struct Extracted {
  PackMeta meta;
  std::vector<InstalledFile> files;  // in table order
};

// Owns one extraction's staging directory and removes it with everything in
// it when dropped; a failure to remove is ignored.
class Staging {
 public:
  explicit Staging(std::filesystem::path path) : path_(std::move(path)) {}
  Staging(const Staging&) = delete;
  Staging& operator=(const Staging&) = delete;
  ~Staging();

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Writes every member of the pack as a file into `destination`, created with
// its parents when missing. Members are decoded into a private staging
// directory inside it (window at most 8 MiB, decoded length checked against
// the table, ".imlx" members opened as lexicons), then renamed into place,
// replacing files of the same names. On failure nothing is left behind: the
// members already renamed go back out, the files they replaced return and
// the directories this call created are removed, so the destination is as it
// was. Nothing is synced to stable storage.
Result<Extracted> extract(const std::filesystem::path& pack, const std::filesystem::path& destination);

}  // namespace ime::pack
