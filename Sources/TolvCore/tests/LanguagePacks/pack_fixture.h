#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <QString>
#include <QStringList>

namespace tolv::core::testing {

// The standard output of a tool that must succeed.
std::string runTool(const QString& program, const QStringList& arguments);
QString argument(const std::filesystem::path& path);
// The digest sha256sum gives of `file`.
std::string sha256sum(const std::filesystem::path& file);

// Writes the language pack `pack` of `files` under their file names with
// imetool, as the build makes one.
void makePack(const std::filesystem::path& pack, const std::string& lang, const std::string& version,
              const std::string& builtAt, const std::vector<std::filesystem::path>& files);

// The files of a language folder the build made in build/langdata; empty
// when the folders were not built.
std::vector<std::filesystem::path> builtFolderFiles(const std::string& code);

}  // namespace tolv::core::testing
