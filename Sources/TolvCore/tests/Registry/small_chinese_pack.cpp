#include "TolvCore/tests/Registry/small_chinese_pack.h"

#include "TolvCore/tests/LanguagePacks/pack_fixture.h"
#include "TolvCore/tests/Packs/tar_fixture.h"

namespace tolv::core::testing {

std::string makeSmallChinesePack(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  const std::string words = "先\t900\n现\t700\n西\t300\n安\t100\n西安\t60\n";
  writeFile(folder / "words.tsv", words);
  writeFile(folder / "zh_segmentation.tsv", words);
  writeFile(folder / "zh_translit.tsv", "先\txian\n现\txian\n西\txi\n安\tan\n西安\txi'an\n");
  writeFile(folder / "zh_reading.tsv", "先\txian\t1\n现\txian\t1\n西\txi\t1\n安\tan\t1\n西安\txi'an\t1\n");
  const auto path = [&](const char* name) { return QString::fromStdString((folder / name).string()); };
  runTool(TOLV_TEST_IMETOOL,
          {"imlx-make", "--version", "5", "--lang", "zh", path("words.tsv"), path("zh.imlx")});
  return runTool(TOLV_TEST_IMETOOL, {"zh-input-assets", path("zh.imlx"), path("zh_input_preview.bin")})
      .substr(0, 64);
}

}  // namespace tolv::core::testing
