#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "imp_writer.h"
#include "temp_dir.h"

namespace ime::testing {

inline std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

inline tolv::tools::ImpMember member(std::string name, std::string_view data) {
  return tolv::tools::compressed_member(std::move(name), bytes_of(data));
}

inline std::vector<std::uint8_t> pack_bytes(std::vector<tolv::tools::ImpMember> members,
                                            std::uint64_t table_padding = 0) {
  tolv::tools::ImpSource source;
  source.lang = "latin";
  source.version = "2024.1";
  source.built_at = 1717171717;
  source.members = std::move(members);
  source.table_padding = table_padding;
  auto written = tolv::tools::write_imp(source);
  EXPECT_TRUE(written.ok());
  return written.ok() ? std::move(written).value() : std::vector<std::uint8_t>{};
}

// Byte positions of header and entry fields, for damaging a pack on purpose.
inline constexpr std::size_t kVersionAt = 4;
inline constexpr std::size_t kTableLengthAt = 80;
inline std::size_t entry_at(std::size_t i) { return 96 + 32 + 32 * i; }

template <class T>
void put_le(std::vector<std::uint8_t>& bytes, std::size_t at, T value) {
  for (std::size_t i = 0; i < sizeof(T); ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Every entry of a folder, hidden ones included, with the file contents.
inline std::map<std::string, std::string> folder_snapshot(const std::filesystem::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    const std::string name = std::filesystem::relative(entry.path(), dir).string();
    if (entry.is_directory()) {
      files[name + "/"] = "";
    } else {
      std::ifstream in(entry.path(), std::ios::binary);
      files[name] = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }
  return files;
}

// A frame made by the zstd command with its long window: fed from standard
// input, its size is unknown, so the frame asks for the whole 128 MiB window.
inline std::vector<std::uint8_t> zstd_long_frame(const TempDir& dir, std::string_view data) {
  const auto in = dir / "long.in";
  const auto out = dir / "long.zst";
  std::ofstream(in, std::ios::binary) << data;
  const std::string command = "zstd --long -q -c < '" + in.string() + "' > '" + out.string() + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream frame(out, std::ios::binary);
  return {std::istreambuf_iterator<char>(frame), std::istreambuf_iterator<char>()};
}

}  // namespace ime::testing
