// The pack metadata and the installed-pack record against real pack files:
// packs written by imetool, read and extracted by the engine, digests checked
// by sha256sum.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <ime_core.h>

#include "TolvCore/LanguagePacks/installed_pack.h"
#include "TolvCore/LanguagePacks/pack_metadata.h"
#include "TolvCore/tests/LanguagePacks/pack_fixture.h"
#include "TolvCore/tests/Packs/tar_fixture.h"

namespace tolv::core::PackInstaller {
namespace {

namespace fs = std::filesystem;
using core::testing::argument;
using core::testing::runTool;
using core::testing::sha256sum;
using core::testing::writeFile;

// Each test works in its own fresh folder, which holds the inputs, the packs made from them and
// the extracted languages, and is removed as a whole afterwards.
class PackFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = core::testing::scratchFolder("packfile");
    fs::create_directories(root);
  }
  void TearDown() override { fs::remove_all(root); }

  // A pack of `files` under their file names, as the build makes one.
  fs::path makePack(const std::string& lang, const std::string& version, const std::string& builtAt,
                    const std::vector<fs::path>& files) {
    const fs::path pack = root / (lang + ".imp");
    core::testing::makePack(pack, lang, version, builtAt, files);
    return pack;
  }

  // Extracts `pack` with the engine into `dir` and records it there as the
  // installer does; the recorded manifest.
  Manifest extractAndRecord(const fs::path& pack, const fs::path& dir) {
    // The engine hands back its JSON answer as a string that must be released with
    // ime_free_string, so it is copied first. A null answer becomes empty text, which then fails
    // to decode and is reported.
    char* answer = nullptr;
    EXPECT_EQ(ime_pack_extract(pack.c_str(), dir.c_str(), &answer), 0) << ime_last_error();
    const std::string json = answer != nullptr ? answer : "";
    ime_free_string(answer);
    auto manifest = Manifest::decode(json);
    EXPECT_TRUE(manifest) << json;
    // The failure is already reported above; returning an empty manifest avoids reading through a
    // result that holds no value.
    if (!manifest) return {};
    // The digest covers the pack file as a whole, unlike the digests of the single files, and has
    // to be in the record before it is written because matches compares against it.
    manifest->bundledArchiveSha256 = sha256sum(pack);
    EXPECT_TRUE(writeInstalledManifest(*manifest, dir));
    return *manifest;
  }

  // Checks `dir` against the pack file's identity and digest.
  static void expectInstalled(const Manifest& manifest, const fs::path& pack, Language language,
                              const fs::path& dir) {
    // A failed ASSERT leaves just this helper, not the calling test. It is needed because the
    // identity is dereferenced right after.
    const auto identity = metadata(pack);
    ASSERT_TRUE(identity);
    EXPECT_EQ(*identity, manifest.metadata());
    for (const Manifest::File& file : manifest.files) {
      // The digests come from the engine's answer and are compared with those of a separate
      // program run on the extracted files, so the engine is not checked against itself.
      EXPECT_EQ(file.sha256, sha256sum(dir / file.name)) << file.name;
      EXPECT_EQ(file.size, static_cast<std::int64_t>(fs::file_size(dir / file.name))) << file.name;
    }
    EXPECT_TRUE(matches(*identity, sha256sum(pack), language, dir));
    EXPECT_EQ(readInstalledManifest(dir), manifest);
  }

  fs::path root;
};

TEST_F(PackFileTest, TheEngineReadsTheIdentityFromThePackHeader) {
  writeFile(root / "bo.imlx", "lexicon");
  // The packed file is plain text and not a real lexicon: the identity can be read without the
  // contents being usable. The version carries a suffix to show that it is kept as text.
  const fs::path pack = makePack("bo", "2024.7-r2", "1717171717", {root / "bo.imlx"});
  EXPECT_EQ(metadata(pack), (Metadata{"bo", "2024.7-r2", 1717171717}));
  EXPECT_EQ(peek(pack), (std::pair<std::string, std::string>{"bo", "2024.7-r2"}));
}

TEST_F(PackFileTest, AFileThatIsNotAUsablePackHasNoMetadata) {
  writeFile(root / "bo.imlx", "lexicon");
  writeFile(root / "junk.imp", std::string(4096, 'x'));
  // This is 2 to the power of 64 minus 1, beyond the signed 64-bit maximum of 9223372036854775807.
  // The tool still makes the pack, but a build time that large leaves it without metadata.
  const fs::path tooNew = makePack("bo", "1", "18446744073709551615", {root / "bo.imlx"});
  // The list also includes a missing file and the folder itself; each must give an empty result
  // from both functions.
  for (const fs::path& file : {root / "junk.imp", root / "absent.imp", root, tooNew,
                               fs::path(tooNew.string() + std::string(1, '\0') + "x")}) {
    SCOPED_TRACE(file.string());
    EXPECT_EQ(metadata(file), std::nullopt);
    EXPECT_EQ(peek(file), std::nullopt);
  }
}

TEST_F(PackFileTest, AnExtractedPackRecordedWithItsDigestIsInstalled) {
  writeFile(root / "words.tsv", "ᠮᠣᠩᠭᠣᠯ\t30\nᠬᠡᠯᠡ\t20\n");
  // Unlike the identity test, this one packs a lexicon compiled by the tool from the word list.
  runTool(TOLV_TEST_IMETOOL,
          {"imlx-make", "--lang", "mvf", argument(root / "words.tsv"), argument(root / "mvf.imlx")});
  writeFile(root / "mvf_translit.tsv", "a\tᠠ\n");
  // A file of zero bytes must survive packing and extraction, and be listed with size 0 and the
  // digest of empty content.
  writeFile(root / "empty.tsv", "");
  const fs::path pack = makePack("mvf", "3.1", "1717171717",
                                 {root / "mvf.imlx", root / "mvf_translit.tsv", root / "empty.tsv"});
  const fs::path dir = root / "mvf";
  const Manifest manifest = extractAndRecord(pack, dir);
  // The lexicon, the transliteration table and the empty file; the loop in expectInstalled covers
  // just what the manifest lists, so a dropped file would show up here alone.
  ASSERT_EQ(manifest.files.size(), 3u);
  expectInstalled(manifest, pack, Language::mvf, dir);

  // The same files from another pack file (a rebuild) are not this installation.
  const fs::path rebuilt = makePack("mvf", "3.1", "1717171718", {root / "mvf.imlx"});
  EXPECT_FALSE(matches(*metadata(rebuilt), sha256sum(rebuilt), Language::mvf, dir));
  EXPECT_FALSE(matches(*metadata(pack), sha256sum(rebuilt), Language::mvf, dir));
}

TEST_F(PackFileTest, ABuiltLanguageFolderPackedAndExtractedIsInstalled) {
  const std::vector<fs::path> files = core::testing::builtFolderFiles("mn_cyrl");
  // An absent or empty language folder yields an empty list, so a build without language data
  // skips this test instead of failing.
  if (files.empty()) GTEST_SKIP() << "the language folders were not built";
  const fs::path pack = makePack("mn_cyrl", "2024.1", "1717171717", files);
  const fs::path dir = root / "mn_cyrl";
  const Manifest manifest = extractAndRecord(pack, dir);
  EXPECT_EQ(manifest.files.size(), files.size());
  expectInstalled(manifest, pack, Language::mnCyrl, dir);
  // The installed lexicon opens in the engine.
  ImeEngine* engine = ime_engine_new((dir / "mn_cyrl.imlx").c_str());
  EXPECT_NE(engine, nullptr) << ime_last_error();
  ime_engine_free(engine);
}

}  // namespace
}  // namespace tolv::core::PackInstaller
