/*
 * Helpers that run the pack tool and sha256sum as separate processes and list the files of a built
 * language folder, reporting a failed command as a failure of the calling test.
 */
#include "TolvCore/tests/LanguagePacks/pack_fixture.h"

#include <algorithm>

#include <gtest/gtest.h>
#include <QProcess>

namespace tolv::core::testing {

// A timeout or a non-zero exit is recorded with the program's error output, but execution goes on
// and the caller gets whatever was printed.
std::string runTool(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  EXPECT_TRUE(process.waitForFinished(120000));
  EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << ": "
                                   << process.readAllStandardError().toStdString();
  return process.readAllStandardOutput().toStdString();
}

QString argument(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

// The program prints the digest followed by the file name; the first 64 characters are the SHA-256
// digest in hex.
std::string sha256sum(const std::filesystem::path& file) {
  return runTool("sha256sum", {argument(file)}).substr(0, 64);
}

void makePack(const std::filesystem::path& pack, const std::string& lang, const std::string& version,
              const std::string& builtAt, const std::vector<std::filesystem::path>& files) {
  QStringList arguments{"pack-make",
                        "--built-at",
                        QString::fromStdString(builtAt),
                        argument(pack),
                        QString::fromStdString(lang),
                        QString::fromStdString(version)};
  for (const auto& file : files) arguments << argument(file);
  runTool(TOLV_TEST_IMETOOL, arguments);
}

std::vector<std::filesystem::path> builtFolderFiles(const std::string& code) {
  std::vector<std::filesystem::path> files;
  // With an error code, a folder that cannot be opened gives an empty iteration instead of an
  // exception, and so an empty list.
  std::error_code ignored;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(TOLV_TEST_LANGDATA) / code, ignored)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  // The order of directory entries is unspecified; sorting hands the files to the pack tool in the
  // same order on each run.
  std::ranges::sort(files);
  return files;
}

}  // namespace tolv::core::testing
