/*
 * Builds the pack in stages inside one folder: word tables first, then two imetool runs, then a
 * manifest over the result. Each stage reads files the one before it left, so the order is fixed.
 */
#include "TolvCore/tests/Registry/small_chinese_pack.h"

#include <stdexcept>

#include "TolvCore/LanguagePacks/installed_pack.h"
#include "TolvCore/tests/LanguagePacks/pack_fixture.h"
#include "TolvCore/tests/Packs/tar_fixture.h"

namespace tolv::core::testing {

std::string makeSmallChinesePack(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  // 先 and 现 share the reading xian, while 西安 is xi'an, so the same four letters fit one syllable
  // or two.
  const std::string words = "先\t900\n现\t700\n西\t300\n安\t100\n西安\t60\n";
  writeFile(folder / "words.tsv", words);
  writeFile(folder / "zh_segmentation.tsv", words);
  writeFile(folder / "zh_translit.tsv", "先\txian\n现\txian\n西\txi\n安\tan\n西安\txi'an\n");
  writeFile(folder / "zh_reading.tsv", "先\txian\t1\n现\txian\t1\n西\txi\t1\n安\tan\t1\n西安\txi'an\t1\n");
  const auto path = [&](const char* name) { return QString::fromStdString((folder / name).string()); };
  runTool(TOLV_TEST_IMETOOL,
          {"imlx-make", "--version", "5", "--lang", "zh", path("words.tsv"), path("zh.imlx")});
  // Keeps the first 64 characters of the tool's output, the length of a SHA-256 in hex.
  const std::string digest =
      runTool(TOLV_TEST_IMETOOL, {"zh-input-assets", path("zh.imlx"), path("zh_input_preview.bin")}).substr(0, 64);
  // The record an install leaves, with the digest of every file.
  PackInstaller::Manifest manifest{.lang = "zh", .version = "1", .builtAt = 1, .files = {},
                                   .bundledArchiveSha256 = std::string(64, 'c')};
  // Runs before the manifest is written, so in a fresh folder the manifest doesn't list itself.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    manifest.files.push_back({entry.path().filename().string(),
                              static_cast<std::int64_t>(entry.file_size()), sha256sum(entry.path())});
  }
  if (!PackInstaller::writeInstalledManifest(manifest, folder)) throw std::runtime_error("cannot write the manifest");
  return digest;
}

}  // namespace tolv::core::testing
