#pragma once

#include <filesystem>
#include <span>
#include <string_view>

#include "base/result.h"
#include "staged_folder.h"

namespace tolv::langdata {

// Builds one language folder from the source files given on the command
// line, in the order `sources` names them.
struct LanguageBuilder {
  std::string_view code;
  std::string_view sources;  // for the usage text
  std::size_t source_count;
  ime::Status (*build)(std::span<const std::filesystem::path> sources, const StagedFolder& folder);
};

std::span<const LanguageBuilder> language_builders();

ime::Status build_latin(std::span<const std::filesystem::path> sources, const StagedFolder& folder);
ime::Status build_mn_cyrl(std::span<const std::filesystem::path> sources, const StagedFolder& folder);
ime::Status build_bo(std::span<const std::filesystem::path> sources, const StagedFolder& folder);
ime::Status build_ug(std::span<const std::filesystem::path> sources, const StagedFolder& folder);
ime::Status build_kk_arab(std::span<const std::filesystem::path> sources, const StagedFolder& folder);
ime::Status build_mvf(std::span<const std::filesystem::path> sources, const StagedFolder& folder);
ime::Status build_zh(std::span<const std::filesystem::path> sources, const StagedFolder& folder);

}  // namespace tolv::langdata
