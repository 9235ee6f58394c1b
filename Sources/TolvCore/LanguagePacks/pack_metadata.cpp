/*
 * Asks the engine for a pack file's identity as JSON and decodes it, with each failed step
 * answering none. peek builds on metadata, so both accept the same files.
 */
#include "TolvCore/LanguagePacks/pack_metadata.h"

#include <ime_core.h>

#include "TolvCore/Engine/engine_string.h"

namespace tolv::core::PackInstaller {

std::optional<Metadata> metadata(const std::filesystem::path& packFile) {
  const std::string& path = packFile.native();
  // The engine reads the path up to a NUL, which would name another file.
  if (path.find('\0') != std::string::npos) return std::nullopt;
  // Owns the engine's text until the function returns; decode copies what it needs, so the result
  // does not point into it.
  const EngineString answer(ime_pack_metadata(path.c_str()));
  if (answer == nullptr) return std::nullopt;
  auto decoded = Metadata::decode(answer.get());
  if (!decoded) return std::nullopt;
  return std::move(decoded).value();
}

std::optional<std::pair<std::string, std::string>> peek(const std::filesystem::path& packFile) {
  auto identity = metadata(packFile);
  if (!identity) return std::nullopt;
  return std::pair{std::move(identity->lang), std::move(identity->version)};
}

}  // namespace tolv::core::PackInstaller
