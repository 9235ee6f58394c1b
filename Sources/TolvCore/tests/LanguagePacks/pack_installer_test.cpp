// The installer against real packs: written by imetool from the language
// folders the build makes, extracted and test-opened by the engine.
#include "TolvCore/LanguagePacks/pack_installer.h"

#include <sys/file.h>
#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QProcess>

#include "Platform/Bundle/bundle.h"
#include "TolvCore/Engine/engine_handle.h"
#include "TolvCore/Engine/packs_root.h"
#include "TolvCore/LanguagePacks/bundled_packs.h"
#include "TolvCore/LanguagePacks/installed_pack.h"
#include "TolvCore/LanguagePacks/pack_lock.h"
#include "TolvCore/LanguagePacks/pack_metadata.h"
#include "TolvCore/tests/LanguagePacks/pack_fixture.h"
#include "TolvCore/tests/Packs/tar_fixture.h"

namespace tolv::core::PackInstaller {
namespace {

namespace fs = std::filesystem;
using core::testing::argument;
using core::testing::builtFolderFiles;
using core::testing::readFile;
using core::testing::sha256sum;
using core::testing::writeFile;

// Entries of `root` that an install left behind: staging directories.
std::vector<std::string> stagingLeftIn(const fs::path& root) {
  // The marker is matched anywhere in the name, so entries of other languages count too, such as
  // ".bo.install-…", and so do names without a UUID, such as ".mn_cyrl.install-notes". The order
  // of the result is whatever the directory gives.
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(root)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".install-") != std::string::npos) left.push_back(name);
  }
  return left;
}

// Gives each test a scratch folder with a bundle of its own and a packs root that does not exist
// yet. The usual path through a test is bundlePack(), which writes a pack into the bundle, then
// install() into `root`, then installedIs(), which compares the installed directory with the pack
// file. A test that calls installBundle() again moves `contents`, and with it the place where
// bundlePack() writes.
class PackInstallerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    files = builtFolderFiles("mn_cyrl");
    // A skip returns before `scratch` and `root` are set. TearDown still runs then, and finds
    // nothing to remove.
    if (files.empty()) GTEST_SKIP() << "the language folders were not built";
    scratch = core::testing::scratchFolder("packinstaller");
    fs::create_directories(scratch);
    root = packsRoot();
    // The root is removed and not created again, so the first install of a test also has to create
    // it.
    fs::remove_all(root);
    installBundle("full");
  }
  void TearDown() override {
    fs::remove_all(scratch);
    fs::remove_all(root);
  }

  // Makes the process's bundle one of `edition` in the scratch folder.
  void installBundle(const std::string& edition) {
    // bundlePack() writes below `contents`, so packs made after this call land in the new bundle,
    // for "full" in full.app/Contents/Resources/packs.
    contents = scratch / (edition + ".app") / "Contents";
    fs::create_directories(contents / "Resources" / "packs");
    writeFile(contents / "Info.json", R"({"TolvEdition": ")" + edition + R"("})");
    bundle = *platform::Bundle::open(contents);
    platform::Bundle::installMain(bundle);
  }
  // The pack file of the built Cyrillic Mongolian folder in the bundle.
  fs::path bundlePack(const std::string& builtAt, const std::string& version = "2024.1") {
    // The path is the same on each call for one bundle, so a second call overwrites the first
    // pack. A path kept from an earlier call then names the new content.
    const fs::path pack = contents / "Resources" / "packs" / "mn_cyrl.imp";
    core::testing::makePack(pack, "mn_cyrl", version, builtAt, files);
    return pack;
  }
  fs::path packDir() const { return root / "mn_cyrl"; }
  // A file of the built folder besides the lexicon.
  fs::path notTheLexicon() const {
    // The path returned lies in the build's own folder. A test that damages an installed copy must
    // take just its filename() and join it to the installed directory.
    for (const fs::path& file : files) {
      if (file.filename() != "mn_cyrl.imlx") return file;
    }
    // The failure is not fatal, so the caller goes on with an empty path.
    ADD_FAILURE() << "the built folder holds only the lexicon";
    return {};
  }
  std::int64_t installedBuiltAt() const {
    const auto manifest = readInstalledManifest(packDir());
    // -1 stands for a record that cannot be read, so a comparison with a real build time fails
    // without reading an empty optional.
    return manifest ? manifest->builtAt : -1;
  }
  bool installedIs(const fs::path& pack) const {
    // The pack file is read again here for its metadata and digest, so it must still hold the
    // bytes that were installed. Once bundlePack() has written another pack over it, an earlier
    // installation no longer matches.
    return matches(*metadata(pack), sha256sum(pack), Language::mnCyrl, packDir());
  }

  std::vector<fs::path> files;
  fs::path scratch;
  fs::path root;
  // The Contents folder of the bundle made last.
  fs::path contents;
  platform::Bundle bundle;
};

TEST_F(PackInstallerTest, ABuiltFolderPackInstallsOnceAndThenIsCurrent) {
  const fs::path pack = bundlePack("1717171717");
  std::vector<Progress> reports;
  // The result has three outcomes: an error, a manifest when the pack was installed, and an empty
  // optional when there was nothing to do. That is why the tests check it twice, first for success
  // and then with has_value().
  const auto first =
      install(pack, Language::mnCyrl, root, false, [&](const Progress& p) { reports.push_back(p); });
  ASSERT_TRUE(first) << description(first.error());
  ASSERT_TRUE(first->has_value());
  EXPECT_EQ((*first)->files.size(), files.size());
  EXPECT_EQ((*first)->bundledArchiveSha256, sha256sum(pack));
  EXPECT_EQ(readInstalledManifest(packDir()), **first);
  EXPECT_TRUE(installedIs(pack));
  for (const fs::path& file : files) {
    EXPECT_EQ(readFile(packDir() / file.filename()), readFile(file)) << file.filename();
  }
  // Comparing the whole list proves that there are exactly two reports, and in this order.
  EXPECT_EQ(reports,
            (std::vector<Progress>{{Language::mnCyrl, "解包分发包"}, {Language::mnCyrl, "校验落盘"}}));
  EXPECT_TRUE(stagingLeftIn(root).empty());
  // The lock file outlives the install. The mask 0777 drops the file type bits, which leaves the
  // permissions: read and write for the owner, nothing for others.
  struct stat lock {};
  ASSERT_EQ(::stat(packLockFile(Language::mnCyrl, root).c_str(), &lock), 0);
  EXPECT_EQ(lock.st_mode & 0777, 0600u);

  // The inode and modification time of the record are taken before the second install. A new
  // directory swapped in would bring another record file, so equal values show that the installed
  // pack was left alone.
  struct stat before {};
  ASSERT_EQ(::stat((packDir() / installedManifestName).c_str(), &before), 0);
  const auto second = install(pack, Language::mnCyrl, root, false);
  ASSERT_TRUE(second) << description(second.error());
  EXPECT_FALSE(second->has_value());
  struct stat after {};
  ASSERT_EQ(::stat((packDir() / installedManifestName).c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

TEST_F(PackInstallerTest, AnOlderPackIsInstalledOnlyOverADamagedNewerOne) {
  ASSERT_TRUE(install(bundlePack("200"), Language::mnCyrl, root, false));
  // This overwrites the pack built at 200 in the bundle, so from here on the newer pack exists
  // only as the installation.
  const fs::path older = bundlePack("100");
  const auto kept = install(older, Language::mnCyrl, root, false);
  ASSERT_TRUE(kept);
  EXPECT_FALSE(kept->has_value());
  EXPECT_EQ(installedBuiltAt(), 200);

  // One byte less is enough: the lexicon no longer has the size its record lists. A damaged pack
  // loses its precedence, so build time 100 now replaces 200.
  fs::resize_file(packDir() / "mn_cyrl.imlx", fs::file_size(packDir() / "mn_cyrl.imlx") - 1);
  const auto replaced = install(older, Language::mnCyrl, root, false);
  ASSERT_TRUE(replaced) << description(replaced.error());
  EXPECT_TRUE(replaced->has_value());
  EXPECT_TRUE(installedIs(older));
}

TEST_F(PackInstallerTest, ADamagedOrOtherInstallationIsReplaced) {
  struct Case {
    const char* name;
    // Applied to the installed directory, never to the pack file, so the same pack can repair each
    // case.
    std::function<void(const fs::path& dir)> change;
  };
  const Case cases[] = {
      {"lexicon truncated",
       [](const fs::path& d) { fs::resize_file(d / "mn_cyrl.imlx", fs::file_size(d / "mn_cyrl.imlx") / 2); }},
      {"a listed file deleted", [this](const fs::path& d) { fs::remove(d / notTheLexicon().filename()); }},
      {"a listed file replaced by a folder",
       [this](const fs::path& d) {
         // The file has to go first, since a folder cannot be created under a name that a file
         // holds. The name still exists afterwards, so a check for mere existence would miss this
         // damage.
         fs::remove(d / notTheLexicon().filename());
         fs::create_directory(d / notTheLexicon().filename());
       }},
      {"record deleted", [](const fs::path& d) { fs::remove(d / installedManifestName); }},
      {"record damaged", [](const fs::path& d) { writeFile(d / installedManifestName, "{\"lang\":"); }},
  };
  const fs::path pack = bundlePack("1717171717");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Forced, so that each case starts from a freshly installed pack whatever the case before it
    // left.
    ASSERT_TRUE(install(pack, Language::mnCyrl, root, /*force=*/true));
    // A file that no record lists. It shows whether the directory was replaced as a whole or
    // mended in place.
    writeFile(packDir() / "left-by-hand.txt", "x");
    c.change(packDir());
    // Not forced: the damage alone must cause the new install.
    const auto again = install(pack, Language::mnCyrl, root, false);
    ASSERT_TRUE(again) << description(again.error());
    EXPECT_TRUE(again->has_value());
    EXPECT_TRUE(installedIs(pack));
    // The old directory went with the staging directory it was swapped into.
    EXPECT_FALSE(fs::exists(packDir() / "left-by-hand.txt"));
    EXPECT_TRUE(stagingLeftIn(root).empty());
  }
}

// Both packs carry build time 1717171717 and differ in version, "a" against "b", which gives their
// archives different digests. Comparing build times alone would take the second pack for current.
TEST_F(PackInstallerTest, TheSameBuildTimeFromAnotherPackFileIsReinstalled) {
  ASSERT_TRUE(install(bundlePack("1717171717", "a"), Language::mnCyrl, root, false));
  const fs::path other = bundlePack("1717171717", "b");
  const auto installed = install(other, Language::mnCyrl, root, false);
  ASSERT_TRUE(installed) << description(installed.error());
  EXPECT_TRUE(installed->has_value());
  EXPECT_TRUE(installedIs(other));
}

TEST_F(PackInstallerTest, AFailedInstallLeavesThePreviousPackWorking) {
  // The good pack lies in the bundle while the bad ones are written to the scratch folder, so
  // installedIs(good) can still read it after each failure. The bad packs that can be written
  // claim build time 900 against 100, so they are not turned away for being older.
  const fs::path good = bundlePack("100");
  ASSERT_TRUE(install(good, Language::mnCyrl, root, false));
  const auto before = readInstalledManifest(packDir());

  // A lexicon of traditional Mongolian: it opens only beside that
  // language's transliteration table, which the pack lacks.
  fs::copy_file(fs::path(TOLV_TEST_LANGDATA) / "mvf" / "mvf.imlx", scratch / "mn_cyrl.imlx");
  const fs::path unopenable = scratch / "unopenable.imp";
  // The file has the name the lexicon must have, so the pack passes a check of names and fails
  // when the engine opens it.
  core::testing::makePack(unopenable, "mn_cyrl", "9", "900", {scratch / "mn_cyrl.imlx"});
  const fs::path noLexicon = scratch / "no-lexicon.imp";
  core::testing::makePack(noLexicon, "mn_cyrl", "9", "900", {notTheLexicon()});
  const fs::path otherLanguage = scratch / "other-language.imp";
  // The files are the right ones; just the language in the metadata differs from the one asked
  // for.
  core::testing::makePack(otherLanguage, "bo", "9", "900", files);
  const fs::path damaged = scratch / "damaged.imp";
  core::testing::makePack(damaged, "mn_cyrl", "9", "900", files);
  std::string bytes = readFile(damaged);
  // Inverts 20 bytes near the end, for a pack of 1000 bytes those at 940 to 959. The length stays
  // the same and the metadata can still be read, so the failure comes from extraction. The pack
  // cut short below already fails at its metadata.
  for (std::size_t i = bytes.size() - 60; i < bytes.size() - 40; ++i) bytes[i] = static_cast<char>(~bytes[i]);
  writeFile(damaged, bytes);
  const fs::path cutShort = scratch / "cut-short.imp";
  core::testing::makePack(cutShort, "mn_cyrl", "9", "900", files);
  fs::resize_file(cutShort, fs::file_size(cutShort) - 100);
  // Never created.
  const fs::path missing = scratch / "missing.imp";

  struct Case {
    fs::path pack;
    // The start of the expected description. A start that ends in ": " is followed by a reason
    // whose wording is not fixed here.
    std::string descriptionStart;
  };
  const Case cases[] = {
      {unopenable, "落盘校验失败: "},
      {noLexicon, "落盘校验失败: 清单与分发包不一致或缺少完整词库"},
      {otherLanguage, "落盘清单不可解析: 分发包语种或元信息无效: other-language.imp"},
      {damaged, "分发包解包失败: "},
      {cutShort, "落盘清单不可解析: 分发包语种或元信息无效: cut-short.imp"},
      {missing, "落盘清单不可解析: 分发包语种或元信息无效: missing.imp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pack.filename().string());
    // Forced, so that no pack is passed over as current or older before its fault is met.
    const auto failed = install(c.pack, Language::mnCyrl, root, /*force=*/true);
    ASSERT_FALSE(failed);
    const std::string text = description(failed.error());
    EXPECT_TRUE(text.starts_with(c.descriptionStart)) << text;
    if (c.descriptionStart.ends_with(": ")) {
      EXPECT_GT(text.size(), c.descriptionStart.size()) << "no reason given";
    }
    // The record, the files and the root are checked after each case, so a case that did harm is
    // named by its trace and not found at the end.
    EXPECT_EQ(readInstalledManifest(packDir()), before);
    EXPECT_TRUE(installedIs(good));
    EXPECT_TRUE(stagingLeftIn(root).empty());
  }
  // The previous pack still serves queries.
  const auto engine = EngineHandle::open(Language::mnCyrl, packDir(), /*skipChecksum=*/false,
                                         /*allowAuxWrite=*/false, /*lazyBlobs=*/false);
  ASSERT_NE(engine, nullptr) << EngineHandle::lastError().value_or("");
  EXPECT_FALSE(engine->complete("мон", {}, 5).empty());
  engine->close();
}

TEST_F(PackInstallerTest, AForcedInstallInstallsTheCurrentPackAgain) {
  const fs::path pack = bundlePack("1717171717");
  ASSERT_TRUE(install(pack, Language::mnCyrl, root, false));
  // Not part of the pack, so it survives if the forced install leaves the directory in place.
  writeFile(packDir() / "left-by-hand.txt", "x");
  const auto forced = install(pack, Language::mnCyrl, root, /*force=*/true);
  ASSERT_TRUE(forced) << description(forced.error());
  ASSERT_TRUE(forced->has_value());
  EXPECT_EQ(**forced, *readInstalledManifest(packDir()));
  EXPECT_FALSE(fs::exists(packDir() / "left-by-hand.txt"));
}

TEST_F(PackInstallerTest, TheBundledLanguagesAreTheEditionsWithALexiconInTheirPackDirectory) {
  // Replaces the bundle that SetUp made, and must come before `packs` is formed from `contents`.
  installBundle("mongolian");
  const fs::path packs = contents / "Resources" / "packs";
  // Installs into the bundle's own packs folder, so the directory mn_cyrl stands beside the file
  // mn_cyrl.imp there.
  ASSERT_TRUE(install(bundlePack("1717171717"), Language::mnCyrl, packs, false));
  fs::create_directories(packs / "mvf");
  // A pack directory without mvf.imlx is neither listed nor found, although the directory exists.
  writeFile(packs / "mvf" / "mvf.tsv", "no lexicon");
  fs::create_directories(packs / "bo");
  // The content is no real lexicon, yet bundledPack() finds it below: the look-up does not open
  // the file.
  writeFile(packs / "bo" / "bo.imlx", "an edition without Tibetan");
  EXPECT_EQ(bundledPacksRoot(bundle), packs);
  EXPECT_EQ(bundledLanguages(bundle), std::vector<Language>{Language::mnCyrl});
  EXPECT_EQ(bundledPack(Language::mnCyrl, bundle), packs / "mn_cyrl");
  EXPECT_EQ(bundledPack(Language::mvf, bundle), std::nullopt);
  EXPECT_EQ(bundledPack(Language::bo, bundle), packs / "bo")
      << "the edition limits the list, not the look-up";
  // A default bundle has no packs folder to look in, which gives no pack and not an error.
  EXPECT_EQ(bundledPack(Language::mnCyrl, platform::Bundle()), std::nullopt);
}

TEST_F(PackInstallerTest, AnInstallFirstRemovesTheStagingThatKilledInstallsLeft) {
  const fs::path pack = bundlePack("1717171717");
  ASSERT_TRUE(install(pack, Language::mnCyrl, root, false));
  // Killed installs leave their staging directory: one half extracted, one
  // holding the pack it swapped out. A link of that name goes, not what it
  // points at.
  const fs::path outside = scratch / "outside";
  fs::create_directories(outside);
  writeFile(outside / "keep.txt", "kept");
  for (const char* uuid : {"0f8fad5b-d9cb-469f-a165-70867728950e", "7c9e6679-7425-40de-944b-e07fc1f90ae7"}) {
    // A staging name is a dot, the language code, ".install-" and a UUID. The nested folder makes
    // sure that the removal is recursive.
    const fs::path killed = root / (".mn_cyrl.install-" + std::string(uuid));
    fs::create_directories(killed / "nested");
    for (const fs::path& file : files) fs::copy_file(file, killed / file.filename());
    writeFile(killed / "nested" / "part", "x");
  }
  fs::create_directory_symlink(outside, root / ".mn_cyrl.install-9b2f9c1e-3d1a-4c7e-8f3b-2a6d5e4c1b0a");
  // Another language's staging belongs to that language's installer, and a
  // name that is no staging name is not the installer's.
  fs::create_directories(root / ".bo.install-16fd2706-8baf-433b-82eb-8c7fada847da");
  fs::create_directories(root / ".mn_cyrl.install-notes");

  // The pack is current, so nothing is installed, and the leftovers still go. The clean-up
  // therefore does not depend on an install being needed.
  const auto again = install(pack, Language::mnCyrl, root, false);
  ASSERT_TRUE(again) << description(again.error());
  EXPECT_FALSE(again->has_value()) << "the installed pack is current";
  std::vector<std::string> left = stagingLeftIn(root);
  // Directory order is unspecified, so the names are sorted before they are compared.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".bo.install-16fd2706-8baf-433b-82eb-8c7fada847da",
                                            ".mn_cyrl.install-notes"}));
  // Had the removal followed the link, this file would be gone.
  EXPECT_EQ(readFile(outside / "keep.txt"), "kept");
  EXPECT_TRUE(installedIs(pack));
}

TEST_F(PackInstallerTest, SharedLocksAdmitEachOtherAndShutOutAnInstall) {
  // lockPack() has to work before the first install, when the root does not exist.
  fs::remove_all(root);
  auto shared = lockPack(Language::mnCyrl, root, /*exclusive=*/false);
  ASSERT_TRUE(shared) << shared.error().message();
  auto another = lockPack(Language::mnCyrl, root, /*exclusive=*/false);
  ASSERT_TRUE(another);
  // flock() locks belong to the open file description, so a descriptor from a separate open()
  // conflicts with the locks above even within one process. LOCK_NB makes the call return at once
  // with EWOULDBLOCK and not wait for them.
  const int fd = ::open(packLockFile(Language::mnCyrl, root).c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), -1);
  EXPECT_EQ(errno, EWOULDBLOCK);
  // Another language's lock is another file.
  EXPECT_TRUE(lockPack(Language::zh, root, /*exclusive=*/true));
  ::close(fd);
}

TEST_F(PackInstallerTest, TwoInstallerProcessesAtOnceInstallOnce) {
  const fs::path pack = bundlePack("1717171717");
  // Held while the peers start, so that they reach the lock together.
  std::optional<Result<platform::LockFile, std::error_code>> held;
  held.emplace(lockPack(Language::mnCyrl, root, /*exclusive=*/true));
  ASSERT_TRUE(*held);
  std::vector<std::unique_ptr<QProcess>> peers;
  for (int i = 0; i < 3; ++i) {
    auto& peer = peers.emplace_back(std::make_unique<QProcess>());
    peer->start(TOLV_TEST_PACK_INSTALLER_PEER, {argument(pack), "mn_cyrl", argument(root)});
    // A peer prints "ready" before it calls install(), so this wait ends although the lock is
    // still held here.
    ASSERT_TRUE(peer->waitForReadyRead(60000));
    EXPECT_EQ(peer->readLine().trimmed().toStdString(), "ready");
  }
  held.reset();

  int installed = 0;
  for (auto& peer : peers) {
    ASSERT_TRUE(peer->waitForFinished(120000));
    EXPECT_EQ(peer->exitCode(), 0) << peer->readAllStandardError().toStdString();
    // The line "ready" was read above, so what is left is the peer's answer alone.
    const std::string answer = peer->readAllStandardOutput().trimmed().toStdString();
    EXPECT_TRUE(answer == "installed" || answer == "current") << answer;
    installed += answer == "installed";
  }
  // One peer installs; the other two get the lock after it and must then find the pack current. If
  // they judged the installation before they had the lock, more than one would install.
  EXPECT_EQ(installed, 1);
  EXPECT_TRUE(installedIs(pack));
  EXPECT_TRUE(stagingLeftIn(root).empty());
}

}  // namespace
}  // namespace tolv::core::PackInstaller
