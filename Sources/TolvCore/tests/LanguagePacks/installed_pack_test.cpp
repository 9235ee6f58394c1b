/*
 * Checks when a language folder counts as holding the installation of a given pack file, and how
 * the record behind that answer is written, read and replaced. The first fixture builds an intact
 * folder with a matching manifest; tests then damage the folder, the manifest or the arguments,
 * write the record and ask for a match. Record and files must agree, so the manifest is changed
 * before it is written. The second fixture installs a scratch application bundle as the
 * process-wide main bundle, because the functions tested there take just a language and find the
 * folder through that bundle.
 */
#include "TolvCore/LanguagePacks/installed_pack.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Bundle/bundle.h"
#include "TolvCore/tests/Packs/tar_fixture.h"

namespace tolv::core::PackInstaller {
namespace {

namespace fs = std::filesystem;
using core::testing::readFile;
using core::testing::writeFile;

// Contains letters as well as digits, so that upper-casing it gives a different string.
const std::string kArchive = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
const Metadata kIdentity{"zh", "2024.3", 1717171717};

// A complete installation of a Chinese pack: the lexicon and one asset file,
// and the record naming them.
class InstalledPackTest : public ::testing::Test {
 protected:
  // Also called directly by the damage table to rebuild the folder between cases. The sizes
  // written here, 1000 and 6 bytes, must stay equal to those listed in installed().
  void SetUp() override {
    root = core::testing::scratchFolder("installedpack");
    dir = root / "zh";
    fs::create_directories(dir);
    writeFile(dir / "zh.imlx", std::string(1000, 'L'));
    writeFile(dir / "zh_input.bin", "assets");
  }
  void TearDown() override { fs::remove_all(root); }

  // A fresh manifest for each caller to alter. The file digests do not belong to the contents
  // written by SetUp, and the intact case still expects a match, so for listed files these tests
  // turn on names, kinds and sizes.
  static Manifest installed() {
    return {.lang = "zh",
            .version = "2024.3",
            .builtAt = 1717171717,
            .files = {{"zh.imlx", 1000, std::string(64, 'a')}, {"zh_input.bin", 6, std::string(64, 'b')}},
            .bundledArchiveSha256 = kArchive};
  }
  // Writes the record first and then asks, so changes to the manifest must be made before the
  // call. A failed write is reported on its own, which keeps a false result from being mistaken
  // for a detected damage.
  bool recordedMatches(const Manifest& manifest) const {
    EXPECT_TRUE(writeInstalledManifest(manifest, dir));
    return matches(kIdentity, kArchive, Language::zh, dir);
  }

  fs::path root;
  fs::path dir;
};

TEST_F(InstalledPackTest, AnIntactInstallationMatchesItsPackFile) {
  EXPECT_TRUE(recordedMatches(installed()));
  // Files the record does not list change nothing.
  writeFile(dir / "zh_core.aux", "cache");
  EXPECT_TRUE(matches(kIdentity, kArchive, Language::zh, dir));
}

TEST_F(InstalledPackTest, ADamagedInstallationDoesNotMatch) {
  struct Case {
    const char* name;
    // Receives both the manifest and the folder, since a case may need to change either one or
    // keep the two in step.
    std::function<void(Manifest&, const fs::path&)> damage;
  };
  const Case cases[] = {
      {"lexicon one byte short",
       [](Manifest&, const fs::path& d) { writeFile(d / "zh.imlx", std::string(999, 'L')); }},
      {"asset file missing", [](Manifest&, const fs::path& d) { fs::remove(d / "zh_input.bin"); }},
      {"listed size negative", [](Manifest& m, const fs::path&) { m.files[1].size = -1; }},
      {"no archive digest", [](Manifest& m, const fs::path&) { m.bundledArchiveSha256.reset(); }},
      {"another archive digest",
       [](Manifest& m, const fs::path&) { m.bundledArchiveSha256 = std::string(64, 'c'); }},
      {"lexicon not listed", [](Manifest& m, const fs::path&) { m.files.erase(m.files.begin()); }},
      {"another language's lexicon listed",
       [](Manifest& m, const fs::path& d) {
         // The other lexicon really exists with the listed 1000 bytes, so the one thing wrong is
         // that the record lacks the lexicon of the language asked for.
         writeFile(d / "mvf.imlx", std::string(1000, 'L'));
         m.files[0].name = "mvf.imlx";
       }},
      {"same name twice", [](Manifest& m, const fs::path&) { m.files[1] = m.files[0]; }},
      {"name with a slash",
       [](Manifest& m, const fs::path& d) {
         // The nested file exists and holds the 6 bytes the entry lists; existence and size would
         // both pass, which leaves the slash in the name as the ground for refusal.
         fs::create_directory(d / "sub");
         writeFile(d / "sub" / "x", "assets");
         m.files[1].name = "sub/x";
       }},
      {"name empty", [](Manifest& m, const fs::path&) { m.files[1].name = ""; }},
      {"name dot",
       [](Manifest& m, const fs::path&) {
         m.files[1] = {".", 0, ""};
       }},
      {"name dot dot",
       [](Manifest& m, const fs::path&) {
         // Like the single dot, this names a folder that exists, so a mere existence test would
         // accept it.
         m.files[1] = {"..", 0, ""};
       }},
      {"name cut short by a NUL",
       [](Manifest& m, const fs::path&) { m.files[1].name = std::string("zh_input.bin\0x", 14); }},
      {"entry names a folder",
       [](Manifest& m, const fs::path& d) {
         // The entry is given the size lstat reports for the folder itself, so the size agrees and
         // the refusal has to come from the kind of entry.
         fs::create_directory(d / "folder");
         struct stat info {};
         ASSERT_EQ(::lstat((d / "folder").c_str(), &info), 0);
         m.files[1] = {"folder", static_cast<std::int64_t>(info.st_size), ""};
       }},
      {"entry names a link to a regular file",
       [](Manifest&, const fs::path& d) {
         // The link leads to a file with the right 6 bytes. A check that followed links would
         // accept it, so the entry itself has to be examined.
         fs::rename(d / "zh_input.bin", d / "real.bin");
         fs::create_symlink("real.bin", d / "zh_input.bin");
       }},
      {"lexicon a link",
       [](Manifest&, const fs::path& d) {
         // The same for the lexicon, here with a full path as the link's target; the 1000 bytes
         // behind it are unchanged.
         fs::rename(d / "zh.imlx", d / "real.imlx");
         fs::create_symlink(d / "real.imlx", d / "zh.imlx");
       }},
      {"recorded version differs", [](Manifest& m, const fs::path&) { m.version = "2024.4"; }},
      {"recorded build time differs", [](Manifest& m, const fs::path&) { m.builtAt += 1; }},
      {"record of another language",
       [](Manifest& m, const fs::path& d) {
         // Record and folder are consistent with each other, but describe another language than
         // the identity and the language passed to matches.
         writeFile(d / "mvf.imlx", std::string(1000, 'L'));
         m.lang = "mvf";
         m.files[0].name = "mvf.imlx";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an intact folder; without this, links, folders and removed files from
    // earlier cases would make later ones fail to match for the wrong reason.
    fs::remove_all(dir);
    SetUp();
    Manifest manifest = installed();
    c.damage(manifest, dir);
    EXPECT_FALSE(recordedMatches(manifest));
  }
}

TEST_F(InstalledPackTest, TheGivenIdentityMustBeTheRecordedOne) {
  ASSERT_TRUE(writeInstalledManifest(installed(), dir));
  EXPECT_TRUE(matches(kIdentity, kArchive, Language::zh, dir));

  std::string upper = kArchive;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_FALSE(matches(kIdentity, upper, Language::zh, dir)) << "upper-case digits never match";
  // Record and argument now hold the identical upper-case string, which shows that the form of the
  // digest is checked and not just equality.
  Manifest upperRecord = installed();
  upperRecord.bundledArchiveSha256 = upper;
  ASSERT_TRUE(writeInstalledManifest(upperRecord, dir));
  EXPECT_FALSE(matches(kIdentity, upper, Language::zh, dir))
      << "not even the same digest stored in upper case";

  // Puts the lower-case record back, so that each refusal below comes from the one argument that
  // differs from the matching call.
  ASSERT_TRUE(writeInstalledManifest(installed(), dir));
  // Dropping the first digit leaves 63 characters instead of 64.
  EXPECT_FALSE(matches(kIdentity, kArchive.substr(1), Language::zh, dir));
  EXPECT_FALSE(matches({"mvf", "2024.3", 1717171717}, kArchive, Language::zh, dir));
  EXPECT_FALSE(matches({"zh", "2024.2", 1717171717}, kArchive, Language::zh, dir));
  EXPECT_FALSE(matches({"zh", "2024.3", 1717171716}, kArchive, Language::zh, dir));
  // Identity, digest and record all agree here; the requested language alone is different.
  EXPECT_FALSE(matches(kIdentity, kArchive, Language::mvf, dir));
}

TEST_F(InstalledPackTest, WithoutAReadableRecordNothingMatches) {
  EXPECT_FALSE(matches(kIdentity, kArchive, Language::zh, dir)) << "files placed by hand, no record";
  // Cutting off the first character leaves text that no longer decodes, although the file is
  // present and readable.
  writeFile(dir / ".installed.json", installed().encode().value().substr(1));
  EXPECT_FALSE(matches(kIdentity, kArchive, Language::zh, dir));
  // The file has to go first, because a folder cannot be created under a name a file still holds.
  // A folder in the record's place must give a plain false.
  fs::remove(dir / ".installed.json");
  fs::create_directory(dir / ".installed.json");
  EXPECT_FALSE(matches(kIdentity, kArchive, Language::zh, dir));
  EXPECT_FALSE(matches(kIdentity, kArchive, Language::zh, root / "absent"));
}

TEST_F(InstalledPackTest, WritingReplacesTheRecordWhole) {
  Manifest first = installed();
  ASSERT_TRUE(writeInstalledManifest(first, dir));
  Manifest second = installed();
  second.version = "2025.1";
  // One entry fewer makes the second record shorter than the first, so an overwrite in place would
  // leave old bytes at the end and fail the comparison below.
  second.files.pop_back();
  ASSERT_TRUE(writeInstalledManifest(second, dir));
  EXPECT_EQ(readFile(dir / ".installed.json"), second.encode());
  EXPECT_EQ(readInstalledManifest(dir), second);
  // Nothing but the files and the record: no temporary file stays behind.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  // Directory iteration has no defined order, so the names are sorted before being compared.
  std::ranges::sort(names);
  // The asset file is still there although the second record no longer lists it: writing a record
  // does not touch the pack's files.
  EXPECT_EQ(names, (std::vector<std::string>{".installed.json", "zh.imlx", "zh_input.bin"}));
}

TEST_F(InstalledPackTest, AFailedWriteSaysWhyAndLeavesTheOldRecord) {
  ASSERT_TRUE(writeInstalledManifest(installed(), dir));
  const std::string before = readFile(dir / ".installed.json");

  Manifest notUtf8 = installed();
  // The byte 0xFF never occurs in UTF-8, so this version cannot be encoded as JSON text.
  notUtf8.version = "\xFF";
  const auto refused = writeInstalledManifest(notUtf8, dir);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), std::errc::illegal_byte_sequence);
  // The comparison is of raw bytes, so a refused write may not even reformat the existing record.
  EXPECT_EQ(readFile(dir / ".installed.json"), before);

  // Writing does not create a missing language folder; it fails with the system's reason and
  // leaves nothing behind.
  const auto missing = writeInstalledManifest(installed(), root / "absent");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), std::errc::no_such_file_or_directory);
  EXPECT_FALSE(fs::exists(root / "absent"));
}

// The bundle's own record of a language, as the settings window reports it.
class PacksFolderRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    contents = core::testing::scratchFolder("installed_pack_record") / "TolvType.app" / "Contents";
    fs::create_directories(contents / "Resources" / "packs" / "zh");
    writeFile(contents / "Info.json", "{}");
    // The main bundle is shared by the whole process. Info.json and the folders are made first,
    // since the result of open is dereferenced without a check.
    platform::Bundle::installMain(*platform::Bundle::open(contents));
    root = contents / "Resources" / "packs";
  }
  void TearDown() override {
    // Puts an empty bundle back so that later tests do not look into the folder removed next.
    platform::Bundle::installMain(platform::Bundle());
    // Two levels above Contents is the scratch folder itself, so the application folder goes with
    // it.
    fs::remove_all(contents.parent_path().parent_path());
  }

  fs::path contents;
  fs::path root;
};

TEST_F(PacksFolderRecordTest, LivesInTheLanguagesPackDirectoryInTheBundle) {
  EXPECT_EQ(installedManifestName, ".installed.json");
  // SetUp creates no mn_cyrl folder: the location is worked out from the language and does not
  // depend on anything being installed.
  EXPECT_EQ(installedManifestURL(Language::mnCyrl), root / "mn_cyrl" / ".installed.json");
  EXPECT_EQ(installedManifestURL(Language::zh), root / "zh" / ".installed.json");
}

TEST_F(PacksFolderRecordTest, TheInstalledVersionNeedsOnlyADecodableRecord) {
  EXPECT_FALSE(hasInstalledManifest(Language::zh));
  EXPECT_EQ(installedVersion(Language::zh), std::nullopt);

  // The lexicon it lists is not there: the version is still reported.
  Manifest manifest{.lang = "zh",
                    .version = "2024.3",
                    .builtAt = 1,
                    .files = {{"zh.imlx", 5, ""}},
                    .bundledArchiveSha256 = std::nullopt};
  ASSERT_TRUE(writeInstalledManifest(manifest, root / "zh"));
  EXPECT_TRUE(hasInstalledManifest(Language::zh));
  EXPECT_EQ(installedVersion(Language::zh), "2024.3");
  EXPECT_FALSE(hasInstalledManifest(Language::mvf));
  EXPECT_EQ(installedVersion(Language::mvf), std::nullopt);

  // The build time is a string instead of a number, so the record is valid JSON that does not
  // decode as a manifest. Presence and version then give different answers.
  writeFile(installedManifestURL(Language::zh),
            R"({"lang":"zh","version":"2024.3","built_at":"1","files":[]})");
  EXPECT_TRUE(hasInstalledManifest(Language::zh)) << "any content counts as present";
  EXPECT_EQ(installedVersion(Language::zh), std::nullopt);
  // An empty file is the extreme case: still present, still without a version.
  writeFile(installedManifestURL(Language::zh), "");
  EXPECT_TRUE(hasInstalledManifest(Language::zh));
  EXPECT_EQ(installedVersion(Language::zh), std::nullopt);
}

}  // namespace
}  // namespace tolv::core::PackInstaller
